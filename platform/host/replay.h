// Replays: --replay FILE sets the run up as the file was recorded and plays
// its events (in the window on the recorded clock; headless as fast as it
// can, printing the result); a recorded run's end gives its file the result.
// The result of a session is its best game's: score, level, shots and hits
// from the dump's lines (the game's `dump` hook) as the game stood before
// its score went back to 0, and the name typed for it into the high-score
// table.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/machine/backend.h"
#include "platform/machine/events.h"

// --replay FILE (set by pc_parse_options; empty: none).
extern std::string REPLAY_FILE;

// Called by main() once the places and settings are settled, before the
// directories are looked at: for --replay, reads the file and refuses one
// made by another version or with another data set (one line naming both),
// or one without a header (an older recording, for --script), or --record
// beside it. Sets the run
// up as recorded: the program's arguments (args after the program's name;
// the command line may give none), the seed, the environment (only the
// file's), --nomouse, and a save directory of the replay's own (--save's,
// unless that is the player's own folder; else a scratch one, gone at the
// end) holding the score file as the recording found it. A recording that
// ended at --max-ticks ends there again. False with the message.
bool replay_setup(const pc_backend &b, std::vector<std::string> &args, std::string &err);
// Whether a replay plays (after replay_setup): the window then takes no
// input of the player's but its own keys.
bool replay_playing();
// Called by main() once the backend has started and the game's hooks are
// set, before the program runs: queues the replay's input events (not its
// `shot`, `dump` or `screenshot` lines, which would write files), or starts
// this run's recording (platform/host/record.h), the seed fixed now when no
// --seed gave it. Either way the end of the run (the backend's shutdown) is
// hooked: a recording gets its trailer and name; a replay prints its result
// line and ends with 0 when it ran to its recorded end with the recorded
// result (unless --max-ticks cut it short), else says how it differs and
// ends with 1.
void replay_start(const std::vector<std::string> &args);
// The machine's `seen` hook (host_attach): every event as it reaches the
// machine, for the result and the recording.
void replay_seen(const pc_event &e, int64_t tick);
// The viewer stopped the replay (the window's ESC, or closing it): its end
// prints no result. Called by the window before it ends the program.
void replay_stopped();
// The screen as it was at the replay's last event (320 x 200 indices and the
// DAC's 768 values): the window's last picture when the program has left
// graphics mode by its end. False before that event.
bool replay_lastscreen(uint8_t *fb, uint8_t *dac);
// The line a replay prints: "score=N level=N shots=N hits=N name=NAME".
std::string replay_resultline(uint32_t score, unsigned level, unsigned shots, unsigned hits, const std::string &typed);
