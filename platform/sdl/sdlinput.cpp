#include "platform/sdl/sdlinput.h"

#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "platform/host.h"
#include "platform/script.h"

static SDL_Window *WIN;
static std::mutex INBOX_LOCK;
static std::vector<pc_event> INBOX;  // events on their way to the machine
static int MOUSEX = 320, MOUSEY = 100, BUTTONS;
static double RELX = 320, RELY = 100;

void sdlinput_start(SDL_Window *win) {
  WIN = win;
  SDL_StartTextInput();
  if (PCOPT.grab) SDL_SetRelativeMouseMode(SDL_TRUE);
  else SDL_ShowCursor(SDL_DISABLE);  // the game never shows a pointer
}


// Input reaches the program at the next 5 ms boundary; logged with it, it replays.
static void post(pc_evkind k, int a = 0, int b = 0) {
  pc_event e;
  e.tick = (sdl_now() + PC_SCRIPTTICK - 1) / PC_SCRIPTTICK;
  e.kind = k, e.a = a, e.b = b;
  std::lock_guard<std::mutex> g(INBOX_LOCK);
  INBOX.push_back(e);
}

void sdlinput_drain() {
  std::vector<pc_event> got;
  {
    std::lock_guard<std::mutex> g(INBOX_LOCK);
    got.swap(INBOX);
  }
  for (auto &e : got) {
    // an event the machine takes late goes in at its next boundary
    int64_t next = (pc_now() + PC_SCRIPTTICK - 1) / PC_SCRIPTTICK;
    if (e.tick < next) e.tick = next;
    pc_post(e);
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
  int x = (wx - r.x) * 640 / (r.w ? r.w : 1), y = (wy - r.y) * 200 / (r.h ? r.h : 1);
  x = x < 0 ? 0 : x > 639 ? 639 : x;
  y = y < 0 ? 0 : y > 199 ? 199 : y;
  if (x != MOUSEX || y != MOUSEY) {
    MOUSEX = x, MOUSEY = y;
    post(EV_MOUSE, x, y);
  }
}

static void relative(int dx, int dy) {
  SDL_Rect r;
  sdl_screenrect(&r);
  // a sweep across the window's picture sweeps the whole field
  RELX += dx * 640.0 / (r.w ? r.w : 640);
  RELY += dy * 200.0 / (r.h ? r.h : 200);
  RELX = RELX < 0 ? 0 : RELX > 639 ? 639 : RELX;
  RELY = RELY < 0 ? 0 : RELY > 199 ? 199 : RELY;
  if ((int)RELX != MOUSEX || (int)RELY != MOUSEY) {
    MOUSEX = (int)RELX, MOUSEY = (int)RELY;
    post(EV_MOUSE, MOUSEX, MOUSEY);
  }
}

static int buttonbit(int b) {
  return b == SDL_BUTTON_LEFT ? 1 : b == SDL_BUTTON_RIGHT ? 2 : b == SDL_BUTTON_MIDDLE ? 4 : 0;
}

// Keys that give no text: control characters and the extended keys (0, scan).
static void keydown(const SDL_KeyboardEvent &k) {
  SDL_Keycode s = k.keysym.sym;
  if (s == SDLK_RETURN && (k.keysym.mod & KMOD_ALT)) {
    if (!k.repeat) sdl_toggle_fullscreen();
    return;
  }
  struct { SDL_Keycode sym; int ascii, scan; } keys[] = {
      {SDLK_ESCAPE, 27, 1}, {SDLK_RETURN, 13, 28}, {SDLK_KP_ENTER, 13, 28}, {SDLK_BACKSPACE, 8, 14},
      {SDLK_TAB, 9, 15},    {SDLK_UP, 0, 0x48},    {SDLK_DOWN, 0, 0x50},    {SDLK_LEFT, 0, 0x4B},
      {SDLK_RIGHT, 0, 0x4D}, {SDLK_HOME, 0, 0x47}, {SDLK_END, 0, 0x4F},     {SDLK_PAGEUP, 0, 0x49},
      {SDLK_PAGEDOWN, 0, 0x51}, {SDLK_INSERT, 0, 0x52}, {SDLK_DELETE, 0, 0x53}, {SDLK_F11, 0, 0x85},
      {SDLK_F12, 0, 0x86}};
  for (auto &e : keys)
    if (e.sym == s) {
      post(EV_KEY, e.ascii, e.scan);
      return;
    }
  if (s >= SDLK_F1 && s <= SDLK_F10) post(EV_KEY, 0, 0x3B + (s - SDLK_F1));
}

static void text(const char *t) {
  for (; *t; t++) {
    unsigned char c = (unsigned char)*t;
    if (c < 0x80) {
      int ascii, scan;
      std::string n(1, (char)c);
      if (c == ' ') n = "space";
      if (script_keyname(n, ascii, scan)) post(EV_KEY, ascii, scan);
    }
  }
}

void sdlinput_event(const SDL_Event &e) {
  switch (e.type) {
    case SDL_QUIT: post(EV_QUIT); break;
    case SDL_KEYDOWN: keydown(e.key); break;
    case SDL_TEXTINPUT: text(e.text.text); break;
    case SDL_MOUSEMOTION:
      if (PCOPT.grab) relative(e.motion.xrel, e.motion.yrel);
      else pointer(e.motion.x, e.motion.y);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      int bit = buttonbit(e.button.button);
      if (!bit) break;
      bool down = e.type == SDL_MOUSEBUTTONDOWN;
      if (down == !!(BUTTONS & bit)) break;
      BUTTONS = down ? BUTTONS | bit : BUTTONS & ~bit;
      post(down ? EV_DOWN : EV_UP, bit);
      break;
    }
    case SDL_WINDOWEVENT:
      if (e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
        sdl_redraw();
      break;
  }
}
