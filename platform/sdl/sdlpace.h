// When the window shows the machine's frames: the display's rhythm
// (platform/view/pace.h) kept for the display thread, and --frame-log's
// record of each frame shown. All of it on the display thread.
#pragma once
#include <SDL.h>

#include <cstdint>

// The display's refresh rate (none where it says none) sets the rhythm.
// Called by sdl_start and by the display thread when the window moves to
// another display.
void sdlpace_setup(SDL_Window *win);
// A new frame waiting at now (sdl_ns): 0 to show it now, else the moment to
// look again. Called by the monitor with each new frame.
int64_t sdlpace_wait(int64_t now);
// Called by the monitor after a frame shown: its draw began at issued and
// the present returned at done.
void sdlpace_shown(int64_t issued, int64_t done);
// --frame-log: the moment a frame was handed to the display and the sound
// then queued, a line each, for the benchmark. Called by the window at every
// present; nothing without the option.
void sdlpace_log();
