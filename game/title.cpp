// The title screen: the picture with its panel, the looping tune, two spiders
// crawling about and the jittering logo; speed keys, play, quit.
#include <cstring>

#include "drivers/clock.h"
#include "drivers/mouse.h"
#include "drivers/sb.h"
#include "game/front.h"
#include "game/quin.h"
#include "game/sprite.h"
#include "gfx/vga256.h"
#include "platform/pc.h"

namespace {
// Runs the title screen until the player chooses to play. titlescreen has titlesetup draw
// everything once, then loops: jitter the logo, handle a key, move one of the two spiders, check
// the mouse, wait. The spiders rely on titlesetup having filled the back page and marked the panel
// on the collision page.
struct titlevars {
  titlespider ts[2] = {{0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 5}};
  uint8_t tspass = 0;
};
titlevars TITLE;  // the title spiders and the pass count, their load values above
}  // namespace

titlespider (&ts)[2] = TITLE.ts;
uint8_t &tspass = TITLE.tspass;
// Indexed by speed, 1 to 3. All entries are six characters long, so a new name fully covers the
// old one.
const char speedname[5][8] = {"blank ", "Fast! ", "Normal", "Slow..", "blank "};

void resettitle() { TITLE = titlevars{}; }

void dotitlespider(uint8_t n) {
  titlespider &s = ts[n];
  int16_t x0 = s.x, y0 = s.y;
  // On arrival a new target is drawn. Each axis closes by one pixel a call: from (10, 10) to (13,
  // 11) goes through (11, 11) and (12, 11).
  if (s.x == s.tx && s.y == s.ty) {
    s.tx = rnd(309);
    s.ty = rnd(189);
  }
  if (s.x < s.tx) s.x++;
  else if (s.x > s.tx) s.x--;
  if (s.y < s.ty) s.y++;
  else if (s.y > s.ty) s.y--;
  // Erases at the old position, before the redraw; frame 0 only supplies the rectangle's size.
  clrsprcol(x0, y0, sprframe(spiderpic, 0), (uint8_t)(ID_SPIDER + n));
  // With first 5, the count cycles through frames 5, 6 and 7.
  ovlsprcol(s.x, s.y, sprframe(spiderpic, s.count % 3 + s.first), (uint8_t)(ID_SPIDER + n));
  s.count++;
}

void printspeed() {
  FONTCOLOR = 2;
  FONTBACK = 24;
  gprintfxy(121, 110, "Speed: %s", speedname[speed]);
}

uint8_t titlekey(int k) {
  if (k == 27 || k == 'q') exitgame();
  if (k >= '1' && k <= '3') {
    speed = (uint8_t)(k - '0');
    printspeed();
  }
  return k == ' ';
}

static void newspider(titlespider &s, uint8_t first) {
  s.x = rnd(309);
  s.y = rnd(189);
  s.tx = rnd(309);
  s.ty = rnd(189);
  s.first = first;
}

static void titlesetup() {
  blankpalette();
  while (kbhit()) getch();
  showfullgd("title.gd");
  memset(collscreen, 0, 64000);
  // Copied before the panel is drawn, since clrsprcol restores spider pixels from here.
  memcpy(backscreen, VIDEO, 64000);
  newspider(ts[0], 0);
  newspider(ts[1], 5);
  // The panel is marked on the collision page so the spiders pass behind it.
  uint16_t page = WORKPAGE;
  // bar draws on the page WORKPAGE names, so it is redirected for this one call.
  WORKPAGE = COLLPAGE;
  bar(110, 50, 100, 100, 1);
  WORKPAGE = page;
  fadeinpalette("standard.pd");
  exp3D(110, 50, 100, 100, 28, 20, 24);
  FONTCOLOR = 4;
  FONTBACK = 0;
  gprintxy(133, 90, "this is a");
  gprintxy(121, 98, "beta version!");
  FONTCOLOR = 8;
  gprintxy(127, 140, "ESC to Exit");
  exp3D(120, 55, 80, 21, 20, 28, 22);
  jingle("quintrel.dig", 1);
  SBload(2, "music3.dig");
  FONTCOLOR = 20;
  FONTBACK = 24;
  gprintxy(121, 120, "1-3 Set Speed");
  FONTCOLOR = 15;
  gprintxy(121, 130, " SPC to play");
  printspeed();
}

void titlescreen() {
  titlesetup();
  uint8_t play = 0;
  while (!play) {
    TICK = 0;
    int16_t dy = rnd(2);
    int16_t dx = rnd(2);
    showspr(123 + dx, 56 + dy, "quinbig.gd");
    if (kbhit()) play = titlekey(getch());
    // The low bit of tspass alternates the spiders, so each moves every second pass.
    dotitlespider(tspass & 1);
    tspass++;
    if (getmouse()) play = 1;
    if (!play) pc_inputwait();
    while (TICK < 5 * speed) hlt();
  }
  blankpalette();
  SBload(2, "blank.dig");
}
