// The virtual PC through its ports, vectors and waits.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <ctime>
#include <utility>
#include <vector>

#include "game/reset.h"
#include "drivers/clock.h"
#include "platform/machine/clock.h"
#include "platform/machine/events.h"
#include "platform/machine/backend.h"
#include "platform/machine/machine.h"
#include "platform/machine/options.h"
#include "platform/host/options.h"
#include "platform/machine/power.h"
#include "platform/pc.h"
#include "platform/host/script.h"

namespace {

struct Machine : ::testing::Test {
  void SetUp() override {
    pc_reset();
    pc_set_backend(pc_backend{});
    program_reset();
  }
};

// Elapsed PIT periods of one pause, in microseconds.
double pause_us(unsigned n) {
  int64_t t0 = pc_now();
  delay(n);
  return (pc_now() - t0) * 1e6 / PC_PITHZ;
}

}  // namespace

TEST_F(Machine, DacTakesIndexThenTriplesAndAutoIncrements) {
  outportb(0x3C8, 10);
  const uint8_t vals[] = {1, 2, 3, 63, 64 + 5, 7};
  for (uint8_t v : vals) outportb(0x3C9, v);
  const uint8_t *d = pc_dac();
  EXPECT_EQ(d[30], 1);
  EXPECT_EQ(d[31], 2);
  EXPECT_EQ(d[32], 3);
  EXPECT_EQ(d[33], 63);
  EXPECT_EQ(d[34], 5);  // six bits only
  EXPECT_EQ(d[35], 7);
  outportb(0x3C7, 11);
  EXPECT_EQ(inportb(0x3C9), 63);
  EXPECT_EQ(inportb(0x3C9), 5);
}

TEST_F(Machine, ModeSwitchLoadsTheDefaultPaletteAndClearsTheScreen) {
  MEM[0xA0000 + 100] = 7;
  outportb(0x3C8, 0);
  for (int i = 0; i < 48; i++) outportb(0x3C9, 9);
  REGS16 r{0x0013, 0, 0, 0};
  int86(0x10, &r, &r);
  EXPECT_EQ(MEM[0xA0000 + 100], 0);
  const uint8_t *d = pc_dac();
  struct { int idx, r, g, b; } want[] = {{0, 0, 0, 0},     {1, 0, 0, 42},   {6, 42, 21, 0}, {15, 63, 63, 63},
                                         {16, 0, 0, 0},    {31, 63, 63, 63}, {32, 0, 0, 63}, {40, 63, 0, 0},
                                         {44, 63, 63, 0},  {48, 0, 63, 0},  {104, 0, 0, 28}, {255, 0, 0, 0}};
  for (auto &w : want) {
    EXPECT_EQ(d[w.idx * 3], w.r) << w.idx;
    EXPECT_EQ(d[w.idx * 3 + 1], w.g) << w.idx;
    EXPECT_EQ(d[w.idx * 3 + 2], w.b) << w.idx;
  }
  REGS16 q{0x0F00, 0, 0, 0};
  int86(0x10, &q, &q);
  EXPECT_EQ(q.ax & 0xFF, 0x13);
}

TEST_F(Machine, RetraceComesSeventyTimesASecond) {
  int starts = 0;
  bool was = false;
  int64_t end = PC_PITHZ;  // one second
  while (pc_now() < end) {
    bool in = inportb(0x3DA) & 8;
    if (in && !was) starts++;
    was = in;
    hlt();
  }
  EXPECT_NEAR(starts, 70, 1);
}

