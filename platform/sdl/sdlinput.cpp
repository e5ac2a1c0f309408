// Host input for the live backend (see sdlinput.h).
#include "platform/sdl/sdlinput.h"

#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "platform/host/buttons.h"
#include "platform/machine/clock.h"
#include "platform/machine/events.h"
#include "platform/machine/options.h"
#include "platform/view/hostview.h"
#include "platform/sdl/sdlclock.h"
#include "platform/sdl/sdlhandover.h"
#include "platform/sdl/sdlkeys.h"
#include "platform/sdl/sdloptions.h"
#include "platform/sdl/sdlpad.h"
#include "platform/sdl/sdlreplay.h"
#include "platform/sdl/sdlwindow.h"

static SDL_Window *WIN;
static std::mutex INBOX_LOCK;
static std::vector<pc_event> INBOX;  // events on their way to the machine
static int MOUSEX = 320, MOUSEY = 100, BUTTONS;
static double RELX = 320, RELY = 100;

static bool GRABBED;  // the pointer is captured now (--grab, and not let go at a focus loss)
static int SWALLOW;   // the button whose click took the pointer back: its release goes nowhere too

static void post(pc_evkind k, int a = 0, int b = 0);
static void padpost(pc_evkind k, int a, int b) { post(k, a, b); }

void sdlinput_start(SDL_Window *win) {
  WIN = win;
  SDL_StartTextInput();
  if (PCOPT.grab && !sdlreplay_on()) GRABBED = SDL_SetRelativeMouseMode(SDL_TRUE) == 0;
  else SDL_ShowCursor(SDL_DISABLE);  // the game never shows a pointer
  sdlpad_start(padpost);
}


// Input reaches the program at the next 5 ms boundary; logged with it, it replays.
static void post(pc_evkind k, int a, int b) {
  pc_event e;
  e.tick = (sdl_now() + PC_SCRIPTTICK - 1) / PC_SCRIPTTICK;
  e.kind = k, e.a = a, e.b = b;
  {
    std::lock_guard<std::mutex> g(INBOX_LOCK);
    INBOX.push_back(e);
  }
  sdl_nudge(k == EV_KEY || k == EV_DOWN || k == EV_UP);
}

void sdlinput_drain() {
  std::vector<pc_event> got;
  {
    std::lock_guard<std::mutex> g(INBOX_LOCK);
    got.swap(INBOX);
  }
  for (auto &e : got) {
    int64_t at = pc_post_live(e);
    if (e.kind == EV_KEY || e.kind == EV_DOWN || e.kind == EV_UP) handover_keyed(at * PC_SCRIPTTICK);
  }
}

static void pointer(int wx, int wy) {
  SDL_Rect r;
  sdl_screenrect(&r);
  // window pixels are not renderer pixels on high-density displays
  int ww, wh, ow, oh;
  SDL_GetWindowSize(WIN, &ww, &wh);
  SDL_GetRendererOutputSize(SDL_GetRenderer(WIN), &ow, &oh);
  if (ww > 0 && wh > 0) wx = wx * ow / ww, wy = wy * oh / wh;
  int x, y;
  view_pointer(view_rect{r.x, r.y, r.w, r.h}, wx, wy, &x, &y);
  if (x != MOUSEX || y != MOUSEY) {
    MOUSEX = x, MOUSEY = y;
    post(EV_MOUSE, x, y);
  }
}

static double SPEEDX, SPEEDY;  // what the mouse_speed setting left of a motion, carried on

static void relative(int dx, int dy) {
  SDL_Rect r;
  sdl_screenrect(&r);
  view_speed(PCOPT.mouse_speed, &dx, &dy, &SPEEDX, &SPEEDY);
  view_relative(view_rect{r.x, r.y, r.w, r.h}, dx, dy, &RELX, &RELY);
  if ((int)RELX != MOUSEX || (int)RELY != MOUSEY) {
    MOUSEX = (int)RELX, MOUSEY = (int)RELY;
    post(EV_MOUSE, MOUSEX, MOUSEY);
  }
}

// The driver's bit for a button, by the player's choice of buttons.
static int buttonbit(int b) {
  return b == SDL_BUTTON_LEFT     ? buttons_mouse(MOUSE_LEFT)
         : b == SDL_BUTTON_RIGHT  ? buttons_mouse(MOUSE_RIGHT)
         : b == SDL_BUTTON_MIDDLE ? buttons_mouse(MOUSE_MIDDLE)
                                  : 0;
}

