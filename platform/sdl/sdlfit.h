// Fitting the window where no window manager does it. Without one nobody
// carries out a fullscreen switch: SDL takes the new size as done while the
// window keeps the old one. The real size (platform/sdl/sdlx11.h) is looked
// at after every switch and every half second; when it still differs from
// SDL's after 300 ms (time enough for a window manager), the window is moved
// and sized as a window manager would have, and the picture drawn again.
// All of it on the display thread.
#pragma once
#include <SDL.h>

#include <cstdint>

// Called by the fullscreen switch: the real size is looked at next round.
void sdlfit_soon();
// When the real size is next looked at (sdl_ns); 0 before the first look.
// Called by the display thread's wait for events.
int64_t sdlfit_due();
// Called by the display thread after each round of events and frames: when
// due, looks at the real size and fits the window; redraw draws the picture
// again (when the real size changed, and after a fit).
void sdlfit_look(SDL_Window *win, void (*redraw)());
// The window's size on the X server when last looked at; false when not
// known (off X11, or not looked at yet). Called by the window's placing of
// the picture (sdl_screenrect).
bool sdlfit_real(int *w, int *h);
