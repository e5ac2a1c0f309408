// The nuke: a crackle of sparks round the ship, then every live segment in
// the blast zone explodes in turn and dies. Play stands still meanwhile.
#include <cstring>

#include "game/field.h"
#include "game/quin.h"
#include "game/sprite.h"
#include "gfx/vga256.h"
#include "platform/pc.h"

// Borders are strict: a corner on L, R or sy +- 33 is spared.
static bool inblast(const actor &s) {
  int16_t l = sx - 44 < 10 ? 10 : sx - 44;
  int16_t r = sx + 44 > 309 ? 309 : sx + 44;
  return s.x > l && s.x < r && s.y > sy - 33 && s.y < sy + 33;
}

static void crackle() {
  for (int k = 0; k < 400; k++) {
    int16_t x = rnd(77) - 33 + sx;
    int16_t y = rnd(55) - 22 + sy;
    if (x > 11 && x < 309 && y < 200) putpixel(x, y, rnd(12) + 116);
    putsprcol(sx, sy, sprframe(shippic, k % 3), ID_SHIP);
    delay(1);
  }
}

void donuke() {
  jingle("tele.dig", 1);
  nukes--;
  printnukes();
  memcpy(workscreenraw, VIDEO, PAGESIZE);
  crackle();
  memcpy(VIDEO, workscreenraw, PAGESIZE);
  for (int i = 0; i < SEGMENTS; i++) {
    actor &s = inv[i];
    if (!s.state || !inblast(s)) continue;
    for (int f = 0; f < 4; f++) {
      putsprcol(s.x, s.y, sprframe(exppic, f), ID_SNAKE + i);
      delay(250);
    }
    s.frame = 0;  // armour is no shield against the nuke
    killsnake(i);
  }
  overloads--;
}
