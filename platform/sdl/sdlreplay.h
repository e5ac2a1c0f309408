// Watching a replay in the window (--replay, platform/host/replay.h): the
// machine's clock runs at 1, 2, 4 or 8 times real time, or stands still;
// the player's input reaches nothing but the replay's own keys (space
// pauses, + and - change the speed, ESC or closing the window stops); the
// sound plays only at 1x; at the end the last screen stays, with "replay
// ended" drawn over it, until a key or a click. The clock is the host's
// (platform/host/replayclock.h), which the page's replays share.
#pragma once
#include <SDL.h>

#include <cstdint>

#include "platform/host/replayclock.h"
#include "platform/machine/backend.h"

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
