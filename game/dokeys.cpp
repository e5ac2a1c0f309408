// The inspection screens of the game-over panel: the boot log, the collision
// page, the point legend, the high-score table and the mushroom map.
#include <cstring>

#include "drivers/mouse.h"
#include "game/highscore.h"
#include "game/quin.h"
#include "gfx/vga256.h"

static void pointlegend() {
  exp3D(110, 50, 100, 100, 28, 20, 24);
  exp3D(115, 55, 90, 90, 20, 28, 16);
  FONTCOLOR = 1;
  FONTBACK = 0;
  putspr(135, 60, sprframe(beepic, 0));
  gprintxy(165, 63, "150 pt");
  putspr(120, 75, sprframe(spiderpic, 1));
  putspr(135, 75, sprframe(spiderpic, 5));
  putspr(150, 75, sprframe(spiderpic, 4));
  gprintxy(165, 78, "100 pt");
  putspr(120, 90, sprframe(snakepic, 0));
  putspr(150, 90, sprframe(snakepic, 2));
  gprintxy(165, 93, " 50 pt");
  putspr(135, 105, sprframe(snakepic, 1));
  gprintxy(165, 108, " 10 pt");
  putspr(120, 120, sprframe(snakepic, 4));
  putspr(135, 120, sprframe(snakepic, 5));
  putspr(150, 120, sprframe(snakepic, 6));
  gprintxy(165, 123, "  5 pt");
}

static void mushgrid() {
  for (int16_t i = 1; i <= 26; i++) {
    FONTBACK = (uint8_t)(i % 2 + 1);
    for (int16_t r = 0; r <= 17; r++) gprintfxy(12 * (i - 1), 6 * r, "%2d", mushmap[i * 20 + r]);
  }
}

// Keys are lower case only; any other key shows nothing.
void dokeys(uint8_t k) {
  if (k != 'd' && k != 'c' && k != 's' && k != 'h' && k != 'm') return;
  memcpy(workscreenraw, VIDEO, 64000);
  switch (k) {
    case 'd':
      loadscreen("debug.swp");
      gprintfxy(0, 193, "Overloads: %ld/%ld\n", (long)overloads, (long)turns);
      break;
    case 'c': memcpy(VIDEO, collscreen, 64000); break;
    case 's': pointlegend(); break;
    case 'h': dohighscore(0); break;
    case 'm': mushgrid(); break;
  }
  // Every screen waits once after drawing; the table has waited for its own
  // key already, so 'h' takes two keys or clicks to give the panel back.
  userinput(0);
  memcpy(VIDEO, workscreenraw, 64000);
  if (k == 's' || k == 'h' || k == 'm') {
    FONTCOLOR = 15;
    FONTBACK = 70;
  }
}
