// The dot dissolve. Every opaque pixel of the sprite becomes a dot that starts
// at a random point of the screen and reaches its place in exactly 128 equal
// steps; the sprite is visited column by column, n dots a batch.
#include "effects/happydot.h"

#include "drivers/adlib.h"
#include "drivers/rnd.h"
#include "gfx/fatal.h"
#include "gfx/vga256.h"
#include "platform/pc.h"

namespace {

// Starts record d on its way to (tx, ty). Random draws: x first, then y.
void launch(flydot &d, uint8_t colour, int16_t tx, int16_t ty) {
  int16_t startx = (int16_t)((int32_t)rand15() * 320 / 32768);
  int16_t starty = (int16_t)((int32_t)rand15() * 200 / 32768);
  d.colour = colour;
  d.stepx = (int16_t)(tx - startx);
  d.stepy = (int16_t)(ty - starty);
  d.xpos = (uint16_t)(startx * 128);
  d.ypos = (uint16_t)(starty * 128);
  d.offset = (uint16_t)((d.ypos >> 7) * 320 + (d.xpos >> 7));
  d.saved = VIDEO[d.offset];
}

// One step of every dot: put back what it covered, move, save, draw.
void stepdots(flydot *dots, uint16_t n) {
  for (uint16_t i = 0; i < n; i++) {
    flydot &d = dots[i];
    if (d.colour == 0) continue;
    uint16_t old = d.offset;
    d.xpos = (uint16_t)(d.xpos + d.stepx);
    d.ypos = (uint16_t)(d.ypos + d.stepy);
    d.offset = (uint16_t)((d.ypos >> 7) * 320 + (d.xpos >> 7));
    VIDEO[old] = d.saved;
    d.saved = VIDEO[d.offset];
    VIDEO[d.offset] = d.colour;
  }
}

}  // namespace

void happydotspr(int16_t x, int16_t y, uint8_t *sprite, uint16_t n) {
  const int16_t w = (int16_t)(2 * sprite[0]), h = (int16_t)(2 * sprite[1]);
  const uint8_t *pix = sprite + 2;
  flydot *dots = (flydot *)farmalloc((uint32_t)n * sizeof(flydot));
  if (!dots) doERROR("malloc failed in happydotspr() ", "[ABORTED: not enough memory!]");

  int16_t col = 0, row = 0;  // the visiting position persists across batches
  while (col < w) {
    for (uint16_t i = 0; i < n;) {
      if (row >= h) {
        row = 0;
        col++;
      }
      if (col >= w) {
        dots[i++].colour = 0;
        continue;
      }
      uint8_t c = pix[row * w + col];
      if (c != 0) launch(dots[i++], c, (int16_t)(x + col), (int16_t)(y + row));
      row++;
    }
    for (int step = 0; step < DOTSTEPS; step++) {
      dovoice(0, 20, (uint16_t)step);
      stepdots(dots, n);
      delay(1);
    }
    // A later dot's put-back may have covered an earlier one: draw them all again.
    for (uint16_t i = 0; i < n; i++)
      if (dots[i].colour) VIDEO[dots[i].offset] = dots[i].colour;
  }
  farfree((uint8_t *)dots);
}
