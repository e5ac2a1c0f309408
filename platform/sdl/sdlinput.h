#pragma once
#include <SDL.h>

// Host input for the live backend: keys into the BIOS buffer, the pointer
// onto the mouse driver's 640 x 200 space, the window's close as the quit.
void sdlinput_start(SDL_Window *win);
void sdlinput_pump();  // called at contact points; looks at most once a millisecond
void sdlinput_finish();
// From sdlvideo.cpp.
void sdl_screenrect(SDL_Rect *r);
void sdl_redraw();
void sdl_toggle_fullscreen();
