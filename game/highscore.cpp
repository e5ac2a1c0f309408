// The high-score table and its file.
#include "game/highscore.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "drivers/clock.h"
#include "drivers/mouse.h"
#include "drivers/sb.h"
#include "game/front.h"
#include "game/quin.h"
#include "gfx/vga256.h"
#include "platform/pc.h"

namespace {
struct hsvars {
  char name[11] = "";
  uint8_t blink = 0;  // the cursor's blink colour; its start is arbitrary
};
hsvars HS;  // the name being typed and the cursor, their load values above
}  // namespace

char (&name)[11] = HS.name;
static uint8_t &blink = HS.blink;

void resethighscore() { HS = hsvars{}; }

uint8_t scorerow(const hsentry *t, uint32_t s) {
  for (uint8_t i = 0; i < 10; i++)
    if (t[i].score < s) return i;
  return 10;
}

void printrow(const hsentry *t, uint8_t i) {
  FONTCOLOR = 1;
  FONTBACK = 24;
  // "%010s" in the original: a zero flag means nothing to %s, the name is
  // right-aligned with spaces.
  gprintfxy(91, 72 + 8 * i, "%10s %06lu %02d(%c)", t[i].name, (unsigned long)t[i].score,
            (int)t[i].level, t[i].mark);
}

static void showname(int16_t y) {
  bar(91, y, 60, 6, 37);
  FONTCOLOR = 14;
  FONTBACK = 37;
  gprintxy(91, y, name);
}

void getname(uint8_t row) {
  int16_t y = 72 + 8 * row;
  memcpy(name, "..........", 11);
  uint8_t p = 0;
  bar(90, y - 1, 62, 8, 37);
  for (;;) {
    if (QUITASKED) break;  // the window was closed: the name as it stands
    if (!kbhit()) {
      pc_inputwait();
      TICK = 0;
      blink = (blink + 1) % 16;
      FONTCOLOR = 14;
      FONTBACK = blink;
      putchr(91 + 6 * p, y, ' ');
      FONTBACK = 0;
      gprintxy(91, y, name);
      while (TICK < 10) hlt();
      continue;
    }
    uint8_t k = (uint8_t)toupper((uint8_t)getch());
    if (k >= 32) {
      name[p] = (char)k;
      if (p < 9) p++;
    } else if (k == 8 && p > 0) {
      name[p] = '.';
      p--;
    }
    showname(y);
    if (k == 13 || k == 27) break;
  }
  bar(90, y - 1, 62, 8, 24);
  FONTCOLOR = 1;
  FONTBACK = 24;
  name[10] = 0;
}

static void drawtable() {
  exp3D(80, 30, 160, 130, 28, 20, 24);
  exp3D(90, 35, 140, 15, 20, 28, 22);
  FONTCOLOR = 2;
  FONTBACK = 22;
  gprintxy(91, 39, "      High Scores      ");
  FONTCOLOR = 15;
  FONTBACK = 24;
  gprintxy(91, 56, "   Name    Score  Level");
  hline(91, 67, 138, 0);
}

// The table as the panel came up, and the result entered into it.
static hsentry SEEN[10], ENTRY;
static bool ENTERED;

// A missing score file starts as the fresh table; one that is there stays.
static long startfile(uint8_t *buf, long got) {
  if (got >= 0) return -1;
  hsentry t[10];
  parsescores(buf, 0, t);
  packscores(t, buf);
  return HSFILE;
}

// The file as it is now (or, when it cannot be read now, the table as the
// panel came up), with the result entered by the rule the panel showed it by.
// The original wrote back the table it had read before the name was typed,
// so a result another game saved meanwhile was lost; it is kept here.
static long enterresult(uint8_t *buf, long got) {
  hsentry t[10];
  if (got >= 0) parsescores(buf, (size_t)got, t);
  else memcpy(t, SEEN, sizeof t);
  uint8_t i = ENTERED ? scorerow(t, ENTRY.score) : 10;
  if (i < 10) {
    memmove(&t[i + 1], &t[i], (9 - i) * sizeof(hsentry));
    t[i] = ENTRY;
  }
  packscores(t, buf);
  return HSFILE;
}

// Rows above the new entry show while the name is typed; the rest after Enter.
// A result equal to an entry goes below it; the old tenth entry drops out.
void dohighscore(uint8_t allow) {
  drawtable();
  hsentry t[10];
  uint8_t file[HSFILE];
  const char *why = nullptr;
  if (!readscores(t)) why = pc_updatesave("quintrel.sco", file, sizeof file, startfile);
  if (why) notsaved(why);
  memcpy(SEEN, t, sizeof SEEN);
  uint8_t at = allow ? scorerow(t, score) : 10;
  for (uint8_t i = 0; i < 10; i++) {
    if (i == at) {
      SBplay(6, 1);
      SBload(1, "winner.dig");
      SBplay(1, 1);
      NAMEENTRY = 1;
      getname(i);
      NAMEENTRY = 0;
      if (i < 9) memmove(&t[i + 1], &t[i], (9 - i) * sizeof(hsentry));
      memcpy(t[i].name, name, 11);
      t[i].score = score;
      t[i].level = level;
      t[i].mark = speedname[speed][0];
      score = 0;
    }
    printrow(t, i);
  }
  if (at == 10) {
    SBplay(6, 1);
    SBload(1, "loser.dig");
    SBplay(1, 1);
  }
  // If the file cannot be written the table still shows and the game goes on.
  ENTERED = at < 10;
  if (ENTERED) ENTRY = t[at];
  why = pc_updatesave("quintrel.sco", file, sizeof file, enterresult);
  if (why) notsaved(why);
  if (QUITASKED) exitgame();  // the window was closed during the entry
  userinput(0);
}
