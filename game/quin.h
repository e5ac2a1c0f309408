// The game module: the game state that the play-field actors and the front
// end share, and the routines of the game core and the game flow.
#pragma once
#include <cstdint>
#include <cstdio>

#include "drivers/rnd.h"  // the shared random generator
#include "gfx/fatal.h"    // doERROR

// ---- the actor and shot tables ------------------------------------------------
struct actor {
  int16_t x, y;    // top-left corner
  int16_t dx, dy;  // step per move
  int16_t dir;     // snake: -1 left, +1 right (picks the head frame)
  uint8_t state;   // snake: 1 alive; spider: 1 walking; bee: steps still to wait
  uint8_t head;    // snake: the segment leads a chain
  uint8_t anim;    // spider walk 0..2, bee wings 0..8
  uint8_t decay;   // snake: steps left before the remains become a mushroom
  uint8_t wait;    // spider: materialising countdown
  uint8_t frame;   // snake: 0, or 4 once armoured; spider: first walk frame
  uint8_t stuck;   // bee: blocked steps since it last forced its way on
};

struct shotentry {
  int16_t x, y;
  int16_t dy;      // pixels per flight step, -6
  uint8_t active;  // flying or exploding
  uint8_t boom;    // explosion steps left, 0 while flying
};

// ---- game state (its load values in game/state.cpp) ----------------------------
// The names are references into the module's two parts: what every game starts
// from again (initvars), and what only the load sets.
extern uint16_t &sx, &sy, &ox, &oy;
extern uint32_t &score;
extern uint8_t &shotdelay;
extern int16_t &snakespeed, &spiderdelay;
extern uint16_t &shots, &hits;
extern uint8_t &ships, &level, &gameover, &faststart, &restart;
extern uint8_t &spidernum, &snakekills, &spiderkills;
extern int32_t &overloads, &turns;
extern uint16_t &levelturn;
extern uint8_t &speed, &cirzo, &kills;
extern uint16_t &my, &mx, &button;
extern shotentry (&shot)[10];
extern actor (&inv)[40];
extern uint8_t &nukes;
extern uint8_t (&mushmap)[600];
extern int16_t &snakedelay;

// Puts every global above back to its load value; called by program_reset.
void resetstate();

// Puts the part that every game starts from back to its values; called by initvars.
void startvars();

// ---- the spine (game/main.cpp) -------------------------------------------------------
int dosmain(int argc, char **argv);  // the program's entry point as DOS starts it
void readargs(int argc, char **argv);  // the two command-line switches
void setuppages();
void initvars();
void gamemain();
void startfield();  // the new game's state and field, between the title and the fade-in
void doturn();  // one pass of the game loop
void dumpstate(FILE *f);

// ---- play field (game core) ---------------------------------------------------------
void loadgds();
void setupscreen();
void doleftwall();
void dorightwall();
void makemush(uint8_t mushrooms, uint8_t rocks);
void initsnake();
void dosnake();
void killsnake(uint8_t i);
void nextlevel();
void doyou();
void doshot(uint8_t i);
void initspiders();
void resetspider(uint8_t i);
void dospider();
void resetbee(uint8_t i);
void dobee(uint8_t i);
void donuke();

// ---- game flow (front end) ----------------------------------------------------------
void startup();
void titlescreen();
void gotchya();
void dofacesofozric();
void dogameover();
void dokeys(uint8_t k);
void dohighscore(uint8_t allow);
void exitgame();
// Closing the window: the player's quit, put off while a name is typed.
extern uint8_t &NAMEENTRY, &QUITASKED, &LEAVING;
void playerquit();
void exp3D(int16_t x, int16_t y, int16_t w, int16_t h, uint8_t light, uint8_t dark, uint8_t fill);
void shipzoomin();
void cleanup();
// The text mode in force when the program started, and the switch back to it.
extern uint8_t &STARTMODE;
void textmode();

// Sounds for slot 1, in the three steps every such sound takes.
void jingle(const char *file, uint8_t priority);

// ---- the play-field sprite set: frames of 146 bytes (12 x 12 GD images) -------------
constexpr int SPR = 146;
extern uint8_t wallpic[1 * SPR], shotpic[1 * SPR], shippic[3 * SPR], rockpic[9 * SPR],
    mushpic[9 * SPR], snakepic[10 * SPR], exppic[4 * SPR], spiderpic[8 * SPR], beepic[3 * SPR];
inline uint8_t *sprframe(uint8_t *table, int k) { return table + k * SPR; }
