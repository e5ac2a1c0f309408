// The Sound Blaster driver against the virtual card and DMA controller.
#include <cstring>

#include "tests/fixture_sound.h"
#include "platform/machine/clock.h"
#include "platform/machine/device.h"
#include "platform/machine/options.h"
#include "platform/machine/power.h"

namespace {

class SB : public SoundMachine {};

// What the boot screen shows after the given lines were printed on a fresh one.
static std::vector<uint8_t> screenof(const std::vector<std::string> &lines) {
  vga256reset();
  initVGA256();
  resetfont();
  memset(VIDEO, 0, PAGESIZE);
  for (auto &l : lines) gprintf("%s", l.c_str());
  return std::vector<uint8_t>(VIDEO, VIDEO + PAGESIZE);
}

static std::string corefree() {
  char b[64];
  snprintf(b, sizeof b, "core memory avaliable: %luk\n", (unsigned long)(farcoreleft() / 1024));
  return b;
}

TEST_F(SB, BlasterSettings) {
  struct {
    const char *env;
    uint16_t add;
    uint8_t dma, type, noclick;
  } cases[] = {
      {"A240 I5 D3 H7 T6", 0x240, 3, 6, 1},
      {"a220 d1", 0x220, 1, 2, 0},
      {nullptr, 0x220, 1, 2, 0},
      {"T5 A260 D0", 0x260, 0, 5, 0},
      {"Ax D2 T", 0x220, 2, 2, 0},  // a letter without a number keeps the default
  };
  for (auto &c : cases) {
    boot(c.env);
    SBinit();
    EXPECT_EQ(SBadd, c.add) << (c.env ? c.env : "(none)");
    EXPECT_EQ(SBdma, c.dma);
    EXPECT_EQ(SBtype, c.type);
    EXPECT_EQ(noclick, c.noclick);
    EXPECT_EQ(SBpres, 1);
    EXPECT_EQ(SBDMAaddr, c.dma * 2);
    EXPECT_EQ(SBDMAcntr, c.dma * 2 + 1);
  }
}

TEST_F(SB, BootMessages) {
  boot();
  std::string before = corefree();
  SBinit();
  std::vector<uint8_t> got(VIDEO, VIDEO + PAGESIZE);
  std::string after = corefree();
  EXPECT_EQ(got, screenof({before, "Using Sound Blaster at 220h, DMA 1, type 2\n",
                           "Digital sounds enabled!\n", after}));

  boot("A220 D5");
  before = corefree();
  SBinit();
  got.assign(VIDEO, VIDEO + PAGESIZE);
  EXPECT_EQ(SBpres, 0);
  EXPECT_EQ(got, screenof({before, "Using Sound Blaster at 220h, DMA 5, type 2\n",
                           "Bad Sound Blaster DMA number!\n"}));

  boot("A220");  // the card sits at 220h, the program is told 280h
  PCOPT.env = {"BLASTER=A280 T3"};
  before = corefree();
  SBinit();
  got.assign(VIDEO, VIDEO + PAGESIZE);
  EXPECT_EQ(SBpres, 0);
  EXPECT_EQ(got, screenof({before, "Using Sound Blaster at 280h, DMA 1, type 3\n",
                           "No Sound Blaster Found!\n"}));

  boot();
  farmalloc(farcoreleft() - 200000);
  before = corefree();
  SBinit();
  got.assign(VIDEO, VIDEO + PAGESIZE);
  EXPECT_EQ(SBpres, 0);
  EXPECT_EQ(got, screenof({before, "Using Sound Blaster at 220h, DMA 1, type 2\n",
                           "Not enough memory for digital sounds!\n"}));
}

// Three banks on 64 KiB boundaries, four areas of 16 KiB in the last two.
TEST_F(SB, SlotAreas) {
  farmalloc(0x1230);  // push the buffer off a boundary
  SBinit();
  ASSERT_EQ(SBpres, 1);
  uint32_t buf = FP_LINEAR(SBbuff);
  uint32_t b = ((buf >> 4) & 0xF000) * 16 + 0x10000;
  uint32_t want[10] = {b, b, b + 0x10000, b + 0x14000, b + 0x18000, b + 0x1C000,
                       b + 0x20000, b + 0x24000, b + 0x28000, b + 0x2C000};
  for (int i = 0; i < 10; i++) EXPECT_EQ(FP_LINEAR(aligned[i]), want[i]) << i;
  EXPECT_GE(b, buf);
  EXPECT_LE(b + 0x30000, buf + 262144);
}

TEST_F(SB, SlotLimits) {
  SBinit();
  struct {
    uint8_t slot;
    size_t len;
    uint16_t kept;
  } cases[] = {{5, 20000, 16000}, {1, 20000, 20000}, {2, 20000, 20000}, {1, 70000, 64000},
               {0, 64000, 64000}, {9, 16001, 16000}, {3, 0, 0},         {8, 15999, 15999}};
  for (auto &c : cases) {
    std::vector<uint8_t> s = testsound(c.len, c.slot);
    writedig("t.dig", s);
    memset(aligned[c.slot], 0x5A, c.slot > 2 ? 16384 : 65536);
    SBload(c.slot, "t.dig");
    EXPECT_EQ(sl[c.slot], c.kept) << (int)c.slot << " " << c.len;
    // The samples as they were before scrambling, and nothing beyond them.
    EXPECT_TRUE(c.kept == 0 || memcmp(aligned[c.slot], s.data(), c.kept) == 0);
    EXPECT_EQ(aligned[c.slot][c.kept], 0x5A);
  }
}

TEST_F(SB, MissingFileLoadsNotfound) {
  SBinit();
  writedig("notfound.dig", testsound(3000, 7));
  writedig("a.dig", testsound(5000, 8));
  SBload(4, "a.dig");
  SBload(4, "missing.dig");
  EXPECT_EQ(sl[4], 3000);
  EXPECT_EQ(0, memcmp(aligned[4], testsound(3000, 7).data(), 3000));
  removefile("notfound.dig");
  SBload(4, "a.dig");
  SBload(4, "missing.dig");  // neither there: the slot keeps its sound
  EXPECT_EQ(sl[4], 5000);
  EXPECT_EQ(0, memcmp(aligned[4], testsound(5000, 8).data(), 5000));
}

TEST_F(SB, PlayProgramsTheControllerAndTheCard) {
  SBinit();
  writedig("a.dig", testsound(5000));
  SBload(6, "a.dig");
  SBplay(6, 1);
  EXPECT_EQ(SBcurr, 6);
  EXPECT_EQ(SBprio, 1);
  EXPECT_EQ(dmaaddress(1), FP_LINEAR(aligned[6]));
  EXPECT_EQ(dmacount(1), 5000);
  EXPECT_EQ(SBstatus(), 5001);  // the length itself: one byte more is played
  // 11111 bytes a second: after 100 ms about 1111 are gone.
  run(PC_PITHZ / 10);
  EXPECT_NEAR(SBstatus(), 5001 - 1111, 2);
  run(PC_PITHZ / 2);
  EXPECT_EQ(SBstatus(), 0);
  EXPECT_EQ(dmacount(1), 0xFFFF);
  EXPECT_EQ(dmaaddress(1), FP_LINEAR(aligned[6]) + 5001);
}

// A play, port by port: the halt (unless noclick), the controller masked,
// its flip-flop cleared, mode, address, page and count, unmasked, then the
// card's single-cycle output with the same length.
std::vector<std::pair<uint16_t, uint8_t>> PORTWRITES;

TEST_F(SB, PlayWritesThePortsInOrder) {
  struct {
    const char *env;
    uint16_t dsp, addr, count, page;
    uint8_t ch;
    bool halt;
  } cases[] = {{"A220 D1 T2", 0x22C, 0x02, 0x03, 0x83, 1, true}, {"A240 D3 T6", 0x24C, 0x06, 0x07, 0x82, 3, false},
               {"A220 D0 T4", 0x22C, 0x00, 0x01, 0x87, 0, true}};
  for (auto &c : cases) {
    boot(c.env);
    SBinit();
    writedig("a.dig", testsound(0x1234));
    SBload(7, "a.dig");
    uint32_t lin = FP_LINEAR(aligned[7]);
    PORTWRITES.clear();
    pc_watch_ports([](uint16_t port, uint8_t v) { PORTWRITES.push_back({port, v}); });
    SBplay(7, 1);
    pc_watch_ports(nullptr);
    std::vector<std::pair<uint16_t, uint8_t>> want;
    if (c.halt) want.push_back({c.dsp, 0xD0});
    want.insert(want.end(), {{0x0A, (uint8_t)(c.ch + 4)},
                             {0x0C, 0},
                             {0x0B, (uint8_t)(c.ch + 0x48)},
                             {c.addr, (uint8_t)lin},
                             {c.addr, (uint8_t)(lin >> 8)},
                             {c.page, (uint8_t)(lin >> 16)},
                             {c.count, 0x34},
                             {c.count, 0x12},
                             {0x0A, c.ch},
                             {c.dsp, 0x14},
                             {c.dsp, 0x34},
                             {c.dsp, 0x12}});
    EXPECT_EQ(PORTWRITES, want) << c.env;
  }
}

TEST_F(SB, PriorityRule) {
  SBinit();
  writedig("a.dig", testsound(9000));
  SBload(2, "a.dig");
  SBload(6, "a.dig");
  SBload(7, "a.dig");
  SBplay(7, 128);
  uint32_t at7 = dmaaddress(1);
  SBplay(6, 1);  // refused: the jingle goes on
  EXPECT_EQ(SBcurr, 7);
  EXPECT_EQ(SBprio, 128);
  EXPECT_EQ(dmaaddress(1), at7);
  SBplay(6, 128);  // equal priority cuts in
  EXPECT_EQ(SBcurr, 6);
  SBplay(2, 0);  // slot 2 is never refused and takes its priority
  EXPECT_EQ(SBcurr, 2);
  EXPECT_EQ(SBprio, 0);
  EXPECT_EQ(dmaaddress(1), FP_LINEAR(aligned[2]));
  SBplay(6, 0);
  EXPECT_EQ(SBcurr, 6);
}

TEST_F(SB, NoCardTouchesNothing) {
  boot("A220 D7");
  SBinit();
  ASSERT_EQ(SBpres, 0);
  writedig("a.dig", testsound(100));
  SBload(3, "a.dig");
  SBplay(3, 9);
  SBspeaker(1);
  EXPECT_EQ(sl[3], 0);
  EXPECT_EQ(SBprio, 0);
  EXPECT_EQ(SBcurr, 0);
  EXPECT_EQ(SBstatus(), 0);
  EXPECT_EQ(dmacount(1), 0xFFFF);
}

// A card that is slow to take a byte: the driver's wait for the write-status
// bit goes through hlt(), so the machine's time passes while it waits.
static int64_t BUSYUNTIL;
static int BUSYREADS;
static std::vector<uint8_t> BUSYGOT;
TEST_F(SB, WriteWaitsForTheCardThroughTheMachine) {
  SBinit();
  ASSERT_EQ(SBpres, 1);
  pc_claim_ports(
      0x2C0, 0x2CF,
      [](uint16_t port) -> uint8_t {
        if (port != 0x2CC) return 0xFF;
        return (pc_now() < BUSYUNTIL && ++BUSYREADS < 100000) ? 0xFF : 0x7F;
      },
      [](uint16_t port, uint8_t v) {
        if (port == 0x2CC) BUSYGOT.push_back(v);
      });
  SBadd = 0x2C0;
  BUSYUNTIL = pc_now() + 4 * PC_SCRIPTTICK;
  BUSYREADS = 0;
  BUSYGOT.clear();
  SBspeaker(1);
  EXPECT_EQ(BUSYGOT, std::vector<uint8_t>{0xD1});
  EXPECT_GE(pc_now(), BUSYUNTIL) << "the byte went out before the card was ready";
  EXPECT_LT(BUSYREADS, 100) << "the wait polled without letting time pass";
}

// Finds when the first chaining tick falls after the tick is installed, and
// how many bytes a sound started at the install has played by then.
static int64_t playedatchain() {
  uint64_t calls = pc_getstats().bios1c_calls;
  SBplay(1, 1);
  uint16_t start = SBstatus();
  while (pc_getstats().bios1c_calls == calls) hlt();
  return start - SBstatus();
}

TEST_F(SB, RefillBelow700) {
  SBinit();
  writedig("blank.dig", std::vector<uint8_t>(3000, 128));
  writedig("long.dig", testsound(60000));
  SBload(2, "blank.dig");
  SBload(1, "long.dig");
  setclockint(200);
  int64_t played = playedatchain();
  ASSERT_GT(played, 500);

  for (int left : {699, 700}) {
    boot();
    SBinit();
    writedig("s.dig", testsound((size_t)(played + left - 1)));
    SBload(2, "blank.dig");
    SBload(1, "s.dig");
    setclockint(200);
    uint64_t calls = pc_getstats().bios1c_calls;
    SBplay(1, 1);
    while (pc_getstats().bios1c_calls == calls) hlt();
    if (left == 699) {
      EXPECT_EQ(SBcurr, 2) << "699 bytes left: slot 2 takes over";
      EXPECT_EQ(SBprio, 0);
      EXPECT_EQ(SBstatus(), 3001);
    } else {
      EXPECT_EQ(SBcurr, 1) << "700 bytes left: the sound plays on";
      EXPECT_EQ(SBstatus(), 700);
    }
  }
}

// A refill that falls inside a play request is skipped, so the controller
// and the card always agree on what plays.
TEST_F(SB, RefillNeverInterleavesWithAPlay) {
  SBinit();
  writedig("blank.dig", std::vector<uint8_t>(3000, 128));
  writedig("short.dig", testsound(100));
  SBload(2, "blank.dig");
  SBload(3, "short.dig");
  setclockint(200);
  run(PC_PITHZ / 100);
  disable();
  clockticks = 65535;  // the next tick chains
  uint64_t irq0 = pc_getstats().irq0;
  run(PC_PITHZ / 50);  // the tick falls due, held by the disabled interrupts
  EXPECT_EQ(pc_getstats().irq0, irq0);
  SBplay(3, 1);  // the tick is taken inside, where interrupts come back on
  EXPECT_GT(pc_getstats().irq0, irq0);
  EXPECT_LT(clockticks, 65536);
  EXPECT_EQ(SBcurr, 3);
  EXPECT_EQ(SBprio, 1);
  EXPECT_EQ(dmaaddress(1), FP_LINEAR(aligned[3]));
  EXPECT_EQ(SBstatus(), 101);
}

TEST_F(SB, StartPlaysTheSilenceLoop) {
  writedig("blank.dig", std::vector<uint8_t>(2000, 128));
  SBstart();
  ASSERT_EQ(SBpres, 1);
  EXPECT_EQ(SBcurr, 2);
  EXPECT_EQ(SBprio, 1);
  EXPECT_EQ(sl[2], 2000);
  EXPECT_EQ(SBstatus(), 2001);
}

}  // namespace
