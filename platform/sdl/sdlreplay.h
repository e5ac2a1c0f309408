// Watching a replay in the window (--replay, platform/host/replay.h): the
// machine's clock runs at 1, 2, 4 or 8 times real time, or stands still;
// the player's input reaches nothing but the replay's own keys (space
// pauses, + and - change the speed, ESC or closing the window stops); the
// sound plays only at 1x; at the end the last screen stays, with "replay
// ended" drawn over it, until a key or a click.
#pragma once
#include <SDL.h>

#include <cstdint>

#include "platform/machine/backend.h"

// The replay's clock: the machine's time from the window's real time (both in
// nanoseconds), moving at speed from the moment of the last change, or not at
// all while paused. Plain arithmetic, for the display thread's changes and
// the machine's reads alike (under the caller's lock).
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

// Whether a replay plays in this window.
bool sdlreplay_on();
// Called by sdl_start with its table, for a replay: the program sees only
// the recorded environment, the run ends when the recording's input is used
// up, and the sound reaches the device only at 1x.
void sdlreplay_table(pc_backend &b);
// The machine's time in ns for the window's real ns (sdl_now); the same
// outside a replay.
int64_t sdlreplay_time(int64_t real_ns);
// The backend's wait_until in a replay: sleeps until the replay's clock
// reaches t, holds while paused, and ends the program when the viewer stopped it.
void sdlreplay_wait(int64_t t);
// Called by the input first with every SDL event: true when the replay took
// it (everything but the window's own events and Alt+Enter).
bool sdlreplay_event(const SDL_Event &e);
// Called by the monitor at every round: the picture drawn again when the
// replay's line over it changed from the machine's side (its end).
void sdlreplay_look();
// Called by the window's draw after the picture: the replay's line over it
// ("paused", "4x", "replay ended"), nothing at 1x.
void sdlreplay_overlay(SDL_Renderer *ren, const SDL_Rect &dst);
// Called by sdl_shutdown on the machine's thread: a replay that ran to its
// end shows its last screen with "replay ended" and returns at a key, a
// click, the window closed or a quit signal. Returns at once otherwise.
void sdlreplay_end();
