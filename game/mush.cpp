// The mushroom field: mushrooms and rocks scattered over the grid.
#include "game/field.h"
#include "game/quin.h"
#include "game/sprite.h"

// One placement: the cell is cleared of everything below the spiders, then
// the new look drawn. Draws column, row, look in that order.
static void place(uint8_t *table, uint8_t id, int16_t rows, uint8_t mapbase) {
  int16_t c = rnd(27) + 1;
  int16_t r = rnd(rows) + 2;
  int16_t f = rnd(9);
  int16_t x = 11 * c, y = 11 * r + 2;
  mushmap[c * 20 + r] = (uint8_t)(f + mapbase);
  clrgdcol(x, y, sprframe(mushpic, 0));
  putsprcol(x, y, sprframe(table, f), id);
}

void makemush(uint8_t mushrooms, uint8_t rocks) {
  for (int k = 0; k < mushrooms; k++) place(mushpic, ID_MUSH, 16, 1);
  for (int k = 0; k < rocks; k++) place(rockpic, ID_ROCK, 10, 11);
}
