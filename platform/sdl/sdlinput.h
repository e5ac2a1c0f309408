#pragma once
#include <SDL.h>

// Host input for the live backend: keys into the BIOS buffer, the pointer
// onto the mouse driver's 640 x 200 space, the window's close as the quit.
// The display thread turns SDL events into machine events (sdlinput_event);
// the machine takes them at its contact points (sdlinput_drain).
void sdlinput_start(SDL_Window *win);
void sdlinput_event(const SDL_Event &e);  // display thread
void sdlinput_drain();                     // machine thread
// From sdlvideo.cpp (display thread).
void sdl_screenrect(SDL_Rect *r);
void sdl_redraw();
void sdl_toggle_fullscreen();
// The window minimised or hidden (true) or shown again: the machine's clock
// and sound stop and go on.
void sdl_hidden(bool hidden);
int64_t sdl_now();
