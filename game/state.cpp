// The game state with its load values.
#include <cstring>

#include "game/quin.h"

uint16_t sx = 155, sy = 160, ox, oy;
uint32_t score;
uint8_t shotdelay;
int16_t snakespeed = 14, spiderdelay;
uint16_t shots, hits;
uint8_t ships = 3, level = 1, gameover, faststart, restart;
uint8_t spidernum, snakekills, spiderkills;
int32_t overloads, turns;
uint16_t levelturn;
uint8_t speed = 2, cirzo = 1, kills;
uint16_t my, mx, button;
shotentry shot[10];
actor inv[40];
uint8_t nukes;
uint8_t mushmap[600];
int16_t snakedelay;

void resetstate() {
  sx = 155, sy = 160, ox = oy = 0;
  score = 0;
  shotdelay = 0;
  snakespeed = 14, spiderdelay = 0;
  shots = hits = 0;
  ships = 3, level = 1, gameover = faststart = restart = 0;
  spidernum = snakekills = spiderkills = 0;
  overloads = turns = 0;
  levelturn = 0;
  speed = 2, cirzo = 1, kills = 0;
  my = mx = button = 0;
  memset(shot, 0, sizeof shot);
  memset(inv, 0, sizeof inv);
  nukes = 0;
  memset(mushmap, 0, sizeof mushmap);
  snakedelay = 0;
  RNDSTATE = 1;
  NAMEENTRY = QUITASKED = 0;
}

