// The fire effect.
#include "effects/fire.h"

#include "drivers/mouse.h"
#include "gfx/vga256.h"
#include "platform/pc.h"

namespace {
struct firevars {
  int16_t XStart = 30, XEnd = 290, MinY = 100, Decay = 7, MinFire = 50, RootRand = 20;
  uint8_t FireIncrease = 10;
  uint32_t SEED = 0x92485AF6u;
};
firevars FIRE;  // the settings and the generator, their load values above
}  // namespace

int16_t &XStart = FIRE.XStart, &XEnd = FIRE.XEnd, &MinY = FIRE.MinY, &Decay = FIRE.Decay;
int16_t &MinFire = FIRE.MinFire, &RootRand = FIRE.RootRand;
uint8_t &FireIncrease = FIRE.FireIncrease;
uint32_t &SEED = FIRE.SEED;

void resetfire() { FIRE = firevars{}; }

// A single shift and a conditional XOR: cheap enough for two calls a pixel.
static inline void firestep() {
  if (SEED & 1)
    SEED >>= 1;
  else
    SEED = (SEED >> 1) ^ 0xB4000000u;
}

uint16_t fastrand(uint16_t n) {
  firestep();
  return (uint16_t)(SEED % n);
}

int16_t fastintrand(int16_t n) {
  firestep();
  return (int16_t)((int32_t)(SEED % (uint32_t)(2 * n + 1)) - n);
}

// Pixel (x, y) of the display, addressed inside its segment.
static inline uint8_t &scr(int16_t y, int16_t x) { return VIDEO[(uint16_t)(y * 320 + x)]; }

void fireroots(uint8_t *root) {
  for (int16_t x = XStart; x <= XEnd; x++) root[x] = (uint8_t)fastrand(128);
}

// Heat moves up one row, drifting a column left or right or staying, and cools.
// Columns run left to right and rows top to bottom, so heat that drifts right
// is read again in the same frame when its new column comes up (intended).
static void firerise() {
  // The settings, the generator and the display pointer are held in locals
  // for the frame: a store into the display could otherwise alias them all
  // and force every one to be read again per pixel.
  uint8_t *const v = VIDEO;
  const int16_t decay = Decay, x1 = XEnd, y0 = MinY;
  const uint16_t dn = (uint16_t)Decay;
  uint32_t seed = SEED;
  auto step = [&seed] { seed = seed & 1 ? seed >> 1 : (seed >> 1) ^ 0xB4000000u; };
  for (int16_t x = XStart; x < x1; x++) {
    for (int16_t y = y0; y <= 199; y++) {
      uint8_t p = v[(uint16_t)(y * 320 + x)];
      if (p < decay) {
        v[(uint16_t)((y - 1) * 320 + x)] = 0;
      } else {
        step();
        uint16_t r = (uint16_t)(seed % 3);
        step();
        uint16_t d = (uint16_t)(seed % dn);
        v[(uint16_t)((y - 1) * 320 + (int16_t)(x + 1 - r))] = (uint8_t)(p - d);
      }
    }
  }
  SEED = seed;
}

static void fireroot(uint8_t *root) {
  for (int16_t x = XStart; x < XEnd; x++) {
    int16_t v = root[x];
    if (v < MinFire) {
      if (v > 10) v += fastrand(FireIncrease);
    } else {
      v += fastintrand(RootRand) + 1;
    }
    if (v > 255) v = 255;
    root[x] = (uint8_t)v;
  }
}

void fireframe(uint8_t *root) {
  if (MinY < 199)
    for (int16_t y = MinY; y <= 198; y++) {
      scr(y, XStart) = 0;
      scr(y, XEnd) = 0;
    }
  for (int16_t x = XStart; x < XEnd; x++) scr(199, x) = root[x];
  firerise();
  if (fastrand(150) == 0) {
    int16_t x0 = (int16_t)(XStart + fastrand((uint16_t)(XEnd - XStart - 5)));
    for (int16_t k = 0; k < 5; k++) root[x0 + k] = 255;
  }
  fireroot(root);
  root[XStart + fastrand((uint16_t)(XEnd - XStart))] = 0;
  root[XStart] = 0;
  root[XEnd] = 0;
  for (int16_t x = XStart + 1; x <= XEnd - 2; x++)
    root[x] = (uint8_t)((root[x - 1] + root[x] + root[x + 1]) / 3);
}

// The original ran frames as fast as the machine allowed; on a modern machine
// that is a blur, so a frame waits for the next retrace to begin.
static void nextretrace() {
  while (inportb(0x3DA) & 8) hlt();
  vertwait();
}

void dofire() {
  uint8_t root[320] = {0};
  while (kbhit()) getch();
  fireroots(root);
  for (;;) {
    fireframe(root);
    if (kbhit() || getmouse()) break;
    pc_inputwait();
    nextretrace();
  }
}