// The retrace as the CRT controller times it, read through port 3DAh: its
// length and the frame's, in the machine's clock, from one retrace start to
// the next. The BIOS's mode 13h gives 2 of 449 lines (about 64 us) 70 times a
// second; registers written through 3D4h/3D5h retime it, and registers 0 to
// 7 take a write only once the end register's bit 7 is clear.
// The input status as 3DAh reads it is the retrace worked out afresh at
// every moment of the clock, through timings changed between reads and a
// clock set back: read at each period over two frames and a half, around
// each change.
TEST_F(Machine, RetraceReadAtEveryMomentIsTheTimingsOwn) {
  REGS16 r{0x0013, 0, 0, 0};
  int86(0x10, &r, &r);
  auto set = [](int i, int v) {
    outportb(0x3D4, (uint8_t)i);
    outportb(0x3D5, (uint8_t)v);
  };
  const int64_t span = PC_PITHZ * 5 / 140;  // two frames and a half
  struct Step {
    const char *what;
    std::vector<std::pair<int, int>> writes;
  } steps[] = {
      {"mode 13h", {}},
      {"end at low bits 3", {{0x11, 0x03}}},
      {"unprotected total 481", {{0x11, 0x0E}, {0x06, 0xDF}}},
      {"start at line 156", {{0x07, 0x1B}}},
      {"start past the total: never", {{0x10, 0xFF}, {0x07, 0x1F}, {0x06, 0x80}}},
  };
  int changes = 0;
  for (const Step &st : steps) {
    for (auto [i, v] : st.writes) set(i, v);
    bool was = inportb(0x3DA) & 8;
    for (int64_t end = pc_now() + span; pc_now() < end;) {
      pc_wait_until(pc_now() + 1);
      bool in = inportb(0x3DA) & 8;
      ASSERT_EQ(in, vga_retrace_at(pc_now())) << st.what << " at " << pc_now();
      ASSERT_EQ(in, (inportb(0x3DA) & 8) != 0) << st.what;  // read again at the same moment
      changes += in != was;
      was = in;
    }
  }
  EXPECT_GE(changes, 16) << "the retrace hardly came";
  pc_reset();  // the clock back to 0, in the retrace the last timing left
  pc_set_backend(pc_backend{});
  EXPECT_EQ((inportb(0x3DA) & 8) != 0, vga_retrace_at(pc_now()));
}

TEST_F(Machine, RetraceIsTheCrtControllersTwoLinesOfFourHundredFortyNine) {
  REGS16 r{0x0013, 0, 0, 0};
  int86(0x10, &r, &r);
  auto reg = [](int i) {
    outportb(0x3D4, (uint8_t)i);
    return inportb(0x3D5);
  };
  auto set = [](int i, int v) {
    outportb(0x3D4, (uint8_t)i);
    outportb(0x3D5, (uint8_t)v);
  };
  EXPECT_EQ(reg(0x06), 0xBF);
  EXPECT_EQ(reg(0x07), 0x1F);
  EXPECT_EQ(reg(0x10), 0x9C);
  EXPECT_EQ(reg(0x11), 0x8E);
  const double line = (double)PC_PITHZ / (70 * 449);  // clock units a line
  struct Case {
    const char *what;
    std::vector<std::pair<int, int>> writes;
    int lines, frame;  // retrace and frame, in lines
    int at;            // the retrace's first line, counted from the clock's start, within a frame
  } cases[] = {
      {"mode 13h", {}, 2, 449, 0},
      {"vertical total protected", {{0x06, 0xDF}}, 2, 449, 0},
      {"end at low bits 3", {{0x11, 0x03}}, 7, 449, 0},
      {"end at the start's low bits: 16 lines", {{0x11, 0x0C}}, 16, 449, 0},
      {"unprotected total 481", {{0x11, 0x0E}, {0x06, 0xDF}}, 2, 481, 0},
      {"start at line 156, 256 lines earlier", {{0x11, 0x0E}, {0x07, 0x1B}}, 2, 449, 449 - 256},
  };
  for (const Case &c : cases) {
    for (auto [i, v] : c.writes) set(i, v);
    auto edge = [](bool to) {
      while (((inportb(0x3DA) & 8) != 0) != to) hlt();
      return pc_now();
    };
    edge(false);
    int64_t start = edge(true), end = edge(false), next = edge(true);
    EXPECT_NEAR(end - start, c.lines * line, 1.0) << c.what;
    EXPECT_NEAR(next - start, c.frame * line, 1.0) << c.what;
    EXPECT_EQ(inportb(0x3DA) & 8, 8) << c.what;
    EXPECT_EQ(std::llround(start / line) % c.frame, c.at) << c.what;
    r = REGS16{0x0013, 0, 0, 0};
    int86(0x10, &r, &r);  // the mode's timing back
  }
}

