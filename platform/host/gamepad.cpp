#include "platform/host/gamepad.h"

#include <cmath>
#include <cstring>

#include "platform/machine/device.h"
#include "platform/machine/events.h"

static int AXIS[PAD_AXES];
static bool DOWN[PAD_BUTTONS];
static int HELD;            // ticks the pointer has been pushed without a rest
static double FRACX, FRACY;  // the pointer's motion below a whole unit, carried on
static int PADBUTTONS;       // the mouse buttons the pad holds down

static const double DEADZONE = 0.15;   // of full deflection, against a worn stick's drift
static const double TRIGGER = 0.5;     // a trigger pressed past half is a button
static const double TOPSPEED = 3.2;    // screen pixels a tick: 320 in 0.6 s with the ramp
static const int RAMPTICKS = 40;       // 0.2 s
static const int REPEATTICKS = 30;     // a d-pad press: one pixel, then after 150 ms it runs

double pad_speed(double m, int held) {
  double ramp = (held + 1.0) / RAMPTICKS;
  return TOPSPEED * m * m * (ramp < 1 ? ramp : 1);
}

// The mouse buttons from A, B and the triggers, set in the driver when they change.
static void padbuttons() {
  int b = (DOWN[PAD_A] || AXIS[PAD_RIGHTTRIGGER] > TRIGGER * 32767 ? 1 : 0) |
          (DOWN[PAD_B] || AXIS[PAD_LEFTTRIGGER] > TRIGGER * 32767 ? 2 : 0);
  if (b == PADBUTTONS) return;
  int x, y, now;
  mouse_state(&x, &y, &now);
  now = (now & ~(PADBUTTONS & ~b)) | (b & ~PADBUTTONS);
  PADBUTTONS = b;
  pc_mouse_set(x, y, now);
}

void pad_axis(int axis, int value) {
  if (axis < 0 || axis >= PAD_AXES) return;
  AXIS[axis] = value < -32767 ? -32767 : value > 32767 ? 32767 : value;
  if (axis == PAD_LEFTTRIGGER || axis == PAD_RIGHTTRIGGER) padbuttons();
}

void pad_button(int button, bool down) {
  if (button < 0 || button >= PAD_BUTTONS || DOWN[button] == down) return;
  DOWN[button] = down;
  if (button == PAD_A || button == PAD_B) padbuttons();
  if (down && button == PAD_START) pc_key(' ', 57);
  if (down && button == PAD_BACK) pc_key(27, 1);
  if (down && button >= PAD_DPLEFT) HELD = 0;  // a fresh press: its single pixel first
}

// One 5 ms step of the pointer.
static void padstep() {
  int dx = DOWN[PAD_DPRIGHT] - DOWN[PAD_DPLEFT], dy = DOWN[PAD_DPDOWN] - DOWN[PAD_DPUP];
  double vx, vy;
  if (dx || dy) {
    // the d-pad: one pixel at the press, then (held on) the stick's full speed
    double v = HELD == 0 ? 1 : HELD < REPEATTICKS ? 0 : pad_speed(1, HELD - REPEATTICKS);
    vx = dx * v, vy = dy * v;
  } else {
    double sx = AXIS[PAD_LEFTX] / 32767.0, sy = AXIS[PAD_LEFTY] / 32767.0;
    double m = std::sqrt(sx * sx + sy * sy);
    if (m <= DEADZONE) {
      HELD = 0;
      FRACX = FRACY = 0;
      return;
    }
    double mm = m > 1 ? 1 : (m - DEADZONE) / (1 - DEADZONE);
    double v = pad_speed(mm, HELD);
    vx = sx / m * v, vy = sy / m * v;
  }
  HELD++;
  // the driver's x counts half pixels in the 320-wide mode
  FRACX += vx * 2, FRACY += vy;
  int mx = (int)FRACX, my = (int)FRACY;
  FRACX -= mx, FRACY -= my;
  if (!mx && !my) return;
  int x, y, b;
  mouse_state(&x, &y, &b);
  pc_mouse_set(x + mx, y + my, b);
}

static int64_t STEPPED;  // the last 5 ms boundary stepped

static void padclock(int64_t from, int64_t to) {
  int64_t first = from / PC_SCRIPTTICK + 1, last = to / PC_SCRIPTTICK;
  if (first <= STEPPED) first = STEPPED + 1;
  for (int64_t k = first; k <= last; k++) padstep();
  if (last > STEPPED) STEPPED = last;
}

static int64_t padnext(int64_t) { return INT64_MAX; }

void pad_install() {
  memset(AXIS, 0, sizeof AXIS);
  memset(DOWN, 0, sizeof DOWN);
  HELD = 0;
  FRACX = FRACY = 0;
  PADBUTTONS = 0;
  STEPPED = 0;
  pc_add_clockuser({padclock, padnext});
}
