// The monitor (see sdlmonitor.h).
#include "platform/sdl/sdlmonitor.h"

#include <SDL.h>

#include <ctime>
#include <string>

#include "platform/sdl/sdlclock.h"
#include "platform/sdl/sdldraw.h"
#include "platform/sdl/sdlfit.h"
#include "platform/sdl/sdlhandover.h"
#include "platform/sdl/sdlinput.h"
#include "platform/sdl/sdlpace.h"
#include "platform/sdl/sdlreplay.h"
#include "platform/sdl/sdlwindow.h"
#include "platform/sdl/sdlx11.h"

static int64_t WAKEAT;  // a frame waits to be shown then (sdl_ns); 0: none

// Takes what the machine handed over: a mode switch, a new screen, a shot.
// A new screen is shown when the rhythm says (WAKEAT when not yet); only the
// frame shown is taken and drawn, the newest there is. False once the
// machine is done.
static bool monitor() {
  static uint8_t fb[64000], dac[768], text[4000];
  static row_span spans[200];
  handover_ask ask = handover_look();
  if (ask.quit) return false;
  if (ask.gone) return true;  // nothing left to draw on
  sdlwindow_mode(ask.mode, ask.text);
  if (ask.freshtext) {  // the text screen (the credits) is shown as it comes
    int cursor;
    handover_taketext(text, &cursor);
    sdlwindow_text(text, cursor);
    sdlwindow_draw(nullptr);
    return true;
  }
  WAKEAT = 0;
  int64_t issued = sdl_ns();
  if (ask.fresh && ask.shot.empty() && (WAKEAT = sdlpace_wait(issued))) return true;
  if (ask.fresh) {
    handover_take(fb, dac, spans);
    sdldraw_frame(fb, dac, spans);
  }
  if ((ask.fresh || !ask.shot.empty()) && sdlwindow_draw(ask.shot.empty() ? nullptr : ask.shot.c_str()))
    sdlpace_shown(issued, sdl_ns());
  if (!ask.shot.empty()) handover_shotdone();
  return true;
}

// Waits for an event, or until a waiting frame or the window's fitting is
// due (to the nanosecond: on X11 the wait is a poll of the display's
// connection and the machine's wakes; elsewhere SDL's, whose last
// millisecond is slept rather than waited for an event). With a gamepad open
// SDL reads it only when asked, as often as SDL's own wait would.
static bool waitevent(SDL_Event *e) {
  if (sdlx11_gone()) {  // nothing to show or read any more: the machine ends the process
    struct timespec ts{0, 10000000};
    nanosleep(&ts, nullptr);
    return false;
  }
  int64_t fitat = sdlfit_due();
  int64_t at = !fitat || (WAKEAT && WAKEAT < fitat) ? WAKEAT : fitat;
  if (sdlx11_waits()) {
    if (SDL_PollEvent(e) == 1) return true;
    int64_t left = at ? at - sdl_ns() : -1;
    if (SDL_WasInit(SDL_INIT_JOYSTICK) && SDL_NumJoysticks() > 0 && (left < 0 || left > 1000000)) left = 1000000;
    if (left != 0 && !(at && left < 0)) sdlx11_wait(left);
    return SDL_PollEvent(e) == 1;
  }
  if (!at) return SDL_WaitEvent(e) == 1;
  int64_t left = at - sdl_ns();
  if (left >= 2000000) return SDL_WaitEventTimeout(e, (int)(left / 1000000) - 1) == 1;
  if (left > 0) {
    struct timespec ts{0, (long)left};
    nanosleep(&ts, nullptr);
  }
  return SDL_PollEvent(e) == 1;
}

// Every event of a round, the one waited for and all that came with it.
static void events(SDL_Event &e) {
  do {
    if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_DISPLAY_CHANGED) sdlpace_setup(sdl_window());
    sdlx11_event(e);
    if (!handover_woke(e)) sdlinput_event(e);
  } while (SDL_PollEvent(&e));
}

void sdlmonitor_run() {
  SDL_Event e;
  for (;;) {
    if (waitevent(&e)) events(e);
    if (!monitor()) break;
    sdlreplay_look();
    sdlfit_look(sdl_window(), sdl_redraw);
  }
}