TEST_F(Machine, ClockInstallProgramsThePitAndRestores) {
  isr_t before = getvect(0x1C);
  setclockint(200);
  EXPECT_EQ(clockcounter, 5965);
  EXPECT_EQ(pc_pit_divisor(), 5965u);
  EXPECT_EQ(getvect(0x1C), (isr_t)clockint);
  clrclockint();
  EXPECT_EQ(pc_pit_divisor(), 65536u);
  EXPECT_EQ(getvect(0x1C), before);
}

TEST_F(Machine, TwoHundredTicksChainEighteenTimesAndAckTheRest) {
  setclockint(200);
  pc_stats s0 = pc_getstats();
  uint64_t chained_seen = 0;
  while (TICK < 200) {
    int32_t t = TICK;
    uint64_t eoi = pc_getstats().eoi_writes, ch = pc_getstats().bios1c_calls;
    hlt();
    if (TICK != t) {
      ASSERT_EQ(TICK, t + 1) << "one tick per interrupt";
      ASSERT_EQ(pc_now() % PC_SCRIPTTICK, 0) << "ticks fall on the input boundaries";
      ASSERT_LT(clockticks, 65536);
      pc_stats s = pc_getstats();
      bool chained = s.bios1c_calls != ch;
      // a chaining tick never acknowledges; any other does, exactly once
      ASSERT_EQ(s.eoi_writes - eoi, chained ? 0u : 1u) << "tick " << TICK;
      chained_seen += chained;
    }
  }
  EXPECT_EQ(chained_seen, 18u);
  EXPECT_EQ(pc_getstats().bios1c_calls - s0.bios1c_calls, 18u);
  EXPECT_EQ(pc_getstats().eoi_writes - s0.eoi_writes, 182u);
  clrclockint();
}

TEST_F(Machine, TickRateIsTwoHundredPerSecond) {
  setclockint(200);
  TICK = 0;
  int64_t t0 = pc_now();
  waittick(2000);
  double secs = (pc_now() - t0) / (double)PC_PITHZ;
  EXPECT_NEAR(secs, 10.0, 0.01);
  clrclockint();
}

TEST_F(Machine, DisableHoldsTheTickOffUntilEnable) {
  setclockint(200);
  TICK = 0;
  disable();
  for (int i = 0; i < 50; i++) hlt();
  EXPECT_EQ(TICK, 0);
  enable();
  EXPECT_EQ(TICK, 1);  // the held request is delivered once
  clrclockint();
}

TEST_F(Machine, PauseDurationsMatchTheRuntime) {
  setclockint(200);
  struct { unsigned n; double lo_ms, hi_ms; } table[] = {
      {1, 0, 2.0}, {25, 0, 5.0}, {75, 10, 15}, {250, 45, 50}, {1000, 180, 185}, {1250, 225, 230}};
  for (auto &c : table) {
    for (int phase = 0; phase < 3; phase++) {
      // start at different points within a tick
      int64_t t = pc_now() + phase * 1700;
      while (pc_now() < t) hlt();
      double ms = pause_us(c.n) / 1000.0;
      EXPECT_GE(ms, c.lo_ms) << "delay(" << c.n << ")";
      EXPECT_LE(ms, c.hi_ms + 0.01) << "delay(" << c.n << ")";
    }
  }
  clrclockint();
}

