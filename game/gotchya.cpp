// The ship-loss sequence: the explosion, then either the end of the game or
// an interlude (the face gallery, or with "-cirzo" a plain panel), the field
// reset and the ship's re-entry.
#include <cstdio>
#include <cstring>

#include "drivers/clock.h"
#include "drivers/mouse.h"
#include "drivers/sb.h"
#include "effects/happydot.h"
#include "drivers/misc.h"
#include "game/field.h"
#include "game/quin.h"
#include "game/sprite.h"
#include "gfx/vga256.h"
#include "platform/pc.h"

namespace {

void explode() {
  SBplay(8, 2);
  for (int f = 0; f < 4; f++) {
    putsprcol((int16_t)sx, (int16_t)sy, sprframe(exppic, f), ID_SHIP);
    delay(1000);
  }
  clrsprcol((int16_t)sx, (int16_t)sy, sprframe(exppic, 3), ID_SHIP);
}

void gotchyatitle() {
  FONTCOLOR = 16;
  gprintxy(131, 41, "Gotch-Ya!");
  FONTCOLOR = 12;
  gprintxy(130, 40, "Gotch-Ya!");
}

// Shows the plain panel until a key or a click; the key stays unread.
void plainpanel() {
  memcpy(workscreenraw, VIDEO, PAGESIZE);
  FONTCOLOR = 15;
  FONTBACK = 0;
  exp3D(75, 35, 170, 17, 28, 20, 24);
  gotchyatitle();
  for (;;) {
    TICK = 0;
    uint8_t click = getmouse();
    if (kbhit() || click) break;
    pc_inputwait();
    hlt();
  }
  memcpy(VIDEO, workscreenraw, PAGESIZE);
}

// The spiders and the bee start again from fresh places, the snake from the
// top, and the field grows by 15 mushrooms and 3 rocks.
void resetfield() {
  initsnake();
  clrsprcol(inv[SPIDER1].x, inv[SPIDER1].y, sprframe(spiderpic, 0), ID_SPIDER);
  resetspider(SPIDER1);
  clrsprcol(inv[SPIDER2].x, inv[SPIDER2].y, sprframe(spiderpic, 0), ID_SPIDER + 1);
  resetspider(SPIDER2);
  clrsprcol(inv[BEE].x, inv[BEE].y, sprframe(beepic, 0), ID_BEE);
  resetbee(BEE);
  FONTCOLOR = 15;
  FONTBACK = 70;
  levelturn = 0;
  makemush(15, 3);
}

}  // namespace

void dofacesofozric() {
  memcpy(workscreenraw, VIDEO, PAGESIZE);
  FONTCOLOR = 15;
  FONTBACK = 0;
  exp3D(75, 35, 170, 150, 28, 20, 24);
  FONTCOLOR = 16;
  gprintxy(131, 41, "Gotch-Ya!");
  gprintxy(92, 176, "I, Cirzo, laugh at you!");
  FONTCOLOR = 12;
  gprintxy(130, 40, "Gotch-Ya!");
  FONTCOLOR = 2;
  gprintxy(91, 175, "I, Cirzo, laugh at you!");
  box3D(84, 49, 152, 122, 20, 28);
  uint8_t click = 0;
  do {
    TICK = 0;
    // The runtime's random number is the shared generator, seeded at boot.
    int n = 1 + (int)((int32_t)rand15() * 4 / 32768);
    char name[16];
    snprintf(name, sizeof name, "ozr%d4.gd", n);
    showgd(85, 50, name);
    snprintf(name, sizeof name, "ozr%d4.dig", n);
    jingle(name, 1);  // slot 2 first silences whatever plays
    while (TICK < 50 && !kbhit() && !click) {
      click = getmouse();
      if (!click && !kbhit()) pc_inputwait();
      if (!click) hlt();
    }
  } while (!kbhit() && !click);
  memcpy(VIDEO, workscreenraw, PAGESIZE);
}

void gotchya() {
  if (ships == 0) return;  // the last ship is already gone this turn
  ships--;
  gprintfxy(290, 3, "%02d", ships);
  explode();
  if (ships == 0) {
    gameover = 1;
    return;
  }
  MUSICON = 1;  // the interlude would like its music (nothing plays it)
  if (cirzo)
    dofacesofozric();
  else
    plainpanel();
  MUSICON = 0;
  overloads--;  // cancels the overload the turn counts for the time spent here
  resetfield();
  savescreen("screen.swp");
  happydotspr((int16_t)sx, (int16_t)sy, sprframe(shippic, 1), 146);
  loadscreen("screen.swp");
}
