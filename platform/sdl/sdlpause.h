// The live clock that stops while the window is minimised or hidden: the
// machine's time is the steady clock less the time spent hidden, and the
// machine's waits hold until the window is back, so nothing advances.
#pragma once
#include <cstdint>

// Called by the display thread when the window goes (true) or comes back.
// now_ns is the steady clock.
void pause_set(bool paused, int64_t now_ns);
bool pause_on();
// The machine's time for the steady clock's now_ns: frozen while paused.
int64_t pause_now(int64_t now_ns);
// Called by the machine's thread before each wait: returns at once unless
// paused, else when the window is back (or pause_release is called).
void pause_hold();
// The process is ending: no wait holds any more.
void pause_release();
