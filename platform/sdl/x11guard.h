// The window's X11 connection, watched: the window destroyed from outside
// and the display lost are the player's quit, never an exit from under the
// machine's thread. Elsewhere than on X11 all of it does nothing.
#pragma once
#include <SDL.h>

// Called by sdl_start on the main thread once the window is made.
void x11guard_start(SDL_Window *win);
// Called by the main thread's event loop with every event (it looks at the
// raw X11 ones only).
void x11guard_event(const SDL_Event &e);
// The window or the display is gone: nothing more is drawn. Any thread.
bool x11guard_gone();
// SDL_PushEvent for the machine's thread (it wakes the main thread through
// the display): false, and nothing done, once the window or display is gone.
bool x11guard_push(SDL_Event *e);
// Called by the machine's thread when the program has ended: with the display
// lost, the main thread waits inside Xlib for ever, so this thread ends the
// process. Returns otherwise.
void x11guard_shutdown(int code);
