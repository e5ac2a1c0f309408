// Palettes through the DAC (index to 3C8h, then red, green, blue to 3C9h) and
// the fades, which clamp every component to a level rising or falling by one
// a step, each step begun while a vertical retrace is in progress.
#include <cstring>

#include "gfx/fatal.h"
#include "gfx/gdformat.h"
#include "gfx/vga256.h"
#include "platform/pc.h"

uint8_t PALETTE[768];

void resetpalette() { memset(PALETTE, 0, sizeof PALETTE); }

void setcolor(uint8_t index, uint8_t red, uint8_t green, uint8_t blue) {
  outportb(0x3C8, index);
  outportb(0x3C9, red);
  outportb(0x3C9, green);
  outportb(0x3C9, blue);
}

void palread(FILE *f) {
  for (int i = 0; i < 256; i++) {
    uint8_t c[3] = {0, 0, 0};  // entries a short file does not supply stay black
    (void)!fread(c, 1, 3, f);
    memcpy(PALETTE + 3 * i, c, 3);
    setcolor((uint8_t)i, c[0], c[1], c[2]);
  }
}

static FILE *palopen(const char *path) {
  FILE *f = fopen(datapath(path), "rb");
  if (!f) doERROR("Can't open palette file: ", path);
  return f;
}

void loadpalette(const char *path) {
  FILE *f = palopen(path);
  palread(f);
  fclose(f);
}

void palettelevel(uint8_t level) {
  for (int i = 0; i < 256; i++) {
    const uint8_t *c = PALETTE + 3 * i;
    outportb(0x3C8, (uint8_t)i);
    for (int k = 0; k < 3; k++) outportb(0x3C9, c[k] < level ? c[k] : level);
  }
}

// One step of a fade: once a retrace is in progress, then the runtime's short
// pause. Where the pause ends before the retrace does, the next step falls
// into the same retrace, as it always did.
static void fadestep(uint8_t level) {
  vertwait();
  palettelevel(level);
  delay(25);
}

void fadeinpalette(const char *path) {
  FILE *f = palopen(path);
  uint8_t buf[PALBYTES];
  size_t n = fread(buf, 1, sizeof buf, f);
  fclose(f);
  palparse(buf, n, PALETTE);
  for (int level = 0; level <= 63; level++) fadestep((uint8_t)level);
}

void fadeoutpalette() {
  for (int level = 63; level >= 0; level--) fadestep((uint8_t)level);
}

void blankpalette() {
  for (int i = 0; i < 256; i++) setcolor((uint8_t)i, 0, 0, 0);
}
