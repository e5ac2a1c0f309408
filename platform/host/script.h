// Input scripts: one event a line, "TICK VERB ARGS", ticks of 5 ms since start.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "platform/machine/clock.h"
#include "platform/machine/events.h"

// The longest line a script may have (a `text` line types at most this many keys).
constexpr size_t SCRIPT_MAXLINE = 4096;
// Parses a whole script. '#' starts a comment: at the start of a line, or at
// the start of a word after the verb (the key name of `key` excepted). Ticks
// go up to PC_MAXTICKS. On a malformed line returns false with a message
// that names the line.
bool script_parse(const std::string &text, std::vector<pc_event> &out, std::string &err);
bool script_load(const char *file, std::vector<pc_event> &out, std::string &err);
// A key name of the script ("a", "space", "esc", "f1", "left") as character
// and scan code; false for an unknown name.
bool script_keyname(const std::string &name, int &ascii, int &scan);
// The script line that replays an event (the --record log).
std::string script_line(const pc_event &e);

// The host's verbs (platform/scripthost.cpp): `screenshot` (the screenshot
// key), `pad AXIS VALUE` and `padbutton NAME 0|1` (a gamepad). Called by
// script_parse for those verbs and by script_line for their events.
bool script_hostverb(const std::string &verb, const std::string &args, pc_event &e, std::string &why);
std::string script_hostline(const pc_event &e);

// Queues the --script events, if any (headless runs; a live run takes a
// script too: a replay). False with a message for a script that cannot be
// read or has a malformed line. Called by headless_start and by main().
bool script_queue(std::string &err);
