// The SDL window backend: the native build's live backend (sdllive.cpp).
// Real time for the machine's clock, the screen in a window, host input into
// the BIOS keyboard buffer and the mouse driver, the sound on SDL's device.
#pragma once
#include <string>

#include "platform/machine/backend.h"

// The window's table, its rules set (platform/host/live.h), its devices
// not yet open. Called by live_backend and by sdl_start.
const pc_backend &sdl_backend();
// Opens SDL2 (video, input, audio) on the main thread and attaches the live
// backend. Returns false with a message when there is no display. Called by
// live_start.
bool sdl_start(std::string &err);
// Runs the machine (program(argc, argv)) on a thread of its own while the
// main thread shows its screen and collects input. Never returns: the
// process ends when the program ends. Called by live_run.
[[noreturn]] void sdl_run(int (*program)(int, char **), int argc, char **argv);
