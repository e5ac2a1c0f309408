// The mouse driver behind INT 33h: functions 0 (reset), 1 and 2 (pointer
// shown or hidden) and 3 (position and buttons). In the 320 x 200 mode it
// reports x from 0 to 639 and y from 0 to 199.
#include "platform/machine/machine.h"
#include "platform/pc.h"

static bool PRESENT = true;
static int MXPOS, MYPOS, MBUTTONS, SHOWN;

void mouse_reset() {
  MXPOS = 320;
  MYPOS = 100;
  MBUTTONS = 0;
  SHOWN = -1;
}
// Power-on: a driver is installed unless --nomouse says otherwise.
void mouse_poweron() {
  PRESENT = true;
  mouse_reset();
}
bool mouse_present() { return PRESENT && !PCOPT.nomouse; }
void pc_mouse_present(bool yes) {
  PRESENT = yes;
  bios_set_mouse_vector();
}

void pc_mouse_set(int x, int y, int buttons) {
  MXPOS = x < 0 ? 0 : x > 639 ? 639 : x;
  MYPOS = y < 0 ? 0 : y > 199 ? 199 : y;
  MBUTTONS = buttons & 7;
}
void mouse_state(int *x, int *y, int *b) { *x = MXPOS, *y = MYPOS, *b = MBUTTONS; }

void mouse_int33(REGS16 *r) {
  switch (r->ax) {
    case 0:
      mouse_reset();
      r->ax = 0xFFFF;
      r->bx = 3;
      break;
    case 1: SHOWN++; break;
    case 2: SHOWN--; break;
    case 3:
      r->bx = (uint16_t)MBUTTONS;
      r->cx = (uint16_t)MXPOS;
      r->dx = (uint16_t)MYPOS;
      events_polled();
      break;
  }
}
