// The replay's clock (the window's and the page's), fed moments of real time
// by the test: the machine's time runs at the speed chosen from the moment of
// each change and stands while paused, so the sums are exact. (The keys on a real display are
// test_replay.cpp's, WindowReplay.)
#include <gtest/gtest.h>

#include "platform/host/replayclock.h"

namespace {
const int64_t S = 1000000000;  // a second, in ns
}

// Each step: at a real moment, the change made then (a speed, a pause or
// none) and the machine's time read there.
TEST(ReplayClock, RunsAtItsSpeedAndStandsWhilePaused) {
  struct step {
    int64_t real;
    int speed;  // 0: no change
    int pause;  // 1 pause, -1 go on, 0 no change
    int64_t machine;
  } steps[] = {
      {0, 0, 0, 0},
      {3 * S, 0, 0, 3 * S},           // 1x
      {3 * S, 4, 0, 3 * S},           // 4x from 3 s
      {5 * S, 0, 0, 11 * S},          // two seconds at 4x are eight
      {5 * S, 0, 1, 11 * S},          // paused
      {60 * S, 0, 0, 11 * S},         // ... it stands
      {60 * S, 0, -1, 11 * S},        // going on, still at 4x
      {61 * S, 0, 0, 15 * S},
      {61 * S, 8, 0, 15 * S},
      {61 * S + S / 8, 0, 0, 16 * S},  // an eighth of a second at 8x
      {61 * S + S / 8, 1, 0, 16 * S},  // back to 1x
      {61 * S, 0, 0, 16 * S},          // a moment read before the change counts as the change
      {70 * S, 0, 0, 16 * S + 9 * S - S / 8},
  };
  replayclock c;
  for (auto &s : steps) {
    if (s.speed || s.pause) replayclock_set(c, s.real, s.speed ? s.speed : c.speed, s.pause ? s.pause > 0 : c.paused);
    EXPECT_EQ(replayclock_at(c, s.real), s.machine) << "at " << s.real << " ns";
  }
}

// + and - step through 1x, 2x, 4x and 8x, and stay at either end.
TEST(ReplayClock, TheSpeedsInTurn) {
  int up[] = {1, 2, 4, 8, 8}, down[] = {8, 4, 2, 1, 1};
  for (int i = 0; i + 1 < 5; i++) {
    EXPECT_EQ(replayclock_step(up[i], 1), up[i + 1]);
    EXPECT_EQ(replayclock_step(down[i], -1), down[i + 1]);
  }
}
