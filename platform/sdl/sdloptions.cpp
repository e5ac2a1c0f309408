/*
 * Runs the options screen over the game's picture. Input enters at sdloptions_event, which moves
 * or changes a row through the optscreen calls; redraw then marks the texture stale, and
 * sdloptions_overlay repaints it at the window's next draw. A change is applied at once, but the
 * settings are saved on closing. Opening and closing both switch the optscreen's own state first,
 * then the pointer, the clock hold and the picture. While the screen is closed, only Alt+O and the
 * text that follows it are taken.
 */
#include "platform/sdl/sdloptions.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/host/optscreen.h"
#include "platform/host/settings.h"
#include "platform/machine/clock.h"
#include "platform/machine/options.h"
#include "platform/sdl/sdlaudio.h"
#include "platform/sdl/sdlclock.h"
#include "platform/sdl/sdlinput.h"
#include "platform/sdl/sdlpad.h"
#include "platform/sdl/sdlreplay.h"
#include "platform/sdl/sdlwindow.h"

static SDL_Texture *TEX;
static bool STALE = true;  // the texture is not the screen as it is
static bool QUIET;         // the text of the key that closed it goes nowhere either

bool sdloptions_on() { return optscreen_on(); }

// The machine's clock in 5 ms ticks, for the lines on stdout.
static long long tick() { return (long long)(sdl_now() / PC_SCRIPTTICK); }

static void redraw() {
  STALE = true;
  sdl_redraw();
}

static void openit() {
  optscreen_open();
  sdlinput_pointer(true);
  sdl_holdclock();
  printf("options open at tick %lld\n", tick());
  fflush(stdout);
  redraw();
}

// Does nothing when the screen is already closed, so several paths may call it. A failed save is
// reported on stderr and the closing goes on.
void sdloptions_close() {
  if (!optscreen_on()) return;
  optscreen_close();
  std::string err;
  std::vector<std::string> changed = optscreen_changed();
  if (!settings_save(changed, err)) fprintf(stderr, "quintrel: %s\n", err.c_str());
  printf("options closed at tick %lld\n", tick());
  fflush(stdout);
  sdlinput_pointer(false);
  sdl_holdclock();
  redraw();
}

// A setting changed: what it does, at once.
static void apply(int i) {
  // A negative index means no setting changed, so there is nothing to apply or redraw.
  if (i < 0) return;
  std::string name = settings_name(i);
  bool full = SDL_GetWindowFlags(sdl_window()) & SDL_WINDOW_FULLSCREEN_DESKTOP;
  // Compared with the window's real state, so it toggles only when the two differ.
  if (name == "fullscreen" && full != PCOPT.fullscreen) sdl_toggle_fullscreen();
  if (name == "volume") sdlaudio_beep(PCOPT.volume);
  if (name == "gamepad") sdlpad_enable();
  redraw();  // the scaling, the aspect, the row's new value
}

static void change(int dir) { apply(optscreen_change(dir)); }

// A point of the window in the picture's 320 x 200 pixels.
static int rowat(int wx, int wy) {
  SDL_Rect r;
  sdl_screenrect(&r);
  int ww, wh, ow, oh;
  SDL_GetWindowSize(sdl_window(), &ww, &wh);
  SDL_GetRendererOutputSize(SDL_GetRenderer(sdl_window()), &ow, &oh);
  // Mouse events count in window units, the picture's rectangle in output pixels: with a window
  // 800 wide and an output of 1600, x 400 becomes 800.
  if (ww > 0 && wh > 0) wx = wx * ow / ww, wy = wy * oh / wh;
  if (r.w <= 0 || r.h <= 0) return -1;
  // Division truncates toward zero, so points just left of or above the picture would land on
  // pixel 0. With r.x 100, r.w 640 and wx 99, -1 * 320 / 640 gives 0, and the subtraction makes it
  // -1.
  return optscreen_at((wx - r.x) * 320 / r.w - (wx < r.x), (wy - r.y) * 200 / r.h - (wy < r.y));
}

static void pick(int row) {
  // Pointer motion within the current row costs no redraw.
  if (row < 0 || row == optscreen_row()) return;
  optscreen_pick(row);
  redraw();
}

