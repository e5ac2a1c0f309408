// The snake: twenty segments that each move by the same few rules, and the
// waves and levels they come in.
#include <cstdio>
#include <cstdlib>

#include "drivers/sb.h"
#include "game/field.h"
#include "game/quin.h"
#include "game/sprite.h"

static uint8_t *body() { return sprframe(snakepic, 1); }     // shape for tests and erasures
static uint8_t *remains() { return sprframe(snakepic, 3); }

// The frame a live segment shows.
static uint8_t *segframe(const actor &s) {
  return sprframe(snakepic, 1 + (s.head ? s.dir : 0) + s.frame);
}

// Pending remains turn into a mushroom (the caller records it where it must).
static int16_t remainstomush(const actor &s) {
  int16_t f = rnd(9);
  clrsprcol(s.x, s.y, remains(), ID_ROCK);
  putsprcol(s.x, s.y, sprframe(mushpic, f), ID_MUSH);
  return f;
}

void initsnake() {
  for (int i = 0; i < SEGMENTS; i++) {
    actor &s = inv[i];
    if (s.state) clrsprcol(s.x, s.y, body(), ID_SNAKE + i);
    if (s.decay > 0) remainstomush(s);  // not recorded in the mushroom map
    s.x = 77 + 11 * i;
    s.y = 13;
    s.dy = 11;
    if (rnd(10) < 11 - level % 3) {
      s.dir = -1;
      s.dx = -11;
    } else {
      s.dir = 1;
      s.dx = 11;
    }
    s.state = 1;
    s.head = 0;
    s.decay = 0;
    s.frame = 0;
  }
  inv[0].head = 1;
  snakedelay = 1;
  kills = 0;
}

// A dead segment's remains: redrawn while they stand, a mushroom when due.
static void dodead(actor &s) {
  if (s.decay == 0) return;
  if (--s.decay == 0) {
    int16_t f = remainstomush(s);
    mushmap[(s.x / 11) * 20 + s.y / 11] = (uint8_t)(f + 1);
  } else {
    putsprcol(s.x, s.y, remains(), ID_ROCK);
  }
}

// Blocked: back to the old cell, a row on, the other way; a segment that runs
// out of field turns round in y (and is armoured at the bottom).
static void blocked(actor &s) {
  s.x = ox;
  s.y += s.dy;
  s.dx = -s.dx;
  s.dir = -s.dir;
  if (s.y < 13 || s.y > 189) {
    if (s.y > 189) s.frame = 4;
    s.dy = -s.dy;
    s.y = oy + s.dy;
  }
}

// One step of segment i. Whatever the step sets off (a kill ending the wave,
// a ship loss) runs inside it and the step then goes on with the entry as it
// finds it: a new wave's segment takes the rest of its step from row 1.
static void stepsegment(int i) {
  actor &s = inv[i];
  uint8_t id = ID_SNAKE + i;
  ox = s.x;
  oy = s.y;
  s.x += s.dx;
  uint8_t h = chksprcol(s.x, s.y, body(), id);
  if (h == ID_SHOT) {
    s.x = ox;
    s.y = oy;
    killsnake(i);
  } else if (h == ID_SHIP) {
    clrgdcol(ox, oy, body());
    putsprcol(s.x, s.y, segframe(s), id);
    gotchya();
  } else if (h != 0) {
    blocked(s);
  }
  if (!s.state) return;
  if (i > 0) {
    const actor &p = inv[i - 1];
    if (abs(s.x - p.x) > 11 || abs(s.y - p.y) > 11) s.head = 1;
  }
  // The whole 12 x 12 old cell: a mushroom it dropped onto goes with it, and
  // so does the first row and column of whatever stands in the next cells.
  clrgdcol(ox, oy, body());
  ovlsprcol(s.x, s.y, segframe(s), id);
}

void dosnake() {
  for (int i = 0; i < SEGMENTS; i++) {
    if (inv[i].state == 0)
      dodead(inv[i]);
    else
      stepsegment(i);
  }
}

void killsnake(uint8_t i) {
  actor &s = inv[i];
  if (s.frame > 0) {  // armour knocked off
    SBplay(5, 1);
    s.frame = 0;
    score += 5;
    printscore();
    return;
  }
  if (s.head) {
    SBplay(4, 1);
    score += 50;
  } else {
    SBplay(3, 1);
    score += 10;
  }
  clrsprcol(s.x, s.y, body(), ID_SNAKE + i);
  putsprcol(s.x, s.y, remains(), ID_ROCK);
  s.state = 0;
  s.decay = 2;
  kills++;
  printscore();
  if (kills > 19) nextlevel();
}

void nextlevel() {
  level++;
  printlevel();
  levelturn = 0;
  char name[16];
  snprintf(name, sizeof name, "level%d.dig", (int)rnd(14));
  jingle(name, 128);
  initsnake();
  if (snakespeed > 2) {
    if (level < 3)
      snakespeed -= 2;
    else if (level < 6)
      snakespeed -= 1;
    else if (level % 3 == 0)
      snakespeed -= 1;
  }
  makemush(30, 6);
}
