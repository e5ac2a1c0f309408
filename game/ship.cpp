// The player's ship: follows the mouse, fires, sets off nukes, and is tested
// against the enemies. Run twice per turn.
#include "drivers/adlib.h"
#include "game/field.h"
#include "game/quin.h"
#include "game/sprite.h"
#include "platform/pc.h"

// Mouse driver function 3: buttons, and the pointer in the driver's 640 x 200.
static void readmouse() {
  REGS16 r = {3, 0, 0, 0};
  int86(0x33, &r, &r);
  button = r.bx;
  mx = r.cx / 2 + 9;
  my = r.dx / 4 + 138;
  if (mx > 295) mx = 295;
}

// One test after the other, 3 pixels at a time: the ship keeps to the
// lattice fixed by its start and settles on the first point not below the
// target (it steps back and forth again). Intended.
static void steer(uint16_t &at, uint16_t to) {
  if (at > to) at -= 3;
  if (at < to) at += 3;
}

static void fire() {
  if (shotdelay > 0) {
    shotdelay--;
    return;
  }
  if (button == 1 && !shot[0].active) {
    dodrum(1);
    shotdelay = 15;
    shot[0].active = 1;
    shot[0].x = sx + 1;
    shot[0].y = sy - 4;
    shots++;
  }
}

void doyou() {
  if (gameover) return;
  ox = sx;
  oy = sy;
  readmouse();
  steer(sx, mx);
  steer(sy, my);
  fire();
  if (button > 1 && nukes > 0) donuke();
  if (chksprcol(sx, sy, sprframe(shippic, 1), ID_WALL) >= ID_SNAKE) gotchya();
  if (gameover) return;
  if (ox != sx || oy != sy) clrsprcol(ox, oy, sprframe(shippic, 1), ID_SHIP);
  putsprcol(sx, sy, sprframe(shippic, 1), ID_SHIP);
}
