// The bee: waits out of sight, then drops through the field drifting towards
// the ship, eating its way through whatever holds it back.
#include "game/field.h"
#include "game/quin.h"
#include "game/sprite.h"

void resetbee(uint8_t i) {
  actor &b = inv[i];
  b.x = rnd(287) + 11;
  b.y = 13;
  b.state = rnd(30) + 30;
  b.stuck = 0;
}

void dobee(uint8_t i) {
  actor &b = inv[i];
  if (b.state > 0) {
    b.state--;
    return;
  }
  ox = b.x;
  oy = b.y;
  if (b.x < sx)
    b.x += b.dx;
  else
    b.x -= b.dx;
  b.y += b.dy;
  // Never drawn below 189. The step goes on from the new place; if that is
  // held back, the bee waits at the bottom instead and resets again when it
  // next flies.
  if (b.y > 189) resetbee(i);
  if (++b.anim > 8) b.anim = 0;
  uint8_t *look = sprframe(beepic, b.anim / 4);
  uint8_t h = chksprcol(b.x, b.y, look, ID_BEE);
  if (h == ID_SHIP) {
    gotchya();
  } else if (h >= ID_WALL && h < ID_SNAKE) {
    if (b.stuck < 3) {  // held back three times, then it forces its way on
      b.x = ox;
      b.y = oy;
      b.stuck++;
    } else {
      b.stuck = 0;
      if (b.state == 0) putsprcol(b.x, b.y, look, ID_BEE);
    }
  }
  clrsprcol(ox, oy, sprframe(beepic, 0), ID_BEE);
  if (b.state == 0) ovlsprcol(b.x, b.y, look, ID_BEE);
}
