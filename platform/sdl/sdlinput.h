#pragma once
#include <SDL.h>

// Host input for the live backend: keys into the BIOS buffer, the pointer
// onto the mouse driver's 640 x 200 space, the window's close as the quit.
// The display thread turns SDL events into machine events (sdlinput_event);
// the machine takes them at its contact points (sdlinput_drain).

// Called by sdl_start on the main thread once the window is open.
void sdlinput_start(SDL_Window *win);
// Called by the display thread with every SDL event but the hand-over's wake.
void sdlinput_event(const SDL_Event &e);
// The options screen open (true: the pointer let go and shown, to point at
// its rows, and the buttons and the pad held let go for the game) or closed
// (the pointer hidden, captured again by the grab setting).
void sdlinput_pointer(bool free);
// The backend's `pump` and `poll`: the machine's thread takes what came.
void sdlinput_drain();
