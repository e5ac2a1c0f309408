// The two spiders: they materialise at random and creep towards the ship,
// taking turns, faster as the levels rise and as they are shot.
#include "game/field.h"
#include "game/quin.h"
#include "game/sprite.h"

void resetspider(uint8_t i) {
  actor &p = inv[i];
  p.x = rnd(287) + 11;
  p.y = p.frame > 0 ? rnd(40) + 30 : rnd(40) + 85;
  p.wait = 5;
  p.state = 0;
  putsprcol(p.x, p.y, sprframe(spiderpic, 4), ID_SPIDER + (i - SPIDER1));
}

void initspiders() {
  inv[SPIDER1].frame = 0;
  inv[SPIDER1].dx = inv[SPIDER1].dy = 1;
  resetspider(SPIDER1);
  inv[SPIDER2].frame = 5;
  inv[SPIDER2].dx = inv[SPIDER2].dy = 2;
  resetspider(SPIDER2);
}

static void walk(actor &p, uint8_t id) {
  ox = p.x;
  oy = p.y;
  if (p.x < sx)
    p.x += p.dx;
  else
    p.x -= p.dx;
  if (p.y < sy)
    p.y += p.dy;
  else
    p.y -= p.dy;
  uint8_t h = chksprcol(p.x, p.y, sprframe(spiderpic, 0), id);
  if (h == ID_SHIP)
    gotchya();  // the step then goes on from wherever the ship loss put the spider
  else if (h >= ID_WALL && h < ID_SNAKE)  // held back; the divisor here is 1024, not 512
    spiderdelay += 10 - levelturn / 1024 - level;
  if (++p.anim > 2) p.anim = 0;
  clrsprcol(ox, oy, sprframe(spiderpic, 0), id);
  ovlsprcol(p.x, p.y, sprframe(spiderpic, p.anim + p.frame), id);
}

void dospider() {
  if (spiderdelay > 0) {
    spiderdelay--;
    return;
  }
  spiderdelay = 10 - levelturn / 512 - level;
  if (spiderdelay < 1) spiderdelay = 1;
  if (++spidernum > 1) spidernum = 0;
  actor &p = inv[SPIDER1 + spidernum];
  uint8_t id = ID_SPIDER + spidernum;
  if (p.state == 0) {  // materialising: frames 3, 4, 3, 4, 3
    if (--p.wait == 0) p.state = 1;
    ovlsprcol(p.x, p.y, sprframe(spiderpic, 3 + p.wait % 2), id);
    return;
  }
  walk(p, id);
}
