// What the machine's thread hands the display thread, under one lock: the
// newest screen, the video mode it wants, a window shot it waits for, and
// the end. Each hand-over wakes the display thread: on X11 through the wake
// it polls beside the display's connection (sdlx11.h), elsewhere with an SDL
// event of our own.
#pragma once
#include <SDL.h>

#include <cstdint>
#include <string>

#include "platform/view/rowspan.h"

// Called by sdl_start on the main thread: registers the wake event.
void handover_start();
// True for the wake event (it carries nothing; the display thread gives
// every other event to the input). Called by the display thread's loop.
bool handover_woke(const SDL_Event &e);

// ---- the machine's thread: the backend's entries
// `present`: a copy of the screen at a retrace; one like the last is none.
void sdl_present(const uint8_t *fb, const uint8_t *dac);
// Called by the input as it gives the machine a key press or a mouse button
// (at: the machine time the program gets it).
void handover_keyed(int64_t at);
// Whether a key given to the machine goes to the program by machine time t:
// the wait for t is then not slept (sdl_wait_until).
bool handover_keydue(int64_t t);
// Called by the machine's thread at every wait (sdl_wait_until): once the
// program had the key, on a screen that stood still at the last retrace,
// what it drew is handed over now rather than at the next retrace.
void handover_early();
// While the screen has stood still for two retraces: the machine's time of
// the next retrace, when it may change at the earliest; 0 while it moves or
// outside mode 13h. Called by the machine's thread (sdl_wait_until).
int64_t handover_stilluntil();
// `video_mode`: the mode the window is to show (0x13 shows it, text hides
// it unless the text screen is to be shown).
void sdl_video_mode(int mode);
// `text`: a copy of the text screen; from then on text mode shows it.
void sdl_text(const uint8_t *cells, int cursor);
// `windowshot`: asks the display thread for a shot into file and waits for
// it (2 s at most). Nothing in text mode or once the machine is quitting.
void sdl_windowshot(const char *file);
// Called by sdl_shutdown: the display thread is to close up and end the
// process; a shot waited for waits no more.
void handover_quit();

// ---- the display thread
// What the machine has asked for, as handover_look saw it.
struct handover_ask {
  bool quit = false;  // the machine is done: close up (nothing else set)
  bool gone = false;  // the window or display is gone: nothing to draw on (nothing else set)
  int mode = 3;       // the video mode wanted
  bool fresh = false; // a screen not yet taken
  bool text = false;  // text mode shows the text screen (the credits)
  bool freshtext = false;  // a text screen not yet taken
  std::string shot;   // the window shot's file, empty when none is asked for
};
// Called by the monitor first at every round; takes nothing yet.
handover_ask handover_look();
// Called by the monitor when it shows a fresh screen: what changed in each
// row of fb since the last take is copied in (fb keeps the rest from then)
// and its columns set in spans, all of it after a palette change; the
// palette to dac.
void handover_take(uint8_t *fb, uint8_t *dac, row_span spans[200]);
// The same for a fresh text screen (4000 bytes) and its cursor.
void handover_taketext(uint8_t *cells, int *cursor);
// Called by the monitor once the shot asked for is written: the machine's
// sdl_windowshot returns.
void handover_shotdone();
