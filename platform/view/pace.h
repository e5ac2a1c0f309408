// When the live backend shows the machine's frames. The machine hands over a
// frame at every retrace, 70 a second; a display shows one at each of its
// refreshes. Where the display is as fast or faster (or says nothing of its
// rate), every frame is shown as it comes; where it is slower, presents are
// spaced one refresh apart, each showing the newest frame then, so a 60 Hz
// display shows 60 frames a second. Pure: the caller gives the times, in
// nanoseconds of one steady clock, and does the waiting and drawing.
#pragma once
#include <cstdint>

struct pacer {
  int64_t period = 0;  // the display's refresh in ns; 0: every frame as it comes
  int64_t next = 0;    // the earliest moment of the next present
};

// Called by the display thread when it learns the display's rate in Hz (at
// start and when the window moves to another display); 0 when unknown.
void pace_setup(pacer &p, int hz);
// Called by the display thread with a new frame waiting at now: 0 to present
// it now, else the moment to look again (a newer frame may replace it).
int64_t pace_wait(const pacer &p, int64_t now);
// Called by the display thread after a present that began at `issued` and
// returned at `done`. A present that waited for the display's refresh sets
// the rhythm; one that did not keeps the last rhythm going.
void pace_shown(pacer &p, int64_t issued, int64_t done);
