#pragma once
#include <string>

#include "platform/machine/backend.h"

// The window's table, its rules set (platform/host/live.h), its devices
// not yet open.
const pc_backend &sdl_backend();
// Opens SDL2 (video, input, audio) on the main thread and attaches the live
// backend. Returns false with a message when there is no display.
bool sdl_start(std::string &err);
// Runs the machine (program(argc, argv)) on a thread of its own while the
// main thread shows its screen and collects input. Never returns: the
// process ends when the program ends.
[[noreturn]] void sdl_run(int (*program)(int, char **), int argc, char **argv);
