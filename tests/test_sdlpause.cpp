// The live clock that stops while the window is hidden, fed moments of the
// steady clock by the test: no real time passes, so the sums are exact. (The
// window hidden on a real display is test_window_host.cpp's.)
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <thread>

#include "platform/machine/quit.h"
#include "platform/sdl/sdlpause.h"

namespace {

const int64_t S = 1000000000;  // a second of the steady clock, in ns

// The state is the process's: every case starts from a window shown, with
// whatever was hidden before (HIDDEN) as the offset it reads back.
int64_t offset(int64_t now) { return now - pause_now(now); }

}  // namespace

// Hidden, the machine's time stands where it was; shown again it goes on
// from there, the hidden stretch left out, and each later stretch adds to
// it. A second "hidden" while hidden (minimised, then unmapped) changes
// nothing, nor does "shown" while shown.
TEST(LiveClock, TheHiddenTimeIsLeftOut) {
  ASSERT_FALSE(pause_on());
  const int64_t base = offset(100 * S);
  auto machine = [&](int64_t now) { return pause_now(now) + base - 100 * S; };  // from 100 s on
  EXPECT_EQ(machine(103 * S), 3 * S);
  pause_set(true, 103 * S);
  EXPECT_TRUE(pause_on());
  EXPECT_EQ(machine(104 * S), 3 * S);
  EXPECT_EQ(machine(110 * S), 3 * S) << "the clock ran on while hidden";
  pause_set(true, 108 * S);  // hidden again: the stretch still began at 103 s
  pause_set(false, 111 * S);
  EXPECT_FALSE(pause_on());
  EXPECT_EQ(machine(111 * S), 3 * S) << "it goes on where it was";
  EXPECT_EQ(machine(112 * S), 4 * S);
  pause_set(false, 113 * S);  // shown while shown
  EXPECT_EQ(machine(114 * S), 6 * S);
  pause_set(true, 114 * S);
  pause_set(false, 114 * S + S / 2);
  EXPECT_EQ(machine(115 * S), 6 * S + S / 2) << "a second stretch is left out as well";
  EXPECT_EQ(offset(200 * S), base + 8 * S + S / 2);
}

// A wait of the machine's holds only while the window is hidden: shown, it
// returns at once; hidden, it returns once the window is back (shown from
// the display's thread, as the window event comes).
TEST(LiveClock, AWaitHoldsUntilTheWindowIsBack) {
  ASSERT_FALSE(pause_on());
  pause_hold();  // returns: nothing holds it
  pause_set(true, 0);
  std::thread display([] { pause_set(false, S); });
  pause_hold();
  display.join();
  EXPECT_FALSE(pause_on());
}

// Once a quit has been asked for, the clock runs again, hidden or not (the
// quit path's fade and tune take their real time), and a wait no longer
// holds. In a child of its own: the quit stays asked for to the end.
TEST(LiveClock, AQuitLetsTheHiddenClockRun) {
  EXPECT_EXIT(
      {
        const int64_t base = offset(50 * S);
        pause_set(true, 50 * S);
        bool stood = pause_now(60 * S) == 50 * S - base;
        pc_request_quit(0);
        bool runs = pause_now(60 * S) == 60 * S - base;
        pause_hold();  // would hold for ever
        fprintf(stderr, "stood %d runs %d\n", stood, runs);
        _exit(stood && runs ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "stood 1 runs 1");
}
