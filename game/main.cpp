// The spine: the entry point, the pages, the game start and the paced turn.
#include <cstdio>
#include <cstring>

#include "drivers/clock.h"
#include "drivers/misc.h"
#include "drivers/sb.h"
#include "effects/happydot.h"
#include "game/field.h"
#include "game/quin.h"
#include "game/sprite.h"
#include "gfx/vga256.h"
#include "platform/pc.h"

int dosmain(int argc, char **argv) {
  REGS16 r{0x0F00, 0, 0, 0};
  int86(0x10, &r, &r);
  STARTMODE = r.ax & 0x7F;
  readargs(argc, argv);
  startup();
  setuppages();
  for (;;) gamemain();
}

// "!" counts only as the very first character of the first argument;
// "-cirzo" anywhere, even as the program's name, exactly so spelt.
void readargs(int argc, char **argv) {
  if (argc >= 2 && argv[1][0] == '!') faststart = 1;
  for (int i = 0; i < argc; i++)
    if (strcmp(argv[i], "-cirzo") == 0) cirzo = 0;
}

void setuppages() { setpages(); }

// The player closed the window. While a name is typed into the high-score
// table the quit waits until the table is written, so the score is kept:
// the name is taken as it stands.
// A quit asked for while the program is already on its way out (a signal
// during the farewell fade) changes nothing.
void playerquit() {
  if (LEAVING) return;
  if (NAMEENTRY) {
    QUITASKED = 1;
    return;
  }
  exitgame();
}

// The game-start values (the state's own, in game/state.cpp) and an empty
// collision page; the rest of the state carries over from the last game.
void initvars() {
  startvars();
  memset(collscreen, 0, 64000);
}

void jingle(const char *file, uint8_t priority) {
  SBplay(2, priority);
  SBload(1, file);
  SBplay(1, priority);
}

// The game state and the field of a new game: the screen, mushrooms and
// rocks, the shots, the bee, the snake, the spiders.
void startfield() {
  initvars();
  setupscreen();
  makemush(30, 10);
  for (auto &s : shot) s.active = 0, s.boom = 0, s.dy = -6;
  resetbee(BEE);
  inv[BEE].dx = inv[BEE].dy = 1;
  initsnake();
  initspiders();
}

void gamemain() {
  loadgds();
  if (!restart) titlescreen();
  restart = 0;
  MUSICON = 0;
  jingle("baby.dig", 128);
  startfield();
  fadeinpalette("standard.pd");
  FONTCOLOR = 15;
  FONTBACK = 70;
  jingle("3mice.dig", 128);
  static const char *effects[] = {"squish.dig", "scream.dig", "bonk.dig", "blag.dig", "shot.dig", "exp.dig"};
  for (int s = 3; s <= 8; s++) SBload(s, effects[s - 3]);
  // the ship flies in over the field, which is put back afterwards
  savescreen("screen.swp");
  happydotspr(sx, sy, sprframe(shippic, 1), 146);
  loadscreen("screen.swp");
  while (!gameover) doturn();
  dogameover();
  fadeoutpalette();
}

void doturn() {
  TICK = 0;
  doyou();
  for (uint8_t i = 0; i < 10; i++)
    if (shot[i].active) doshot(i);
  doyou();
  snakedelay -= 1;
  if (snakedelay <= 0) {
    dosnake();
    snakedelay = snakespeed - kills / 8;
  } else if (snakedelay < 4) {
    dobee(BEE);
  }
  dospider();
  if (kbhit()) {
    int c = getch();
    if (c == 'k') gotchya();
    else if (c == 27) gameover = 1;
    else if (c == 'q') exitgame();
  }
  if (TICK >= speed) overloads += 1;
  turns += 1;
  while (TICK < speed) hlt();
}

void dumpstate(FILE *f) {
  fprintf(f, "sx=%u\nsy=%u\nox=%u\noy=%u\nscore=%lu\nshotdelay=%u\n", sx, sy, ox, oy, (unsigned long)score,
          shotdelay);
  fprintf(f, "snakespeed=%d\nspiderdelay=%d\nshots=%u\nhits=%u\nships=%u\nlevel=%u\n", snakespeed, spiderdelay,
          shots, hits, ships, level);
  fprintf(f, "gameover=%u\nfaststart=%u\nrestart=%u\nspidernum=%u\nsnakekills=%u\nspiderkills=%u\n", gameover,
          faststart, restart, spidernum, snakekills, spiderkills);
  fprintf(f, "overloads=%ld\nturns=%ld\nlevelturn=%u\nspeed=%u\ncirzo=%u\nkills=%u\n", (long)overloads,
          (long)turns, levelturn, speed, cirzo, kills);
  fprintf(f, "my=%u\nmx=%u\nbutton=%u\nnukes=%u\nsnakedelay=%d\n", my, mx, button, nukes, snakedelay);
  for (int i = 0; i < 10; i++)
    fprintf(f, "shot%d=%d,%d,%d,%u,%u\n", i, shot[i].x, shot[i].y, shot[i].dy, shot[i].active, shot[i].boom);
  for (int i = 0; i < 40; i++) {
    const actor &a = inv[i];
    if (i > SPIDER2 && i != BEE) continue;  // entries never used
    fprintf(f, "inv%d=%d,%d,%d,%d,%d,%u,%u,%u,%u,%u,%u,%u\n", i, a.x, a.y, a.dx, a.dy, a.dir, a.state, a.head,
            a.anim, a.decay, a.wait, a.frame, a.stuck);
  }
  fputs("mushmap=", f);
  for (int i = 0; i < 600; i++) fprintf(f, "%02x", mushmap[i]);
  fputs("\n", f);
  fprintf(f, "TICK=%ld\n", (long)TICK);
}
