// The command line: the platform's own double-dash options, the help and
// the version, and a look at the directories they name.
#pragma once
#include <string>
#include <vector>

#include "platform/machine/options.h"

// Splits argv into the platform's own double-dash options and the program's
// arguments. Returns false with a message in err for a bad option; sets
// help/version when asked. Called once by main(), first of all.
bool pc_parse_options(int argc, char **argv, std::vector<std::string> &progargs, std::string &err,
                      bool &help, bool &version);
extern const char *PC_HELP;
// --headless: main() starts the headless backend rather than the live one.
// The one place the choice is kept; nothing else reads it.
extern bool PC_HEADLESS;
extern const char *PC_VERSION;
// Looks at --data and --save before the program starts: a data directory
// that is none, or a save directory the program cannot write in, is false
// with one line in err naming it and why. A bad --save with a usable data
// directory falls back to that, with a line in note. Called by main().
bool pc_check_dirs(std::string &err, std::string &note);
