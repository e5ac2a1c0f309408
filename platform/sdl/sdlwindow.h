// The window: an SDL2 window showing the 320 x 200 screen at 4:3 with sharp
// scaling, shown while the machine is in mode 13h; in text mode it shows the
// text screen the program printed on (the credits) and is hidden otherwise.
// Everything here runs on the main thread (the display thread).
#pragma once
#include <SDL.h>

#include <string>

// Called by sdl_start once SDL's video is up: opens the window (hidden, at
// the settings' size or fullscreen) and its renderer, vsynced where it can.
// False with a message when it cannot.
bool sdlwindow_open(std::string &err);
// The window, once open. Called by the start (input, pacing) and the display
// thread (fitting, the display's rate).
SDL_Window *sdl_window();
// Called by the monitor with the mode the machine wants: the window shows
// for 0x13 and goes for text mode, unless text is set: then it shows the
// text screen (the credits).
void sdlwindow_mode(int mode, bool text);
// Called by the monitor with each text screen handed over.
void sdlwindow_text(const uint8_t *cells, int cursor);
// Whether the window shows the text screen now. Called by the input, for
// which a key or a click there ends the program.
bool sdlwindow_showstext();
// Draws the last frame where it goes and presents it (with the window shot
// into shot first, unless null). False, nothing drawn, while the window is
// not showing the screen. Called by the monitor with each frame shown.
bool sdlwindow_draw(const char *shot);
// Called by sdl_run as the process ends: the window's size (when neither
// fullscreen nor minimised) kept in the settings for the next run.
void sdlwindow_keep();
// Called by sdl_run last, before SDL_Quit: the renderer and the window go.
void sdlwindow_close();

// ---- for the input (sdlinput) and the display thread
// Where the picture goes in the window, by the scaling and aspect settings:
// in what the window really shows, where that is less than what SDL draws
// (a fullscreen switch no window manager carried out). Called by each draw
// and by the input to place the pointer.
void sdl_screenrect(SDL_Rect *r);
// The picture drawn again, as it is (the window exposed or resized, the
// window fitted). Nothing in text mode.
void sdl_redraw();
// Alt+Enter: fullscreen on the desktop's size, or back to the window as it
// was; the window's fitting looks at the outcome.
void sdl_toggle_fullscreen();
// The window minimised or hidden (true) or shown again: the machine's clock
// and sound stop and go on. Text mode's own hiding of the window is none.
void sdl_hidden(bool hidden);
// The machine's clock held while the window is hidden or the options screen
// open, and going again when neither; the sound held with it. Called by both.
void sdl_holdclock();
// Whether the window shows the picture (mode 13h), where the options screen opens.
bool sdl_showing();
