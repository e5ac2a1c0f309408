// The shot: its flight, what it strikes, the scores and the rewards (the
// energy meter that earns nukes, the spider tally that earns ships).
#include "drivers/sb.h"
#include "game/field.h"
#include "game/quin.h"
#include "game/sprite.h"
#include "gfx/vga256.h"

static void hitbee() {
  actor &b = inv[BEE];
  SBplay(8, 1);
  clrsprcol(b.x, b.y, sprframe(beepic, 0), ID_BEE);
  resetbee(BEE);
  hits++;
  score += 150;
  printscore();
}

static void hitspider(uint8_t id) {
  uint8_t k = SPIDER1 + (id - ID_SPIDER);
  actor &p = inv[k];
  SBplay(6, 1);
  levelturn += 100;
  clrsprcol(p.x, p.y, sprframe(spiderpic, 0), id);
  score += 100;
  printscore();
  resetspider(k);
  hits++;
  spiderkills++;
  putspr(0, 192 - 4 * spiderkills, sprframe(spiderpic, p.frame));  // the tally, display only
  if (spiderkills > 46) {
    jingle("bonus.dig", 128);
    ships++;
    printships();
    spiderkills = 0;
    doleftwall();
  }
}

static void hitsegment(uint8_t id) {
  killsnake(id - ID_SNAKE);
  if (snakekills < 190) snakekills += 10;
  if (snakekills >= 190) {
    jingle("energy.dig", 128);
    if (nukes < 9) nukes++;
    printnukes();
    snakekills = 0;
    bar(313, 11, 3, 185, 38);
  } else {
    bar(313, 196 - snakekills, 3, snakekills, 12);
  }
  hits++;
}

// Explosion steps: frames 0,0,1,1,2,2,3 for boom 7..1, then the erasure.
static void explode(shotentry &p) {
  p.boom--;
  if (p.boom > 0) {
    putsprcol(p.x, p.y, sprframe(exppic, 3 - p.boom / 2), ID_SHOT);
    return;
  }
  clrsprcol(p.x, p.y, sprframe(exppic, 3), ID_SHOT);
  p.active = 0;
}

void doshot(uint8_t i) {
  shotentry &p = shot[i];
  if (p.boom > 0) {
    explode(p);
    return;
  }
  int16_t oldy = p.y;
  p.y += p.dy;
  uint8_t h = chksprcol(p.x, p.y, shotpic, ID_SHOT);
  if (p.y < 13) {  // left the field; whatever lies there is ignored
    p.active = 0;
    clrsprcol(p.x, oldy, shotpic, ID_SHOT);
    return;
  }
  if (h == 0) {
    clrsprcol(p.x, oldy, shotpic, ID_SHOT);
    putsprcol(p.x, p.y, shotpic, ID_SHOT);
    return;
  }
  if (h == ID_ROCK)
    p.active = 0;  // rocks and remains swallow the shot
  else
    p.boom = 8;
  clrsprcol(p.x, oldy, shotpic, ID_SHOT);
  if (h == ID_MUSH) {
    SBplay(8, 1);
    remsprcol(p.x, p.y, shotpic);
  } else if (h == ID_BEE) {
    hitbee();
  } else if (h >= ID_SPIDER) {
    hitspider(h);
  } else if (h >= ID_SNAKE) {
    hitsegment(h);
  }
}
