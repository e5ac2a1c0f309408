// Recording: a session's input as a replay file (platform/host/replayfile.h)
// that `--replay` plays and a headless run's `--script` takes: --record FILE,
// and in the window every live game, kept in replays/ of the save directory
// (platform/host/replaykeep.h).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/host/replayfile.h"
#include "platform/host/replaykeep.h"
#include "platform/machine/events.h"

// Called by a live backend's start (the window's): every live game of the run
// is recorded into replays/, unless --record names a file of its own.
void record_every_game();
// Whether this run is to be recorded (--record, or record_every_game).
bool record_wanted();
// Called by replay_start before the program runs, with the run's header:
// opens --record's file, or a new one in replays/ (under a name of its own
// while the game runs), and writes the header. A file that cannot be made is
// one line on stderr, and the run goes on unrecorded.
void record_start(const replay_header &h, const std::string &stamp);
bool record_on();
// Called for every event as it reaches the machine, at that tick: a script
// line. Moves of the mouse at one tick are one line, the last (nothing looks
// at the mouse between them). A session longer than a replay may be is cut
// off there, with a line saying so, and claims no result.
void record_event(const pc_event &e, int64_t tick);
// Called at the end of the run with the trailer (the end's tick, the exit
// code, the result line), the best game's score and typed name, and the
// high-score table as it stands: the trailer written and the file closed;
// in replays/ the file takes its name (replay_filename) and the keep rule
// runs, and a game that scored, ended by the player, goes to the world table
// when one is set (platform/host/unsent.h). After a fatal error (exit code 1)
// a line on stderr names the file.
void record_end(const replay_header &trailer, uint32_t score, const std::string &typed,
                const std::vector<replay_entry> &table);
// The file this run's recording was kept in once record_end has closed it
// (its kept name in replays/, or --record's); "" before that or when the run
// was not recorded. The page hands it on to the player and the world table.
const std::string &record_kept();
