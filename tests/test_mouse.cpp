// The mouse poll and the wait for a key or a click.
#include <gtest/gtest.h>

#include "game/reset.h"
#include "drivers/mouse.h"
#include "platform/machine/clock.h"
#include "platform/machine/events.h"
#include "platform/machine/options.h"
#include "platform/machine/power.h"
#include "tests/test_events.h"
#include "platform/pc.h"

namespace {

// Checks the mouse poll by setting the simulated mouse's position and buttons and polling, and the
// wait by posting key and button events ahead of time for userinput to meet as the machine's time
// runs. Each test starts from a freshly reset machine with a mouse present. initmouse must come
// before the polls, because the first poll after it only takes note of the buttons, and later
// polls report presses against what the last one saw.
class Mouse : public ::testing::Test {
 protected:
  void SetUp() override {
    PCOPT = pc_options{};
    PCOPT.max_ticks = 20000;  // a wait that never ends stops the run
    pc_reset();
    pc_mouse_present(true);
    program_reset();
  }
  void TearDown() override {
    pc_mouse_present(true);  // the presence outlives pc_reset
    PCOPT = pc_options{};
  }
};

TEST_F(Mouse, DriverCheck) {
  EXPECT_EQ(initmouse(), 1);
  pc_mouse_present(false);
  EXPECT_EQ(initmouse(), 0);
}

TEST_F(Mouse, PressReportedOnceWhileHeld) {
  ASSERT_EQ(initmouse(), 1);
  pc_mouse_set(300, 150, 0);
  EXPECT_EQ(getmouse(), 0);
  pc_mouse_set(301, 151, 1);
  EXPECT_EQ(getmouse(), 1);
  EXPECT_EQ(MX, 301);
  EXPECT_EQ(MY, 151);
  EXPECT_EQ(MBUTTON, 1);
  for (int i = 0; i < 9; i++) EXPECT_EQ(getmouse(), 0) << i;
  pc_mouse_set(301, 151, 0);
  EXPECT_EQ(getmouse(), 0);
  EXPECT_EQ(MRELEASED, 1);
  // Two buttons going down between polls come back as one value, 6, with both bits set.
  pc_mouse_set(639, 199, 6);
  EXPECT_EQ(getmouse(), 6);
  EXPECT_EQ(MX, 639);
}

TEST_F(Mouse, ButtonDownAtTheFirstPollIsNotAPress) {
  initmouse();
  pc_mouse_set(10, 10, 1);
  EXPECT_EQ(getmouse(), 0);
  EXPECT_EQ(getmouse(), 0);
  pc_mouse_set(10, 10, 0);
  // This poll has to see the button up; without it the next one would find the button still down,
  // as before, and report no press.
  getmouse();
  pc_mouse_set(10, 10, 1);
  EXPECT_EQ(getmouse(), 1);
}

TEST_F(Mouse, NoDriverReadsNoButtonAndKeepsThePosition) {
  initmouse();
  pc_mouse_set(100, 50, 0);
  getmouse();
  pc_mouse_present(false);
  ASSERT_EQ(initmouse(), 0);
  pc_mouse_set(200, 60, 1);
  EXPECT_EQ(getmouse(), 0);
  EXPECT_EQ(getmouse(), 0);
  EXPECT_EQ(MX, 100);
  EXPECT_EQ(MY, 50);
  EXPECT_EQ(MBUTTON, 0);
}

TEST_F(Mouse, UserinputKeys) {
  initmouse();
  struct {
    uint8_t flush;
    int typed;  // keys typed in advance
    int16_t want;
  } cases[] = {{0, 1, 'a'}, {1, 3, 'z'}, {0, 0, 'z'}};
  for (auto &c : cases) {
    // The first case returns on 'a' with its 'z' still to come, so each case gets a machine of its
    // own.
    pc_reset();
    pc_mouse_present(true);
    program_reset();
    initmouse();
    for (int i = 0; i < c.typed; i++) pc_key('a' + i, 0x1E + i);
    postat(40, EV_KEY, 'z', 0x2C);
    int64_t before = pc_now();
    EXPECT_EQ(userinput(c.flush), c.want) << (int)c.flush << " " << c.typed;
    if (c.want == 'z') {
      // With flush set, the three typed keys are dropped and the wait lasts the full 40 ticks
      // until 'z'.
      EXPECT_GE(pc_now() - before, 40 * PC_SCRIPTTICK) << "the wait went on";
    }
    EXPECT_FALSE(kbhit()) << "the key that ends the wait is consumed";
  }
}

TEST_F(Mouse, UserinputExtendedKeyAndClick) {
  initmouse();
  postat(5, EV_KEY, 0, 0x3B);  // F1
  // A key with character 0 is returned as its negated scan code: 0x3B is 59, hence -59.
  EXPECT_EQ(userinput(0), -59);
  EXPECT_FALSE(kbhit());
  postat(10, EV_DOWN, 2);
  EXPECT_EQ(userinput(1), 2);
  postat(20, EV_UP, 2);
  postat(30, EV_DOWN, 1);
  EXPECT_EQ(userinput(0), 1);
}

TEST_F(Mouse, KeyWinsOverAClickInTheSamePoll) {
  initmouse();
  // Uses up the first poll while no button is down, so that the button at tick 10 counts as a
  // press.
  getmouse();
  postat(10, EV_DOWN, 1);
  postat(10, EV_KEY, 'q', 0x10);
  EXPECT_EQ(userinput(0), 'q');
  EXPECT_EQ(getmouse(), 0) << "the click was taken by the poll and is lost";
}

}  // namespace
