// Gamepads in the page: the Gamepad API's pads in the standard layout, polled
// by the page at each animation frame, go to the machine as EV_PAD /
// EV_PADBUTTON events through the pad's one table (platform/host/padmap.cpp),
// as the SDL window's pads do; the last pad touched counts, and another
// taking over, or this one gone, leaves nothing held.
#include "platform/host/gamepad.h"
#include "platform/machine/options.h"
#include "platform/web/webhost.h"

static const int PADS = 4;  // the Gamepad API's slots looked at
static int AXV[PADS][PAD_AXES], BTN[PADS][PAD_BUTTONS];
static int ACTIVE = -1;

static void release() {
  for (int a = 0; a < PAD_AXES; a++) webinput_post(EV_PAD, a, 0);
  for (int b = 0; b < PAD_BUTTONS; b++) webinput_post(EV_PADBUTTON, b, 0);
}

extern "C" {
// Pad slot pad's axis i (axis 1, -1..1) or button i (axis 0, its value 0..1)
// as it is now: an input the game uses that changed goes to the machine.
void web_pad(int pad, int axis, int i, double value) {
  pc_evkind kind;
  int which, v;
  if (!PCOPT.gamepad || pad < 0 || pad >= PADS || !pad_fromstandard(axis != 0, i, value, &kind, &which, &v)) return;
  int &was = kind == EV_PAD ? AXV[pad][which] : BTN[pad][which];
  if (was == v) return;
  was = v;
  if (ACTIVE != pad && ACTIVE >= 0) release();
  ACTIVE = pad;
  webinput_post(kind, which, v);
}

// Pad slot pad is empty now (the pad unplugged).
void web_padgone(int pad) {
  if (pad < 0 || pad >= PADS) return;
  for (int &a : AXV[pad]) a = 0;
  for (int &b : BTN[pad]) b = 0;
  if (ACTIVE == pad) {
    release();
    ACTIVE = -1;
  }
}
}