static bool key(const SDL_KeyboardEvent &k) {
  switch (k.keysym.sym) {
    case SDLK_ESCAPE: sdloptions_close(); break;
    case SDLK_o:
      // Repeats are ignored, or holding the Alt+O that opened the screen would close it again.
      if (k.keysym.mod & KMOD_ALT && !k.repeat) QUIET = true, sdloptions_close();
      break;
    case SDLK_RETURN:
      if (k.keysym.mod & KMOD_ALT) return false;  // Alt+Enter: fullscreen, as anywhere
      change(1);
      break;
    case SDLK_UP: optscreen_move(-1), redraw(); break;
    case SDLK_DOWN: optscreen_move(1), redraw(); break;
    case SDLK_LEFT: change(-1); break;
    case SDLK_RIGHT:
    case SDLK_SPACE: change(1); break;
  }
  // Keys without a use here are taken too, which keeps them from the game.
  return true;
}

static void padbutton(int b) {
  switch (b) {
    case SDL_CONTROLLER_BUTTON_DPAD_UP: optscreen_move(-1), redraw(); break;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: optscreen_move(1), redraw(); break;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
    case SDL_CONTROLLER_BUTTON_B: change(-1); break;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
    case SDL_CONTROLLER_BUTTON_A: change(1); break;
    case SDL_CONTROLLER_BUTTON_START:
    case SDL_CONTROLLER_BUTTON_BACK: sdloptions_close(); break;
  }
}

bool sdloptions_event(const SDL_Event &e) {
  // Each key press ends the muting, so it covers only the text of the Alt+O before it.
  if (e.type == SDL_KEYDOWN) QUIET = false;
  if (!optscreen_on()) {
    if (e.type == SDL_TEXTINPUT && QUIET) return true;
    bool alto = e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_o && (e.key.keysym.mod & KMOD_ALT) &&
                !(e.key.keysym.mod & (KMOD_CTRL | KMOD_GUI));
    if (!alto) return false;
    // a key of the host's: the game never sees it, in a replay or in text mode either
    if (!e.key.repeat && !sdlreplay_on() && sdl_showing()) openit();
    // Set even when the screen did not open, as the key's text must not reach the game either.
    QUIET = true;
    return true;
  }
  switch (e.type) {
    case SDL_KEYDOWN: return key(e.key);
    case SDL_KEYUP:
    case SDL_TEXTINPUT:
    case SDL_TEXTEDITING:
    case SDL_MOUSEBUTTONUP:
    case SDL_CONTROLLERAXISMOTION:
    case SDL_CONTROLLERBUTTONUP: return true;
    case SDL_MOUSEMOTION: pick(rowat(e.motion.x, e.motion.y)); return true;
    case SDL_MOUSEBUTTONDOWN: {
      int row = rowat(e.button.x, e.button.y);
      if (row < 0) return true;
      pick(row);
      if (e.button.button == SDL_BUTTON_LEFT) change(1);
      else if (e.button.button == SDL_BUTTON_RIGHT) change(-1);
      return true;
    }
    case SDL_MOUSEWHEEL:
      if (e.wheel.y) change(e.wheel.y > 0 ? 1 : -1);
      return true;
    case SDL_CONTROLLERBUTTONDOWN: padbutton(e.cbutton.button); return true;
  }
  return false;  // the window's own events, a pad plugged in or out, the quit
}

void sdloptions_overlay(SDL_Renderer *ren, const SDL_Rect &dst) {
  if (!optscreen_on()) return;
  if (!TEX) {
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");  // the game's pixels, as blocks
    TEX = SDL_CreateTexture(ren, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, 320, 200);
    if (!TEX) return;
    SDL_SetTextureBlendMode(TEX, SDL_BLENDMODE_BLEND);
    STALE = true;
  }
  void *pix;
  int pitch;
  // A failed lock leaves STALE set, so the next draw tries again.
  if (STALE && SDL_LockTexture(TEX, nullptr, &pix, &pitch) == 0) {
    static uint32_t argb[320 * 200];
    optscreen_draw(argb);
    // Copied row by row because the texture's pitch may be wider than 320 pixels of 4 bytes.
    for (int y = 0; y < 200; y++) memcpy((uint8_t *)pix + y * pitch, argb + y * 320, 320 * 4);
    SDL_UnlockTexture(TEX);
    STALE = false;
  }
  SDL_RenderCopy(ren, TEX, nullptr, &dst);
}
