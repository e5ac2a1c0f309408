// The panel burst that opens every panel of the front end, and the ship zoom
// into the starfield.
#include <cstring>

#include "drivers/adlib.h"
#include "drivers/clock.h"
#include "effects/star.h"
#include "game/quin.h"
#include "gfx/vga256.h"
#include "platform/pc.h"

// A strip grows from the centre to the full height, then a band to the full
// width, one rising blip per step; a dimension of 9 or less takes no step.
void exp3D(int16_t x, int16_t y, int16_t w, int16_t h, uint8_t light, uint8_t dark, uint8_t fill) {
  const int16_t cx = (int16_t)(x + (w >> 1)), cy = (int16_t)(y + (h >> 1));
  for (int16_t m = 4; m < (h >> 1); m = (int16_t)(m + (h >> 5) + 1)) {
    bar((int16_t)(cx - 4), (int16_t)(cy - m), 4, (int16_t)(2 * m), fill);
    delay(75);
    dovoice(1, 10, (uint16_t)(m / 2));
  }
  for (int16_t m = 4; m < (w >> 1); m = (int16_t)(m + (w >> 5) + 1)) {
    bar((int16_t)(cx - m), y, (int16_t)(2 * m), h, fill);
    delay(75);
    dovoice(1, 11, (uint16_t)(m / 2));
  }
  bar3D(x, y, w, h, light, dark, fill);
}

// Shrinks the ship into the starfield, then shows the screen the caller put
// into workscreenraw. Nothing calls it at present.
void shipzoomin() {
  initstars();
  fadeoutpalette();
  bar(0, 0, 320, 200, 0);
  loadpalette("standard.pd");
  for (int16_t n = 190; n >= 2; n--) {
    TICK = 0;
    const int16_t a = (int16_t)(160 - n / 2), t = (int16_t)(n / 16 + 5);
    box((int16_t)(a - 1), (int16_t)(t - 1), (int16_t)(n + 2), (int16_t)(n + 2), 0);
    box((int16_t)(a - 2), (int16_t)(t - 2), (int16_t)(n + 4), (int16_t)(n + 4), 0);
    // The largest frames reach past row 199 and, unclipped like every figure,
    // wrap into the top rows of the display's segment; that is intended.
    putresizegd(a, t, n, n, sprframe(shippic, 1));
    for (int i = 0; i < STARS; i++) dostar(i);
    while (TICK < 2) hlt();
  }
  fadeoutpalette();
  memcpy(VIDEO, workscreenraw, PAGESIZE);
  fadeinpalette("standard.pd");
}
