// The front end's own state and the pieces of its screens that are worth
// reaching on their own: the title screen, the game-over panel, the credits.
#pragma once
#include <cstdint>
#include <cstdio>

// ---- title screen (game/title.cpp) ------------------------------------------
struct titlespider {
  int16_t x, y;    // top-left corner, x 0..308, y 0..188
  int16_t tx, ty;  // target
  uint8_t count;   // animation count, wraps at 256, never reset
  uint8_t first;   // first frame: 0 for the first spider, 5 for the second
};
extern titlespider (&ts)[2];
extern uint8_t &tspass;               // pass count; its low bit picks the spider
extern const char speedname[5][8];   // indexed by speed; six characters each

void dotitlespider(uint8_t n);
// Acts on one key read on the title screen; 1 when a game is to start. ESC
// and 'q' leave the program.
uint8_t titlekey(int k);
void printspeed();  // "Speed: %s" at (121, 110) in the panel's colours
void resettitle();

// ---- game over (game/gameover.cpp) --------------------------------------------
// The three lines of the statistics panel: "SHOTS: %04d", "KILLS: %04d",
// "RATIO: %03d%".
void statlines(char *shotsl, char *killsl, char *ratiol, size_t n);

// ---- boot and quit -------------------------------------------------------------
extern const char BANNER[];  // the version line of the boot log
void printcredits(FILE *f);
