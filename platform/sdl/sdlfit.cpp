// Fitting the window where no window manager does it (see sdlfit.h).
#include "platform/sdl/sdlfit.h"

#include "platform/sdl/sdlclock.h"
#include "platform/sdl/sdlx11.h"

static int64_t FITAT;     // the window's real size is looked at then (ns); 0: at the first round
static int64_t ASKEW;     // since when the real size differs from SDL's (ns); 0: it does not
static int REALW, REALH;  // the window's size on the X server when last looked at; 0: unknown

void sdlfit_soon() { FITAT = sdl_ns(); }

int64_t sdlfit_due() { return FITAT; }

bool sdlfit_real(int *w, int *h) {
  if (REALW <= 0 || REALH <= 0) return false;
  *w = REALW, *h = REALH;
  return true;
}

void sdlfit_look(SDL_Window *win, void (*redraw)()) {
  int64_t now = sdl_ns();
  if (now < FITAT) return;
  FITAT = now + 500000000;
  int xw, xh, w, h;
  if (!sdlx11_size(win, &xw, &xh)) return;
  SDL_GetWindowSize(win, &w, &h);
  if (xw != REALW || xh != REALH) {  // changed, with or without an event: the picture anew
    REALW = xw, REALH = xh;
    redraw();
  }
  if (xw == w && xh == h) {
    ASKEW = 0;
    return;
  }
  if (!ASKEW) ASKEW = now;
  if (now - ASKEW < 300000000) {
    FITAT = ASKEW + 300000000;
    return;
  }
  SDL_Rect at;
  if (SDL_GetWindowFlags(win) & SDL_WINDOW_FULLSCREEN) {
    int d = SDL_GetWindowDisplayIndex(win);
    if (SDL_GetDisplayBounds(d < 0 ? 0 : d, &at) != 0) return;
  } else {
    SDL_GetWindowPosition(win, &at.x, &at.y);
  }
  sdlx11_place(win, at.x, at.y, w, h);
  ASKEW = 0;
  FITAT = now + 100000000;  // and look again soon
  redraw();
}
