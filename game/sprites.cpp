// The play-field sprite set: the frame tables the actors draw from, loaded
// afresh at the start of every game.
#include <cstring>

#include "game/field.h"
#include "game/quin.h"
#include "gfx/vga256.h"

uint8_t wallpic[1 * SPR], shotpic[1 * SPR], shippic[3 * SPR], rockpic[9 * SPR],
    mushpic[9 * SPR], snakepic[10 * SPR], exppic[4 * SPR], spiderpic[8 * SPR], beepic[3 * SPR];

namespace {
struct sprset {
  uint8_t *table;
  int frames;
  const char *first;  // file of frame 0
  int digit;          // where its number stands; -1 for a single frame
};

// In loading order; frames k > 0 raise the digit of the name by k.
const sprset SPRSETS[] = {
    {wallpic, 1, "mwall.gd", -1},    {shotpic, 1, "shot.gd", -1},
    {shippic, 3, "ship0.gd", 4},     {rockpic, 9, "rock0.gd", 4},
    {mushpic, 9, "mush0.gd", 4},     {snakepic, 10, "snake0.gd", 5},
    {exppic, 4, "exp0.gd", 3},       {spiderpic, 8, "spider0.gd", 6},
    {beepic, 3, "bee0.gd", 3},
};
}  // namespace

void loadgds() {
  for (const sprset &s : SPRSETS) {
    char name[16];
    strcpy(name, s.first);
    for (int k = 0; k < s.frames; k++) {
      loadgd(name, sprframe(s.table, k));
      if (s.digit >= 0) name[s.digit]++;
    }
  }
}

void resetsprites() {
  for (const sprset &s : SPRSETS) memset(s.table, 0, (size_t)s.frames * SPR);
}
