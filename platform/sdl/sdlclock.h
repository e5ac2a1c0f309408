// The live clock: the steady clock from the moment the window and the sound
// are up, and the machine's time on it, which stands still while the window
// is hidden (platform/sdl/sdlpause.h).
#pragma once
#include <cstdint>

// Called by sdl_start once the window and the sound are open, just before
// the backend is attached: the machine's clock starts at 0 then, as a
// headless run's does, so that a recorded session replays tick for tick.
void sdlclock_start();
// The steady clock in nanoseconds since then, for the presenting rhythm, the
// window's fitting and its pauses. Any thread.
int64_t sdl_ns();
// The machine's clock in PIT periods: real time, less the time the window
// was hidden (a replay's: at its speed, less its pauses; sdlreplay.h), and
// less what a machine starved of the CPU fell behind by over 250 ms. The
// backend's `now`; called by the machine and by the input (sdlinput) to stamp
// each event.
int64_t sdl_now();
// The backend's `wait_until`: the machine's thread sleeps until the clock
// reaches t (held while the window is hidden, or a replay paused).
void sdl_wait_until(int64_t t);
// Called by the input when it queues an event for the machine: a machine
// dozing on a still screen (see sdl_wait_until) wakes for it, and for a key
// or a button from any sleep. Any thread.
void sdl_nudge(bool key);