TEST_F(Machine, PitCounterReadsBackCountingDown) {
  int64_t t0 = pc_now();
  setclockint(200);
  int distinct = 0, last = -1;
  for (int i = 0; i < 40; i++) {
    outportb(0x43, 0x00);  // latch, then low and high byte
    int c = inportb(0x40);
    c |= inportb(0x40) << 8;
    EXPECT_EQ(c, 5965 - (pc_now() - t0) % 5965) << "at " << pc_now();
    distinct += c != last;
    last = c;
    hlt();
  }
  EXPECT_GT(distinct, 10);
  clrclockint();
}

TEST_F(Machine, KeyboardDeliversExtendedKeysAsZeroThenScanCode) {
  pc_key('a', 0x1E);
  pc_key(0, 0x3B);  // F1
  ASSERT_TRUE(kbhit());
  EXPECT_EQ(getch(), 'a');
  EXPECT_EQ(getch(), 0);
  EXPECT_EQ(getch(), 0x3B);
  EXPECT_FALSE(kbhit());
}

TEST_F(Machine, MouseDriverAnswersFunctionsZeroToThree) {
  ASSERT_NE(getvect(0x33), nullptr);
  REGS16 r{0, 0, 0, 0};
  int86(0x33, &r, &r);
  EXPECT_EQ(r.ax, 0xFFFF);
  pc_mouse_set(700, -5, 1);
  r = {3, 0, 0, 0};
  int86(0x33, &r, &r);
  EXPECT_EQ(r.bx, 1);
  EXPECT_EQ(r.cx, 639);  // the driver's range in the 320 x 200 mode
  EXPECT_EQ(r.dx, 0);
  pc_mouse_present(false);
  EXPECT_EQ(getvect(0x33), nullptr);
}

TEST_F(Machine, InputArrivesOnlyAtTickBoundaries) {
  pc_event e;
  e.tick = 3;
  e.kind = EV_KEY;
  e.a = 'x';
  pc_post(e);
  while (pc_now() < 3 * PC_SCRIPTTICK - 1) {
    ASSERT_FALSE(kbhit());
    hlt();
  }
  while (pc_now() < 3 * PC_SCRIPTTICK) hlt();
  EXPECT_TRUE(kbhit());
  EXPECT_EQ(getch(), 'x');
}

TEST_F(Machine, FarHeapGivesRealSegmentsAndReusesFreedBlocks) {
  uint32_t all = farcoreleft();
  uint8_t *big = farmalloc(262144);
  ASSERT_NE(big, nullptr);
  EXPECT_GE(FP_LINEAR(big), PC_HEAPLO);
  EXPECT_LE(FP_LINEAR(big) + 262144, PC_HEAPHI);
  uint8_t *small = farmalloc(1000);
  ASSERT_NE(small, nullptr);
  EXPECT_EQ(farmalloc(all), nullptr);
  farfree(small);
  farfree(big);
  EXPECT_EQ(farcoreleft(), all);
}

// BLASTER's fields as the driver and the card's placement both read them: the
// first character that is the letter decides, whatever follows it.
TEST(Runtime, EnvFieldReadsTheNumberAfterTheFirstLetter) {
  struct {
    const char *env;
    char letter;
    bool hex;
    bool found;
    int want;
  } cases[] = {
      {"A220 I5 D1 T4", 'A', true, true, 0x220}, {"A220 I5 D1 T4", 'D', false, true, 1},
      {"a240 d3 t6", 'T', false, true, 6},       {"IA5", 'A', true, true, 5},  // a letter anywhere
      {"T6 T9", 'T', false, true, 6},           {"Dz D3", 'D', false, false, 0},  // no second look
      {"D1 T4", 'A', true, false, 0},           {"", 'A', true, false, 0},
      {"D-1", 'D', false, true, -1},            {"A D1", 'A', true, true, 0xD1},  // the scan skips blanks
      {"Affff", 'A', true, true, 0xFFFF},       {"T", 'T', false, false, 0},
  };
  for (auto &c : cases) {
    int v = 12345;
    EXPECT_EQ(envfield(c.env, c.letter, c.hex, &v), c.found) << c.env << " " << c.letter;
    EXPECT_EQ(v, c.found ? c.want : 12345) << c.env << " " << c.letter;
  }
}

