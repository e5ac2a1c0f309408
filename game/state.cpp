// The game state with its load values, each written once: the part that
// every game starts from again (initvars), and the part set only at load.
#include "game/quin.h"

namespace {
// The game-start values of this part are its load values.
struct gamevars {
  uint16_t sx = 155, sy = 160, ox = 0, oy = 0;
  uint32_t score = 0;
  uint8_t shotdelay = 0;
  int16_t snakespeed = 14, spiderdelay = 0;
  uint16_t shots = 0, hits = 0;
  uint8_t ships = 3, level = 1, gameover = 0;
  uint8_t spidernum = 0, snakekills = 0, spiderkills = 0;
  int32_t overloads = 0, turns = 0;
  uint16_t levelturn = 0;
  uint8_t nukes = 0;
  uint8_t mushmap[600] = {};
};
struct loadvars {
  uint8_t faststart = 0, restart = 0;
  uint8_t speed = 2, cirzo = 1, kills = 0;
  uint16_t my = 0, mx = 0, button = 0;
  shotentry shot[10] = {};
  actor inv[40] = {};
  int16_t snakedelay = 0;
  uint8_t NAMEENTRY = 0, QUITASKED = 0, LEAVING = 0;
  uint8_t STARTMODE = 3;
};
gamevars GAME;
loadvars LOAD;
}  // namespace

uint16_t &sx = GAME.sx, &sy = GAME.sy, &ox = GAME.ox, &oy = GAME.oy;
uint32_t &score = GAME.score;
uint8_t &shotdelay = GAME.shotdelay;
int16_t &snakespeed = GAME.snakespeed, &spiderdelay = GAME.spiderdelay;
uint16_t &shots = GAME.shots, &hits = GAME.hits;
uint8_t &ships = GAME.ships, &level = GAME.level, &gameover = GAME.gameover;
uint8_t &spidernum = GAME.spidernum, &snakekills = GAME.snakekills, &spiderkills = GAME.spiderkills;
int32_t &overloads = GAME.overloads, &turns = GAME.turns;
uint16_t &levelturn = GAME.levelturn;
uint8_t &nukes = GAME.nukes;
uint8_t (&mushmap)[600] = GAME.mushmap;

uint8_t &faststart = LOAD.faststart, &restart = LOAD.restart;
uint8_t &speed = LOAD.speed, &cirzo = LOAD.cirzo, &kills = LOAD.kills;
uint16_t &my = LOAD.my, &mx = LOAD.mx, &button = LOAD.button;
shotentry (&shot)[10] = LOAD.shot;
actor (&inv)[40] = LOAD.inv;
int16_t &snakedelay = LOAD.snakedelay;
uint8_t &NAMEENTRY = LOAD.NAMEENTRY, &QUITASKED = LOAD.QUITASKED, &LEAVING = LOAD.LEAVING;
uint8_t &STARTMODE = LOAD.STARTMODE;

void resetstate() {
  GAME = gamevars{};
  LOAD = loadvars{};
}

// Only what a game starts from; the collision page is cleared with it.
void startvars() { GAME = gamevars{}; }
