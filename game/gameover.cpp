// The game-over sequence: the creature's victory screen with the burning ship,
// the fire, the statistics panel and the choice of what comes next.
#include <cstdio>
#include <cstring>

#include "drivers/clock.h"
#include "drivers/misc.h"
#include "drivers/mouse.h"
#include "drivers/sb.h"
#include "effects/fire.h"
#include "game/front.h"
#include "game/highscore.h"
#include "game/quin.h"
#include "gfx/vga256.h"
#include "platform/pc.h"

static void centred(int16_t y, const char *s) {
  gprintxy((int16_t)((320 - 6 * (int)strlen(s)) / 2), y, s);
}

static void victoryscreen() {
  savescreen("screen.swp");
  fadeoutpalette();
  showfullgd("victory.gd");
  FONTCOLOR = 200;
  FONTBACK = 0;
  centred(78, "The Quintrel has defeated you!");
  centred(86, "Slowly you decend into the fiery pit...");
  centred(94, "Basicly, You is Toast Buddy!");
  SBload(2, "blank.dig");
  SBplay(2, 128);
  fadeinpalette("fire.pd");
  SBload(1, "laugh.dig");
  SBplay(1, 128);
  // The next game reloads the sprite set, so play never sees the burning ship.
  loadgd("fireship.gd", sprframe(shippic, 1));
  putspr(154, 140, sprframe(shippic, 1));
  TICK = 0;
  while (TICK < 300) hlt();
  jingle("scream.dig", 128);
  SBload(2, "music0.dig");
  dofire();
  SBload(2, "blank.dig");
  blankpalette();
  loadscreen("screen.swp");
  loadpalette("standard.pd");
}

void statlines(char *shotsl, char *killsl, char *ratiol, size_t n) {
  uint16_t div = shots ? shots : 1;
  snprintf(shotsl, n, "SHOTS: %04d", (int)shots);
  snprintf(killsl, n, "KILLS: %04d", (int)hits);
  // The original's format ended in a lone '%', which its printf copied out.
  snprintf(ratiol, n, "RATIO: %03d%%", (int)((uint32_t)hits * 100u / div));
}

static void statspanel() {
  char shl[32], kl[32], rl[32];
  statlines(shl, kl, rl, sizeof shl);
  exp3D(100, 50, 120, 100, 28, 20, 24);
  showgd(121, 60, "gameover.gd");
  FONTBACK = 0;
  FONTCOLOR = 16;
  gprintxy(127, 104, shl);
  gprintxy(127, 119, kl);
  FONTCOLOR = 15;
  gprintxy(128, 105, shl);
  gprintxy(128, 120, kl);
  FONTCOLOR = 16;
  gprintxy(127, 134, rl);
  FONTCOLOR = 15;
  gprintxy(128, 135, rl);
  jingle("gameover.dig", 1);
  // blank.dig goes into the slot that is still playing; the rest of the
  // gameover sound plays whatever the buffer then holds (as it always did).
  SBload(1, "blank.dig");
  SBplay(1, 0);
  SBload(2, "music2.dig");
}

void dogameover() {
  MUSICON = 1;
  victoryscreen();
  statspanel();
  int16_t k;
  do {
    k = userinput(1);
    if (k == 'q') exitgame();
    if (k == 'r') {
      restart = 1;
      break;
    }
    dokeys((uint8_t)k);
  } while (!(k == 27 || k == 32 || k < 4));
  if (!restart) dohighscore(1);
}
