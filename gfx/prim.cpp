// Mode 13h, the retrace wait and the drawing primitives. Each primitive
// computes its start offset once and walks the page by fixed strides.
#include <cstring>

#include "gfx/vga256.h"
#include "platform/pc.h"

static inline uint16_t pixoff(int16_t x, int16_t y) { return (uint16_t)(y * SCRW + x); }

void initVGA256() {
  REGS16 r = {0x0013, 0, 0, 0};
  int86(0x10, &r, &r);
  VIDEO = MK_FP(VGASEG, 0);
  WORKPAGE = VGASEG;
}

void vertwait() {
  while (!(inportb(0x3DA) & 8)) hlt();
}

void putpixel(int16_t x, int16_t y, uint8_t colour) { SEGPTR(WORKPAGE)[pixoff(x, y)] = colour; }

uint8_t getpixel(int16_t x, int16_t y) { return SEGPTR(WORKPAGE)[pixoff(x, y)]; }

void hline(int16_t x, int16_t y, int16_t length, uint8_t colour) {
  if (length > 0) pagefill(WORKPAGE, pixoff(x, y), colour, (uint32_t)length);
}

void vline(int16_t x, int16_t y, int16_t length, uint8_t colour) {
  uint8_t *p = SEGPTR(WORKPAGE);
  uint16_t off = pixoff(x, y);
  for (int16_t n = length; n > 0; n--) {  // a length below 1 draws nothing
    p[off] = colour;
    off = (uint16_t)(off + SCRW);
  }
}

void bar(int16_t x, int16_t y, int16_t width, int16_t height, uint8_t colour) {
  uint16_t off = pixoff(x, y);
  for (int16_t r = height; r > 0; r--) {  // a height below 1 draws nothing
    if (width > 0) pagefill(WORKPAGE, off, colour, (uint32_t)width);
    off = (uint16_t)(off + SCRW);
  }
}

void box(int16_t x, int16_t y, int16_t width, int16_t height, uint8_t colour) {
  box3D(x, y, width, height, colour, colour);
}

void box3D(int16_t x, int16_t y, int16_t width, int16_t height, uint8_t topleft,
           uint8_t bottomright) {
  hline(x, y, width, topleft);
  vline(x, y, height, topleft);
  vline((int16_t)(x + width - 1), y, height, bottomright);
  hline(x, (int16_t)(y + height - 1), width, bottomright);
}

void bar3D(int16_t x, int16_t y, int16_t width, int16_t height, uint8_t topleft,
           uint8_t bottomright, uint8_t fill) {
  box3D(x, y, width, height, topleft, bottomright);
  bar((int16_t)(x + 1), (int16_t)(y + 1), (int16_t)(width - 2), (int16_t)(height - 2), fill);
}

// With the work page on the display this copies the screen onto itself.
void updatescreen() { memmove(SEGPTR(VGASEG), SEGPTR(WORKPAGE), PAGESIZE); }
