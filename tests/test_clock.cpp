// The 200 Hz tick's install and restore as the timer's ports and the vector
// see them.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "game/reset.h"
#include "drivers/clock.h"
#include "tests/fixture_sound.h"
#include "platform/machine/device.h"
#include "platform/machine/power.h"
#include "platform/pc.h"

namespace {

// A write to the timer's ports, and whether vector 1Ch held clockint then.
struct pitwrite {
  uint16_t port;
  uint8_t value;
  bool hooked;
  bool operator==(const pitwrite &o) const { return port == o.port && value == o.value && hooked == o.hooked; }
};
std::vector<pitwrite> WRITES;

void watch(uint16_t port, uint8_t value) {
  if (port == 0x40 || port == 0x43) WRITES.push_back({port, value, getvect(0x1C) == (isr_t)clockint});
}

struct Clock : ::testing::Test {
  void SetUp() override {
    pc_reset();
    program_reset();
    WRITES.clear();
    pc_watch_ports(watch);
  }
};

// The vector goes in before the timer speeds up and comes out after it has
// slowed down, so no fast tick ever reaches the old handler. Mode 34h: channel
// 0, low byte then high byte, rate generator, binary.
TEST_F(Clock, InstallAndRestoreWriteThePitInOrder) {
  struct {
    uint16_t rate;
    std::vector<pitwrite> install;
  } cases[] = {
      {200, {{0x43, 0x34, true}, {0x40, 0x4D, true}, {0x40, 0x17, true}}},  // 5965 = 174Dh
      {1000, {{0x43, 0x34, true}, {0x40, 0xA9, true}, {0x40, 0x04, true}}},  // 1193 = 4A9h
      {19, {{0x43, 0x34, true}, {0x40, 0x4F, true}, {0x40, 0xF5, true}}},   // 62799 = F54Fh
  };
  for (auto &c : cases) {
    SetUp();
    isr_t before = getvect(0x1C);
    setclockint(c.rate);
    EXPECT_EQ(WRITES, c.install) << c.rate;
    EXPECT_EQ(clockcounter, 1193181 / c.rate);
    EXPECT_EQ(old_clock, before);
    WRITES.clear();
    clrclockint();
    EXPECT_EQ(WRITES, (std::vector<pitwrite>{{0x43, 0x34, true}, {0x40, 0, true}, {0x40, 0, true}}));
    EXPECT_EQ(getvect(0x1C), before);
    EXPECT_EQ(pc_pit_divisor(), 65536u);
  }
}

// The old handler keeps its average rate: every 10th or 11th tick chains,
// the remainder carried over, 182 times in 2000 ticks (2000 x 5965 / 65536).
TEST_F(Clock, ChainsEveryTenthOrEleventhTick) {
  setclockint(200);
  std::vector<int32_t> at;
  uint64_t calls = pc_getstats().bios1c_calls;
  while (TICK < 2000) {
    hlt();
    if (pc_getstats().bios1c_calls != calls) {
      calls = pc_getstats().bios1c_calls;
      at.push_back((int32_t)TICK);
    }
  }
  EXPECT_EQ(at.size(), 182u);
  for (size_t i = 1; i < at.size(); i++) {
    int32_t gap = at[i] - at[i - 1];
    ASSERT_TRUE(gap == 10 || gap == 11) << "ticks " << at[i - 1] << " and " << at[i];
  }
  clrclockint();
}

// A chaining tick runs the old handler first and then the refill, which
// finds the sound nearly over and starts slot 2 again.
struct ClockRefill : SoundMachine {};
uint8_t SEENCURR;
uint16_t SEENLEFT;
int OLDCALLS;
void oldhandler() {
  SEENCURR = SBcurr;
  SEENLEFT = SBstatus();
  OLDCALLS++;
}

TEST_F(ClockRefill, OldHandlerBeforeTheRefill) {
  SBinit();
  writedig("blank.dig", std::vector<uint8_t>(3000, 128));
  writedig("short.dig", testsound(200));
  SBload(2, "blank.dig");
  SBload(3, "short.dig");
  OLDCALLS = 0;
  setvect(0x1C, oldhandler);
  setclockint(200);
  SBplay(3, 5);
  while (OLDCALLS == 0) hlt();
  EXPECT_EQ(SEENCURR, 3) << "the refill ran before the old handler";
  EXPECT_LT(SEENLEFT, 700);
  EXPECT_EQ(SBcurr, 2);
  EXPECT_EQ(SBprio, 0);
  clrclockint();
  EXPECT_EQ(getvect(0x1C), (isr_t)oldhandler);
}

}  // namespace
