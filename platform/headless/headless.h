#pragma once
#include <string>

// Attaches the headless backend and queues the script's events. Returns false
// with a message for a script that cannot be read or has a malformed line.
bool headless_start(std::string &err);
// Queues the --script events (live runs take a script too: a replay).
bool script_queue(std::string &err);
