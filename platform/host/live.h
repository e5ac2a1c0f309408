// The live backend of this build (the SDL window natively, the page in a
// browser; none in the Node runner), as main() starts it.
#pragma once
#include <string>

#include "platform/machine/backend.h"

// Its table: what main() looks at before the machine starts (the player's
// save and config folders) and what live_start attaches once its window and
// sound are open.
const pc_backend &live_backend();
// Called by main() once the options are read, for a run without --headless:
// attaches the live backend. False with a message when it cannot (no
// display; a build that runs headless only).
bool live_start(std::string &err);
// Called by main() next: runs program(argc, argv) to its end and ends the
// process with its exit code. Never returns.
[[noreturn]] void live_run(int (*program)(int, char **), int argc, char **argv);
// The rules every live backend of a desktop or a browser follows, set in its
// table: the system's time of day and local calendar, its environment after
// --env, the per-user save and config folders. Called by each live backend
// as it makes its table.
void live_rules(pc_backend &b);
