// The window on the X server: every call of the SDL backend into Xlib. Three
// jobs. Waking: the display thread waits on the display's connection and on
// the machine's wakes together, so a wake never goes round the server.
// Fitting: where no window manager runs (bare X, kiosks) a fullscreen switch
// changes SDL's record of the window's size but nothing changes the window,
// so the window is looked at and placed on the X server itself.
// Guarding: the window destroyed from outside and the display lost are the
// player's quit, never an exit from under the machine's thread.
//
// Built with X11 (sdl.cmake defines QUIN_X11 when it finds Xlib) and run on
// SDL's X11 driver, all of it works; otherwise every call here does nothing
// and says so (false), and the window runs on whatever SDL offers.
#pragma once
#include <SDL.h>

#include <cstdint>

// ---- fitting (the display thread)
// The window's size as the X server has it; false off X11. Called by the
// window's fitting (sdlfit_look) every half second and after a switch.
bool sdlx11_size(SDL_Window *win, int *w, int *h);
// Moves and sizes the window on the X server itself (what a window manager
// would have done); false off X11. Called by sdlfit_look when a switch was
// not carried out.
bool sdlx11_place(SDL_Window *win, int x, int y, int w, int h);

// ---- guarding
// Called by sdlwindow_open on the main thread once the window is made: our
// error handlers in place of Xlib's.
void sdlx11_start(SDL_Window *win);
// Called by the display thread's event loop with every event (it looks at
// the raw X11 ones only).
void sdlx11_event(const SDL_Event &e);
// The window or the display is gone: nothing more is drawn. Any thread.
bool sdlx11_gone();
// SDL_PushEvent for the machine's thread (it wakes the main thread through
// the display): false, and nothing done, once the window or display is gone.
// Called by the hand-over at every wake.
bool sdlx11_push(SDL_Event *e);
// The wake without the X server: false when the display thread does not wait
// through sdlx11_wait (off X11), and the wake is then to be pushed as an
// event. Called by the hand-over at every wake (the machine's thread).
bool sdlx11_wake();
// Whether the display thread waits through sdlx11_wait.
bool sdlx11_waits();
// Called by the display thread once SDL's queue is empty: waits until the
// X server has an event for it, a wake came, or ns passed (ns < 0: no limit).
// False, at once, off X11 or once the window is gone.
bool sdlx11_wait(int64_t ns);
// Called by the main thread at the end, with the call that destroys the
// window and its renderer: no error of a request still on the way after
// that ends the process (see sdlx11.cpp), and no wake is sent any more.
void sdlx11_close(void (*closewindow)());
// Called by the machine's thread when the program has ended (sdl_shutdown):
// with the display lost, the main thread waits inside Xlib for ever, so this
// thread ends the process with code. Returns otherwise.
void sdlx11_shutdown(int code);