// Keys that give no text: control characters and the extended keys (0, scan).
static void keydown(const SDL_KeyboardEvent &k) {
  SDL_Keycode s = k.keysym.sym;
  if (s == SDLK_RETURN && (k.keysym.mod & KMOD_ALT)) {
    if (!k.repeat) sdl_toggle_fullscreen();
    return;
  }
  if (s == SDLK_PRINTSCREEN) {  // the host's key: the game never sees it
    if (!k.repeat) post(EV_SNAP);
    return;
  }
  int ascii, scan;
  if (host_key(SDL_KEYNAMES, SDL_GetKeyName(s), &ascii, &scan)) post(EV_KEY, ascii, scan);
}

static void postkey(int ascii, int scan) { post(EV_KEY, ascii, scan); }

// Window events of the host's own: hidden or minimised, the machine stops
// (sdl_hidden); the focus lost, a captured pointer is let go.
static void windowevent(const SDL_WindowEvent &w) {
  switch (w.event) {
    case SDL_WINDOWEVENT_EXPOSED:
    case SDL_WINDOWEVENT_SIZE_CHANGED: sdl_redraw(); break;
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_HIDDEN: sdl_hidden(true); break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
    case SDL_WINDOWEVENT_SHOWN: sdl_hidden(false); break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      if (GRABBED) SDL_SetRelativeMouseMode(SDL_FALSE);
      GRABBED = false;
      break;
  }
}

// A click in the window while a captured pointer is let go takes it back,
// and reaches the game no more than its release does.
static bool regrab(const SDL_MouseButtonEvent &b, bool down) {
  if (down && PCOPT.grab && !GRABBED) {
    GRABBED = SDL_SetRelativeMouseMode(SDL_TRUE) == 0;
    SWALLOW = b.button;
    return true;
  }
  if (!down && SWALLOW == b.button) return SWALLOW = 0, true;
  return false;
}

void sdlinput_pointer(bool free) {
  if (sdlreplay_on()) return;
  if (free) {
    // what is held now is let go for the game: its release would be the screen's
    for (int bit = 1; bit <= 4; bit <<= 1)
      if (BUTTONS & bit) post(EV_UP, bit);
    BUTTONS = 0;
    sdlpad_letgo();
    if (GRABBED) SDL_SetRelativeMouseMode(SDL_FALSE);
    GRABBED = false;
    SDL_ShowCursor(SDL_ENABLE);
    return;
  }
  SDL_ShowCursor(SDL_DISABLE);
  if (PCOPT.grab) GRABBED = SDL_SetRelativeMouseMode(SDL_TRUE) == 0;
}

void sdlinput_event(const SDL_Event &e) {
  if (sdloptions_event(e)) return;  // the options screen takes the player's input while open
  if (sdlreplay_event(e)) return;   // a replay takes the player's input for its own keys
  if (sdlpad_event(e)) return;
  // on the credits' text screen the first key or click ends the program
  if (sdlwindow_showstext() && (e.type == SDL_KEYDOWN || e.type == SDL_MOUSEBUTTONDOWN)) {
    post(EV_QUIT);
    return;
  }
  switch (e.type) {
    case SDL_QUIT:
      sdloptions_close();  // nor could one held by the options screen
      sdl_hidden(false);   // a hidden machine could not take the quit
      post(EV_QUIT);
      break;
    case SDL_KEYDOWN: keydown(e.key); break;
    case SDL_TEXTINPUT: host_text(e.text.text, postkey); break;
    case SDL_MOUSEMOTION:
      if (GRABBED) relative(e.motion.xrel, e.motion.yrel);
      else if (!PCOPT.grab) pointer(e.motion.x, e.motion.y);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      int bit = buttonbit(e.button.button);
      bool down = e.type == SDL_MOUSEBUTTONDOWN;
      if (!bit || regrab(e.button, down)) break;
      if (down == !!(BUTTONS & bit)) break;
      BUTTONS = down ? BUTTONS | bit : BUTTONS & ~bit;
      post(down ? EV_DOWN : EV_UP, bit);
      break;
    }
    case SDL_WINDOWEVENT: windowevent(e.window); break;
  }
}
