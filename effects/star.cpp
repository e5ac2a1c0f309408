// The starfield. Stars keep their column and move whole rows; the speeds give
// the depth.
#include "effects/star.h"

#include <cstring>

#include "drivers/rnd.h"
#include "gfx/vga256.h"

starrec star[STARS];

void resetstars() { memset(star, 0, sizeof star); }

void initstars() {
  for (starrec &s : star) {
    s.position = (uint16_t)((int32_t)rand15() * 63680 / 32768);
    s.step = (uint16_t)(((int32_t)rand15() * 5 / 32768) * 320 + 320);
    s.colour = (uint8_t)((int32_t)rand15() * 8 / 32768 + 24);
  }
}

void dostar(int i) {
  starrec &s = star[i];
  uint16_t old = s.position;
  // 16-bit sum: a star that wraps past 65535 lands in row 0 without a new
  // column (63990 + 1600 gives 54); that is intended.
  s.position = (uint16_t)(s.position + s.step);
  if (s.position >= 64000) s.position = (uint16_t)((int32_t)rand15() * 320 / 32768);
  workscreen[old] = 0;
  if (collscreen[s.position] == 0) workscreen[s.position] = s.colour;
}
