// The virtual Sound Blaster DSP and the 8237 DMA controller, through their ports.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "platform/machine/clock.h"
#include "platform/machine/options.h"
#include "platform/machine/power.h"
#include "platform/pc.h"
#include "platform/sound/sounddev.h"

namespace {

class DSP : public ::testing::Test {
 protected:
  void SetUp() override {
    PCOPT = pc_options{};
    pc_reset();
  }
  void TearDown() override { PCOPT = pc_options{}; }
  void dsp(uint8_t v) {
    while (inportb(0x22C) & 0x80) {
    }
    outportb(0x22C, v);
  }
  bool reset(uint16_t base) {
    outportb(base + 6, 1);
    outportb(base + 6, 0);
    return (inportb(base + 0x0E) & 0x80) && inportb(base + 0x0A) == 0xAA;
  }
  // Channel 1, single transfer, read (memory to device), count + 1 bytes.
  void program(uint32_t linear, uint16_t count, uint8_t mode = 0x49) {
    outportb(0x0A, 5);
    outportb(0x0C, 0);
    outportb(0x0B, mode);
    outportb(0x02, linear & 0xFF);
    outportb(0x02, (linear >> 8) & 0xFF);
    outportb(0x83, (uint8_t)(linear >> 16));
    outportb(0x03, count & 0xFF);
    outportb(0x03, count >> 8);
    outportb(0x0A, 1);
  }
  void play(uint16_t len) {
    dsp(0x14);
    dsp(len & 0xFF);
    dsp(len >> 8);
  }
  uint16_t count() {
    outportb(0x0C, 0);
    uint16_t lo = inportb(0x03);
    return (uint16_t)(inportb(0x03) << 8 | lo);
  }
  uint16_t address() {
    outportb(0x0C, 0);
    uint16_t lo = inportb(0x02);
    return (uint16_t)(inportb(0x02) << 8 | lo);
  }
  // n sample periods of the DSP at its current rate, starting at time t.
  std::vector<uint8_t> samples(int n, int64_t &t) {
    std::vector<uint8_t> out;
    int64_t step = (int64_t)(PC_PITHZ / dsp_rate()) + 1;
    while ((int)out.size() < n) {
      std::vector<uint8_t> more;
      dsp_advance(t, t + step, more);
      t += step;
      out.insert(out.end(), more.begin(), more.end());
    }
    out.resize(n);
    return out;
  }
};

TEST_F(DSP, ResetAnswersAAOnlyWhereTheCardIs) {
  EXPECT_NE(inportb(0x22A), 0xAA);  // nothing before a reset
  EXPECT_TRUE(reset(0x220));
  EXPECT_EQ(inportb(0x22A), 0xAA);  // the data port repeats its last byte
  EXPECT_EQ(inportb(0x22E) & 0x80, 0);
  EXPECT_FALSE(reset(0x240));

  PCOPT.env = {"BLASTER=A240 D3 T6"};
  pc_reset();
  EXPECT_TRUE(reset(0x240));
  EXPECT_FALSE(reset(0x220));
}

TEST_F(DSP, FlipFlopAddressCountAndPage) {
  outportb(0x0C, 0);
  outportb(0x04, 0x34);
  outportb(0x04, 0x12);
  outportb(0x05, 0x78);
  outportb(0x05, 0x56);
  outportb(0x81, 0x09);
  outportb(0x0C, 0);
  EXPECT_EQ(inportb(0x04), 0x34);
  EXPECT_EQ(inportb(0x04), 0x12);
  EXPECT_EQ(inportb(0x05), 0x78);
  EXPECT_EQ(inportb(0x05), 0x56);
  EXPECT_EQ(inportb(0x81), 0x09);
  outportb(0x0C, 0);
  outportb(0x06, 0xAB);  // the flip-flop is shared by every channel
  EXPECT_EQ(inportb(0x06), 0x00);
}

TEST_F(DSP, SingleCycleOutputPlaysLengthPlusOneBytes) {
  ASSERT_TRUE(reset(0x220));
  for (int i = 0; i < 40; i++) MEM[0x23000 + i] = (uint8_t)(10 + i);
  dsp(0xD1);
  dsp(0x40);
  dsp(0xA6);
  program(0x23000, 29);
  play(29);
  int64_t t = 0;
  std::vector<uint8_t> s = samples(34, t);
  for (int i = 0; i < 30; i++) EXPECT_EQ(s[i], 10 + i) << i;
  for (int i = 30; i < 34; i++) EXPECT_EQ(s[i], 39) << "the converter holds the last byte";
  EXPECT_EQ(count(), 0xFFFF);
  EXPECT_EQ(address(), 0x3000 + 30);
  EXPECT_FALSE(dsp_busy());
  EXPECT_NEAR(dsp_rate(), 11111.1, 0.1);
}

TEST_F(DSP, TransferWrapsInsideItsPage) {
  ASSERT_TRUE(reset(0x220));
  for (int i = 0; i < 16; i++) {
    MEM[0x3FFF0 + i] = (uint8_t)(0x80 + i);
    MEM[0x30000 + i] = (uint8_t)(0x20 + i);
    MEM[0x40000 + i] = 0xEE;
  }
  dsp(0xD1);
  program(0x3FFF0, 31);
  play(31);
  int64_t t = 0;
  std::vector<uint8_t> s = samples(32, t);
  for (int i = 0; i < 16; i++) {
    EXPECT_EQ(s[i], 0x80 + i);
    EXPECT_EQ(s[16 + i], 0x20 + i);
  }
  EXPECT_EQ(address(), 0x0010);

  program(0xFFFFF0, 15);  // a page beyond the machine's memory reads as FFh
  play(15);
  s = samples(16, t);
  for (uint8_t b : s) EXPECT_EQ(b, 0xFF);
}

TEST_F(DSP, HaltContinueSpeakerAndRate) {
  ASSERT_TRUE(reset(0x220));
  for (int i = 0; i < 1000; i++) MEM[0x25000 + i] = (uint8_t)i;
  program(0x25000, 999);
  play(999);
  int64_t t = 0;
  std::vector<uint8_t> s = samples(10, t);
  for (uint8_t b : s) EXPECT_EQ(b, 128) << "speaker off after a reset";
  EXPECT_EQ(count(), 989);
  dsp(0xD0);
  samples(10, t);
  EXPECT_EQ(count(), 989) << "halted";
  EXPECT_FALSE(dsp_busy());
  dsp(0xD4);
  dsp(0xD1);
  s = samples(2, t);
  EXPECT_EQ(s[0], 10);
  EXPECT_EQ(s[1], 11);
  EXPECT_EQ(count(), 987);
  dsp(0x40);
  dsp(0xD3);  // 45 us a sample
  std::vector<uint8_t> more;
  dsp_advance(t, t + PC_PITHZ / 10, more);
  EXPECT_NEAR((double)more.size(), 2222, 1);
  EXPECT_NEAR(dsp_rate(), 22222.2, 0.1);
}

TEST_F(DSP, MaskedChannelStallsTheCard) {
  ASSERT_TRUE(reset(0x220));
  dsp(0xD1);
  MEM[0x26000] = 7;
  MEM[0x26001] = 9;
  program(0x26000, 100);
  outportb(0x0A, 5);  // masked again
  play(100);
  int64_t t = 0;
  EXPECT_EQ(samples(5, t), std::vector<uint8_t>(5, 128));
  EXPECT_EQ(count(), 100);
  outportb(0x0A, 1);
  EXPECT_EQ(samples(2, t), (std::vector<uint8_t>{7, 9}));
}

TEST_F(DSP, AutoInitReloads) {
  ASSERT_TRUE(reset(0x220));
  dsp(0xD1);
  for (int i = 0; i < 4; i++) MEM[0x27000 + i] = (uint8_t)(1 + i);
  program(0x27000, 3, 0x59);
  play(9);
  int64_t t = 0;
  EXPECT_EQ(samples(10, t), (std::vector<uint8_t>{1, 2, 3, 4, 1, 2, 3, 4, 1, 2}));
  outportb(0x0C, 0);
  EXPECT_EQ(inportb(0x08) & 2, 2) << "terminal count seen";
  EXPECT_EQ(inportb(0x08) & 2, 0) << "cleared by the read";
}

// The card takes a transfer in runs: one long step of the clock must play what
// many one-tick steps play, and leave the channel where they leave it.
TEST_F(DSP, OneLongStepPlaysAsManyShortOnes) {
  struct run {
    const char *what;
    uint8_t mode;
    uint32_t linear;
    uint16_t count, len;
    bool speaker;
  };
  const run runs[] = {
      {"the transfer ends first", 0x49, 0x26000, 100, 60, true},
      {"the channel's terminal count first", 0x49, 0x26000, 40, 100, true},
      {"auto-initialised", 0x59, 0x27000, 3, 50, true},
      {"counting down", 0x69, 0x28010, 30, 40, true},
      {"wrapping inside the page", 0x49, 0x2FFF0, 40, 40, true},
      {"above the memory", 0x49, 0x1F0000, 20, 20, true},
      {"a write transfer", 0x45, 0x26000, 20, 20, true},
      {"speaker off", 0x49, 0x26000, 50, 50, false},
  };
  struct result {
    std::vector<uint8_t> out;
    uint16_t count, address;
    uint8_t status;
    bool busy;
  };
  const int64_t ticks = 300 * 100;  // about 280 samples at the default rate
  for (const run &r : runs) {
    result got[2];
    for (int longstep = 0; longstep < 2; longstep++) {
      pc_reset();
      ASSERT_TRUE(reset(0x220));
      for (uint32_t i = 0; i < 0x40000; i++) MEM[i] = (uint8_t)(i * 7 + (i >> 8));
      if (r.speaker) dsp(0xD1);
      program(r.linear, r.count, r.mode);
      play(r.len);
      result &g = got[longstep];
      if (longstep) {
        dsp_advance(0, ticks, g.out);
      } else {
        for (int64_t t = 0; t < ticks; t++) dsp_advance(t, t + 1, g.out);
      }
      g.busy = dsp_busy();
      g.count = count();
      g.address = address();
      g.status = inportb(0x08);
    }
    SCOPED_TRACE(r.what);
    EXPECT_GT(got[0].out.size(), (size_t)r.len + 2);
    EXPECT_EQ(got[1].out, got[0].out);
    EXPECT_EQ(got[1].count, got[0].count);
    EXPECT_EQ(got[1].address, got[0].address);
    EXPECT_EQ(got[1].status, got[0].status);
    EXPECT_EQ(got[1].busy, got[0].busy);
  }
}

// The 8237 as it hands a device one byte: the oracle for the runs the
// DSP takes. A channel as the test programmed it, followed byte by byte.
struct chan8237 {
  uint16_t addr, count, baseaddr, basecount;
  uint8_t mode, page;
  bool masked, terminal;
  chan8237(uint32_t linear, uint16_t n, uint8_t m)
      : addr((uint16_t)linear), count(n), baseaddr((uint16_t)linear), basecount(n), mode(m & 0xFC),
        page((uint8_t)(linear >> 16)), masked(false), terminal(false) {}
  // false, and nothing moves, while the channel is masked
  bool take(uint8_t &byte) {
    if (masked) return false;
    uint32_t lin = (uint32_t)page << 16 | addr;
    bool read = (mode & 0x0C) == 0x08;  // memory to device
    byte = read && lin < PC_MEMSIZE ? MEM[lin] : 0xFF;
    addr = mode & 0x20 ? (uint16_t)(addr - 1) : (uint16_t)(addr + 1);
    if (count-- != 0) return true;
    terminal = true;
    if (mode & 0x10) {
      addr = baseaddr, count = basecount;
    } else {
      masked = true;
    }
    return true;
  }
};

// A run of the channel is the bytes it gives one at a time, up to the
// length asked for or its mask, and leaves it where they leave it: address,
// count, terminal count, and masked (a later run takes nothing) or not. In
// runs of every size from one byte to more than the whole transfer, so that
// each run ends at, before and after the page's edge and the terminal count.
TEST_F(DSP, ARunIsTheBytesOneAtATime) {
  struct {
    const char *what;
    uint8_t mode;
    uint32_t linear;
    uint16_t count;
  } cases[] = {
      {"single cycle", 0x49, 0x26000, 100},
      {"auto-initialised", 0x59, 0x27000, 3},
      {"auto-initialised, long", 0x59, 0x27000, 700},
      {"counting down", 0x69, 0x28010, 30},
      {"counting down through the page's start", 0x69, 0x30008, 40},
      {"wrapping inside the page", 0x49, 0x2FFF0, 40},
      {"auto-initialised across the page's end", 0x59, 0x2FFF0, 40},
      {"above the memory", 0x49, 0x1F0000, 20},
      {"running into the end of the memory", 0x49, 0x10FFF0, 40},
      {"a write transfer", 0x45, 0x26000, 20},
      {"the whole page", 0x49, 0x20000, 0xFFFF},
  };
  for (auto &c : cases)
    for (size_t n : {1, 3, 64, 701, 70000}) {
      SCOPED_TRACE(testing::Message() << c.what << ", runs of " << n);
      pc_reset();
      for (uint32_t i = 0; i < PC_MEMSIZE; i++) MEM[i] = (uint8_t)(i * 7 + (i >> 8));
      program(c.linear, c.count, c.mode);
      chan8237 want(c.linear, c.count, c.mode);
      std::vector<uint8_t> got(n), expect;
      // three transfers' worth, and a run past the end
      for (size_t asked = 0; asked < 3 * ((size_t)c.count + 1) + n; asked += n) {
        size_t k = dma_take_run(1, got.data(), n);
        expect.clear();
        uint8_t b;
        while (expect.size() < n && want.take(b)) expect.push_back(b);
        ASSERT_EQ(k, expect.size()) << "after " << asked;
        ASSERT_TRUE(std::equal(expect.begin(), expect.end(), got.begin())) << "after " << asked;
        ASSERT_EQ(address(), want.addr) << "after " << asked;
        ASSERT_EQ(count(), want.count) << "after " << asked;
      }
      EXPECT_EQ((inportb(0x08) & 2) != 0, want.terminal);
      EXPECT_EQ(dma_take_run(1, got.data(), 1) == 0, want.masked);
    }
}

}  // namespace
