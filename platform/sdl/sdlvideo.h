#pragma once
#include <string>

// Opens SDL2 (video, input, audio) and attaches the live backend. Returns
// false with a message when there is no display to open a window on.
bool sdl_start(std::string &err);
