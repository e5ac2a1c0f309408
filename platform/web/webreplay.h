// Watching a replay in the page (--replay, platform/host/replay.h), as in the
// window: the machine's clock is the host's replay clock
// (platform/host/replayclock.h) at 1, 2, 4 or 8 times the page's real time,
// or standing still; the player's input reaches nothing but the replay's own
// controls (space pauses, + and - change the speed, ESC stops; the page's
// buttons give the same); the sound plays only at 1x; at the end the last
// screen stays, and the page says "replay ended".
#pragma once
#include <cstdint>

#include "platform/machine/backend.h"

// Whether a replay plays in this page.
bool webreplay_on();
// Called by live_start with its table, for a replay: the program sees only
// the recorded environment, the run ends when the recording's input is used
// up, and the sound reaches the page's sink only at 1x.
void webreplay_table(pc_backend &b);
// The machine's time in PIT periods for the page's real time in ms.
int64_t webreplay_time(double real_ms);
// The backend's wait_until in a replay: gives the page back to the browser
// until the replay's clock reaches t, holds while paused, and ends the
// program when the viewer stopped it.
void webreplay_wait(int64_t t);
// A key of the player's (KeyboardEvent.key, or the character typed): true
// when it is one of the replay's controls. Every other key is ignored.
bool webreplay_key(const char *name);
// Called by the backend's shutdown: a replay that ran to its end shows its
// last screen (as it was at the last event when the program has gone back to
// text mode), and the page is told that it ended.
void webreplay_end(void (*mode)(int), void (*present)(const uint8_t *, const uint8_t *));

extern "C" {
// The page's buttons: 0 pause or go on, 1 faster, -1 slower, 2 stop.
void web_replay_control(int what);
// For the page and its tests: the page's real time (ms), the replay clock's
// time there (ms of the machine), the machine's own time (ms: where the
// program is), the speed, 1 while paused, 1 once ended; all read at once.
const double *web_replay_state();
}
