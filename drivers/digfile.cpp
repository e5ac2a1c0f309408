// The positional scrambling of .dig files and its inverse.
#include "drivers/digfile.h"

bool digaltered(uint32_t p) { return p % 3 == 1; }

uint8_t digdelta(uint32_t p) {
  // A small mixing of the position so the altered bytes do not form a ramp.
  uint32_t h = p * 2654435761u;
  return (uint8_t)((h >> 24) ^ 0x5A) | 1;  // never 0: every altered byte changes
}

void digscramble(uint8_t *buf, uint32_t len) {
  for (uint32_t p = 1; p < len; p += 3) buf[p] = (uint8_t)(buf[p] + digdelta(p));
}

void digunscramble(uint8_t *buf, uint32_t len) {
  for (uint32_t p = 1; p < len; p += 3) buf[p] = (uint8_t)(buf[p] - digdelta(p));
}
