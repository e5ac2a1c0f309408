// The X server's own view of the window, for displays without a window
// manager (bare X, kiosks), where a fullscreen switch changes SDL's record of
// the window's size but nothing changes the window.
#pragma once
#include <SDL.h>

// The window's size as the X server has it; false off X11.
bool sdlx11_size(SDL_Window *win, int *w, int *h);
// Moves and sizes the window on the X server itself (what a window manager
// would have done); false off X11.
bool sdlx11_place(SDL_Window *win, int x, int y, int w, int h);
