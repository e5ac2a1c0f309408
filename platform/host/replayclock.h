// The replay's clock, as the window and the page watch a replay on it: the
// machine's time from real time (both in nanoseconds), moving at speed from
// the moment of the last change, or not at all while paused. Plain
// arithmetic, for a display thread's changes and the machine's reads alike
// (under the caller's lock, where there are two threads).
#pragma once
#include <cstdint>

struct replayclock {
  int64_t real = 0, machine = 0;  // the last change, on each clock
  int speed = 1;
  bool paused = false;
};
// The machine's time at real (a moment before the last change counts as it).
int64_t replayclock_at(const replayclock &c, int64_t real);
// A change at real: the clock goes on from where it is, at speed, or stops.
void replayclock_set(replayclock &c, int64_t real, int speed, bool paused);
// The next speed up (+1) or down (-1) of 1, 2, 4, 8; the same at either end.
int replayclock_step(int speed, int dir);
