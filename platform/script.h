// Input scripts: one event a line, "TICK VERB ARGS", ticks of 5 ms since start.
#pragma once
#include <string>
#include <vector>

#include "platform/host.h"

// Parses a whole script. On a malformed line returns false with a message
// that names the line.
bool script_parse(const std::string &text, std::vector<pc_event> &out, std::string &err);
bool script_load(const char *file, std::vector<pc_event> &out, std::string &err);
// A key name of the script ("a", "space", "esc", "f1", "left") as character
// and scan code; false for an unknown name.
bool script_keyname(const std::string &name, int &ascii, int &scan);
// The script line that replays an event (the --record log).
std::string script_line(const pc_event &e);
