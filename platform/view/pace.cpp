// The presenting rhythm of the live backend (see pace.h).
#include "platform/view/pace.h"

static const int64_t RETRACE_NS = 1000000000 / 70;  // the machine's frame period, rounded down

void pace_setup(pacer &p, int hz) {
  int64_t period = hz > 0 ? 1000000000 / hz : 0;
  // A display at the machine's rate or faster shows every frame; 70 Hz rounds
  // to a period a hair above the retrace's, and still counts.
  p.period = period > RETRACE_NS + 1000 ? period : 0;
  p.next = 0;
}

int64_t pace_wait(const pacer &p, int64_t now) { return p.period && now < p.next ? p.next : 0; }

void pace_shown(pacer &p, int64_t issued, int64_t done) {
  if (!p.period) return;
  if (done - issued > p.period / 4) {
    // It waited for the refresh, which came at `done`: the next may be issued
    // a little before the one after, and will wait for it.
    p.next = done + p.period - p.period / 4;
    return;
  }
  // No wait (a display without vertical sync): one refresh after the last
  // present's slot, on the same grid, skipping the slots already missed.
  if (!p.next) p.next = issued;
  while (p.next <= done) p.next += p.period;
}
