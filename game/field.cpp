// The play-field screen: background, back page, status bar and side walls.
#include <cstring>

#include "game/field.h"
#include "game/quin.h"
#include "game/sprite.h"
#include "gfx/vga256.h"

void printscore() { gprintfxy(187, 3, "%06lu", (unsigned long)score); }
void printlevel() { gprintfxy(257, 3, "%02d", (int)level); }
void printships() { gprintfxy(290, 3, "%02d", (int)ships); }
void printnukes() { gprintfxy(312, 3, "%d", (int)nukes); }

// Tiles from the bottom up, so where two overlap by a row the upper one wins.
static void walltiles(int16_t x) {
  for (int16_t y = 189; y > 1; y -= 11) putsprcol(x, y, wallpic, ID_WALL);
}

void doleftwall() {
  walltiles(0);
  box3D(0, 1, 11, 199, 9, 70);
}

void dorightwall() {
  walltiles(309);
  box3D(309, 1, 11, 199, 9, 70);
  bar3D(312, 10, 5, 187, 22, 26, 38);
  FONTCOLOR = 15;
  FONTBACK = 70;
  if (nukes > 9) nukes = 9;
  printnukes();
}

void setupscreen() {
  blankpalette();
  showgd(0, 0, "backgnd0.gd");
  memcpy(backscreen, VIDEO, PAGESIZE);
  bar3D(0, 0, 320, 13, 74, 66, 70);
  doleftwall();
  dorightwall();
  showspr(22, 2, "quin.gd");
  FONTCOLOR = 4;
  FONTBACK = 0;
  gprintxy(58, 4, "'95");
  FONTCOLOR = 12;
  gprintxy(57, 3, "'95");
  FONTCOLOR = 15;
  FONTBACK = 0;
  showspr(161, 1, "score0.gd");
  showspr(172, 1, "score1.gd");
  printscore();
  showspr(231, 1, "level0.gd");
  showspr(242, 1, "level1.gd");
  printlevel();
  showspr(275, 1, "ship-icn.gd");
  printships();
}
