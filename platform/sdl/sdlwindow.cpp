// The window (see sdlwindow.h): its opening and closing, the picture's place
// in it, what it shows, its fullscreen switch and its hiding.
#include "platform/sdl/sdlwindow.h"

#include <atomic>

#include "platform/host/settings.h"
#include "platform/machine/options.h"
#include "platform/sdl/sdlaudio.h"
#include "platform/sdl/sdlclock.h"
#include "platform/sdl/sdldraw.h"
#include "platform/sdl/sdlfit.h"
#include "platform/sdl/sdloptions.h"
#include "platform/sdl/sdlpace.h"
#include "platform/sdl/sdlpause.h"
#include "platform/sdl/sdlreplay.h"
#include "platform/sdl/sdlshot.h"
#include "platform/sdl/sdltext.h"
#include "platform/sdl/sdlx11.h"
#include "platform/view/viewscale.h"

static SDL_Window *WIN;
static SDL_Renderer *REN;
static int SHOWNMODE = 3;  // the mode the window shows: 0x13 shown, text hidden
static std::atomic<bool> TEXTON;  // text mode with its screen shown (the credits)

bool sdlwindow_open(std::string &err) {
  WIN = SDL_CreateWindow("Quintrel'95", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, PCOPT.winw,
                         PCOPT.winh,
                         SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                             (PCOPT.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0));
  if (!WIN) {
    err = std::string("cannot open a window (") + SDL_GetError() + "); run with --headless to play without one";
    return false;
  }
  sdlx11_start(WIN);
  SDL_SetWindowMinimumSize(WIN, 320, 240);
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  // No GPU: SDL's software renderer from the start, OpenGL never loaded.
  if (sdldraw_nogpu()) {
    SDL_SetHintWithPriority(SDL_HINT_RENDER_DRIVER, "software", SDL_HINT_DEFAULT);
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
  }
  // Vertical sync: frames are shown without tearing; only this thread waits for it.
  REN = SDL_CreateRenderer(WIN, -1, SDL_RENDERER_PRESENTVSYNC | SDL_RENDERER_TARGETTEXTURE);
  if (!REN) REN = SDL_CreateRenderer(WIN, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
  if (REN) REN = sdldraw_start(WIN, REN);
  if (!REN) {
    err = std::string("cannot draw in a window (") + SDL_GetError() + ")";
    return false;
  }
  return true;
}

SDL_Window *sdl_window() { return WIN; }

void sdlwindow_mode(int mode, bool text) {
  text = text && mode != 0x13;
  if (mode == SHOWNMODE && text == TEXTON) return;
  SHOWNMODE = mode;
  TEXTON = text;
  sdldraw_forget();  // a window shown again holds nothing of the picture
  if (mode == 0x13 || text) SDL_ShowWindow(WIN);
  else SDL_HideWindow(WIN);  // back to text mode: the window goes
}

void sdlwindow_text(const uint8_t *cells, int cursor) { sdltext_frame(REN, cells, cursor); }

bool sdlwindow_showstext() { return TEXTON; }

// The size the player gave the window by resizing it is kept; the size it
// opened at (the file's, the default, or --window's for this run) is not
// written back.
void sdlwindow_keep() {
  if (SDL_GetWindowFlags(WIN) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MINIMIZED)) return;
  int w, h;
  SDL_GetWindowSize(WIN, &w, &h);
  if (w == PCOPT.winw && h == PCOPT.winh) return;
  settings_keep_window(w, h);
}

void sdlwindow_close() {
  SDL_DestroyRenderer(REN);
  SDL_DestroyWindow(WIN);
}

// The real size counts only where SDL's window size is the renderer's (not
// on a high-density display, where it is in other units).
void sdl_screenrect(SDL_Rect *r) {
  int w, h, sw, sh, rw, rh;
  SDL_GetRendererOutputSize(REN, &w, &h);
  SDL_GetWindowSize(WIN, &sw, &sh);
  if (sw == w && sh == h && sdlfit_real(&rw, &rh)) {
    if (rw < w) w = rw;
    if (rh < h) h = rh;
  }
  view_rect v = view_place(w, h, PCOPT.scaling, PCOPT.aspect);
  r->x = v.x, r->y = v.y, r->w = v.w, r->h = v.h;
}

// The picture is drawn whole while something is drawn over it (the options
// screen, a replay's line) and once more after, to leave nothing of it, and
// after the text screen or the window's showing again.
static bool OVERLAID;  // the last draw had something over the picture, or was the text screen

bool sdlwindow_draw(const char *shot) {
  if (SHOWNMODE != 0x13 && !TEXTON) return false;
  SDL_Rect dst;
  sdl_screenrect(&dst);
  bool over = sdloptions_on() || sdlreplay_on();
  if (TEXTON) {
    sdltext_picture(REN, dst);
    sdldraw_forget();
  } else {
    sdldraw_picture(dst, over || OVERLAID || shot);
  }
  OVERLAID = over || TEXTON;
  sdlreplay_overlay(REN, dst);
  sdloptions_overlay(REN, dst);
  if (shot) sdlshot_write(REN, shot);
  sdldraw_present();
  sdlpace_log();
  return true;
}

void sdl_redraw() { sdlwindow_draw(nullptr); }

static bool HIDDEN;  // the window is minimised or hidden

void sdl_hidden(bool hidden) {
  if (hidden && SHOWNMODE != 0x13 && !TEXTON) return;  // the text mode's own hiding of the window
  if (hidden == HIDDEN) return;
  HIDDEN = hidden;
  sdlaudio_pause(hidden);
  sdl_holdclock();
}

void sdl_holdclock() {
  bool held = HIDDEN || sdloptions_on();
  if (held != pause_on()) pause_set(held, sdl_ns());
  sdlaudio_hold(sdloptions_on());
}

bool sdl_showing() { return SHOWNMODE == 0x13; }

void sdl_toggle_fullscreen() {
  static SDL_Rect windowed;  // where the window was before the switch to fullscreen
  bool full = SDL_GetWindowFlags(WIN) & SDL_WINDOW_FULLSCREEN_DESKTOP;
  if (!full) {
    SDL_GetWindowPosition(WIN, &windowed.x, &windowed.y);
    SDL_GetWindowSize(WIN, &windowed.w, &windowed.h);
  }
  SDL_SetWindowFullscreen(WIN, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  if (full && windowed.w > 0) {  // back as it was (a window manager does that itself; bare X does not)
    SDL_SetWindowSize(WIN, windowed.w, windowed.h);
    SDL_SetWindowPosition(WIN, windowed.x, windowed.y);
  }
  sdlfit_soon();
  sdl_redraw();
}
