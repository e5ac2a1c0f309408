// The replay's clock (see replayclock.h).
#include "platform/host/replayclock.h"

int64_t replayclock_at(const replayclock &c, int64_t real) {
  if (c.paused || real <= c.real) return c.machine;
  return c.machine + (real - c.real) * c.speed;
}

void replayclock_set(replayclock &c, int64_t real, int speed, bool paused) {
  // Time up to now is counted at the old speed before the new one is stored; the other order would
  // make the machine's time jump.
  c.machine = replayclock_at(c, real);
  if (real > c.real) c.real = real;
  c.speed = speed;
  c.paused = paused;
}

int replayclock_step(int speed, int dir) {
  if (dir > 0) return speed >= 8 ? 8 : speed * 2;
  // Halving stops at 1, since 0 would stand still without being paused.
  return speed <= 1 ? 1 : speed / 2;
}
