// The usual 15-bit generator: state * 22695477 + 1, bits 16 to 30.
#include "drivers/rnd.h"

static const uint32_t RNDLOAD = 1;  // as the runtime leaves it
uint32_t RNDSTATE = RNDLOAD;
void resetrnd() { RNDSTATE = RNDLOAD; }
void srnd(uint32_t seed) { RNDSTATE = seed; }
int16_t rand15() {
  RNDSTATE = RNDSTATE * 22695477u + 1u;
  return (int16_t)((RNDSTATE >> 16) & 0x7FFF);
}
int16_t rnd(int16_t n) { return (int16_t)((int32_t)rand15() * n / 32768); }