TEST(Script, ParsesEveryVerbAndRefusesMalformedLinesByNumber) {
  std::vector<pc_event> ev;
  std::string err;
  ASSERT_TRUE(script_parse("# a comment\n10 key space\n11 key f1\n12 text hi\n13 mouse 639 199\n"
                           "14 down 1\n15 up 1\n16 shot a.png\n17 dump d.txt  # trailing\n18 quit\n",
                           ev, err))
      << err;
  ASSERT_EQ(ev.size(), 10u);
  EXPECT_EQ(ev[0].a, ' ');
  EXPECT_EQ(ev[1].a, 0);
  EXPECT_EQ(ev[1].b, 0x3B);
  EXPECT_EQ(ev[2].a, 'h');
  EXPECT_EQ(ev[3].a, 'i');
  EXPECT_EQ(ev[4].kind, EV_MOUSE);
  EXPECT_EQ(ev[8].file, "d.txt");
  EXPECT_EQ(ev[9].kind, EV_QUIT);
  struct { const char *text; const char *line; } bad[] = {
      {"x key a\n", "line 1"},          {"5 jump\n", "line 1"},       {"\n\n7 key nosuch\n", "line 3"},
      {"1 mouse 640 0\n", "line 1"},    {"1 down 8\n", "line 1"},     {"1 shot\n", "line 1"},
      {"1 quit now\n", "line 1"},       {"-4 key a\n", "line 1"}};
  for (auto &b : bad) {
    ev.clear();
    EXPECT_FALSE(script_parse(b.text, ev, err)) << b.text;
    EXPECT_NE(err.find(b.line), std::string::npos) << err;
  }
}

TEST(Options, PlatformOptionsAreTakenAndTheRestPassedOn) {
  const char *argv[] = {"quintrel", "--headless", "!", "--seed", "7", "-cirzo", "--data", "d", "x"};
  std::vector<std::string> rest;
  std::string err;
  bool help, version;
  ASSERT_TRUE(pc_parse_options(9, (char **)argv, rest, err, help, version));
  EXPECT_TRUE(PC_HEADLESS);
  EXPECT_EQ(PCOPT.seed, 7u);
  EXPECT_EQ(PCOPT.data, "d");
  std::vector<std::string> want = {"quintrel", "!", "-cirzo", "x"};
  EXPECT_EQ(rest, want);
  const char *bad[][3] = {{"q", "--seed", "x"}, {"q", "--bogus", ""}, {"q", "--max-ticks", "-1"}};
  for (auto &b : bad) {
    int n = b[2][0] ? 3 : 2;
    EXPECT_FALSE(pc_parse_options(n, (char **)b, rest, err, help, version)) << b[1];
  }
  PCOPT = pc_options{};
}

TEST(Watchdog, PollingWithoutTimePassingStopsTheRun) {
  EXPECT_EXIT(
      {
        pc_reset();
        pc_set_backend(pc_backend{});
        PC_POLL_LIMIT = 100000;
        for (;;) inportb(0x3DA);  // a wait that forgot hlt()
      },
      ::testing::ExitedWithCode(4), "port 3DAh");
}

// A frame's work between two polls, and no hlt().
static void slowpolls() {
  pc_reset();
  pc_set_backend(pc_backend{});
  PC_STALL_MS = 300;
  timespec ms = {0, 1000000};
  for (;;) {
    inportb(0x3DA);
    nanosleep(&ms, nullptr);
  }
}

TEST(Watchdog, ASlowLoopThatNeverWaitsIsStoppedToo) {
  EXPECT_EXIT(slowpolls(), ::testing::ExitedWithCode(4), "port 3DAh");
}
