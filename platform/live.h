// The live backend of this build (the SDL window natively, the page in a
// browser; none in the Node runner), as main() starts it.
#pragma once
#include <string>

// Called by main() once the options are read, for a run without --headless:
// attaches the live backend. False with a message when it cannot (no
// display; a build that runs headless only).
bool live_start(std::string &err);
// Called by main() next: runs program(argc, argv) to its end and ends the
// process with its exit code. Never returns.
[[noreturn]] void live_run(int (*program)(int, char **), int argc, char **argv);
