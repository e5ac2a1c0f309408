// Host input from the page: keys, the pointer (absolute, or relative while
// the pointer is locked), buttons. The page's event handlers call in while
// the program waits; the events reach the machine at its next contact point,
// at a 5 ms boundary, as the SDL window's do.
#include <vector>

#include "platform/host/buttons.h"
#include "platform/machine/clock.h"
#include "platform/machine/events.h"
#include "platform/machine/options.h"
#include "platform/view/hostview.h"
#include "platform/view/viewscale.h"
#include "platform/web/webkeys.h"
#include "platform/web/webhost.h"
#include "platform/web/webreplay.h"

static std::vector<pc_event> INBOX;
static int MOUSEX = 320, MOUSEY = 100, BUTTONS;
static double RELX = 320, RELY = 100;

static bool CREDITS;  // the credits' text screen is shown

void webinput_credits(bool on) { CREDITS = on; }

void webinput_post(pc_evkind k, int a, int b) {
  // on the credits the first key or click ends the program
  if (CREDITS && (k == EV_KEY || k == EV_DOWN)) k = EV_QUIT;
  pc_event e;
  e.tick = (web_now() + PC_SCRIPTTICK - 1) / PC_SCRIPTTICK;
  e.kind = k, e.a = a, e.b = b;
  INBOX.push_back(e);
  webhost_input();
}
static void post(pc_evkind k, int a = 0, int b = 0) { webinput_post(k, a, b); }

void webinput_drain() {
  std::vector<pc_event> got;
  got.swap(INBOX);
  for (auto &e : got) pc_post_live(e);
}

static void moved(int x, int y) {
  if (x == MOUSEX && y == MOUSEY) return;
  MOUSEX = x, MOUSEY = y;
  post(EV_MOUSE, x, y);
}

static void postkey(int ascii, int scan) { post(EV_KEY, ascii, scan); }

extern "C" {
// A key that gives no character went down: name is KeyboardEvent.key. True
// when the game takes it (the page then stops the browser's own action).
int web_key(const char *name) {
  if (webreplay_on()) return webreplay_key(name);  // the player's own input reaches no replay
  int ascii, scan;
  if (!host_key(WEB_KEYNAMES, name, &ascii, &scan)) return 0;
  post(EV_KEY, ascii, scan);
  return 1;
}

// A key gave a character (UTF-8): true when the game takes it.
int web_text(const char *utf8) {
  if (webreplay_on()) return webreplay_key(utf8);
  size_t before = INBOX.size();
  host_text(utf8, postkey);
  return INBOX.size() > before;
}

// The pointer at (px, py) of a w x h canvas, in the canvas's pixels.
void web_pointer(int px, int py, int w, int h) {
  if (webreplay_on()) return;
  int x, y;
  view_pointer(view_place(w, h, PCOPT.scaling, PCOPT.aspect), px, py, &x, &y);
  RELX = x, RELY = y;
  moved(x, y);
}

// A locked pointer moved by (dx, dy) canvas pixels, at the pointer's speed
// setting (what it leaves of a motion carried on).
void web_motion(int dx, int dy, int w, int h) {
  if (webreplay_on()) return;
  static double carryx, carryy;
  view_speed(PCOPT.mouse_speed, &dx, &dy, &carryx, &carryy);
  view_relative(view_place(w, h, PCOPT.scaling, PCOPT.aspect), dx, dy, &RELX, &RELY);
  moved((int)RELX, (int)RELY);
}

// Button b of the DOM (0 left, 1 middle, 2 right) went down or up: the
// driver's button by the player's choice of buttons.
void web_button(int b, int down) {
  if (webreplay_on()) return;
  int bit = b == 0 ? buttons_mouse(MOUSE_LEFT) : b == 2 ? buttons_mouse(MOUSE_RIGHT) : b == 1 ? buttons_mouse(MOUSE_MIDDLE) : 0;
  if (!bit || !!down == !!(BUTTONS & bit)) return;
  BUTTONS = down ? BUTTONS | bit : BUTTONS & ~bit;
  post(down ? EV_DOWN : EV_UP, bit);
}

// The layout of a w x h canvas by the scaling and aspect settings: x, y, w, h
// of the picture and the whole multiples across and down it is first scaled
// to, nearest, for the page's drawing.
const int *web_layout(int w, int h) {
  static int out[6];
  view_rect r = view_place(w, h, PCOPT.scaling, PCOPT.aspect);
  out[0] = r.x, out[1] = r.y, out[2] = r.w, out[3] = r.h;
  view_factors(r, PCOPT.scaling, &out[4], &out[5]);
  return out;
}
}
