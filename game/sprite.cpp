// The collision routines. All eight share one scan over the sprite's
// rectangle: rows top to bottom, pixels left to right, the page offset
// computed once and advanced by 1 and by 320 - width, in 16 bits.
#include "game/sprite.h"

#include "gfx/vga256.h"
#include "platform/pc.h"

namespace {
struct pages {
  uint8_t *work = SEGPTR(WORKPAGE);
  uint8_t *coll = SEGPTR(COLLPAGE);
  uint8_t *back = SEGPTR(BACKPAGE);
};

// Calls f(offset, sprite pixel) for every pixel of the rectangle. The
// routines for which the sprite serves only for its size (pixels = false)
// never read its pixel bytes.
template <bool pixels = true, class F>
inline void scan(int16_t x, int16_t y, const uint8_t *sprite, F f) {
  uint16_t w = (uint16_t)(sprite[0] * 2), h = (uint16_t)(sprite[1] * 2);
  uint16_t off = (uint16_t)(y * SCRW + x);
  const uint8_t *px = sprite + 2;
  for (uint16_t r = 0; r < h; r++) {
    for (uint16_t c = 0; c < w; c++) {
      f(off, pixels ? *px : (uint8_t)0);
      off = (uint16_t)(off + 1);
      px++;
    }
    off = (uint16_t)(off + SCRW - w);
  }
}
}  // namespace

void putsprcol(int16_t x, int16_t y, const uint8_t *sprite, uint8_t id) {
  pages p;
  scan(x, y, sprite, [&](uint16_t o, uint8_t s) {
    if (s) p.work[o] = s, p.coll[o] = id;
  });
}

void ovlsprcol(int16_t x, int16_t y, const uint8_t *sprite, uint8_t id) {
  pages p;
  scan(x, y, sprite, [&](uint16_t o, uint8_t s) {
    if (s && p.coll[o] == 0) p.work[o] = s, p.coll[o] = id;
  });
}

void remsprcol(int16_t x, int16_t y, const uint8_t *sprite) {
  pages p;
  scan(x, y, sprite, [&](uint16_t o, uint8_t s) {
    if (s) p.work[o] = 0, p.coll[o] = 0;
  });
}

void clrsprcol(int16_t x, int16_t y, const uint8_t *sprite, uint8_t id) {
  pages p;
  scan<false>(x, y, sprite, [&](uint16_t o, uint8_t) {
    if (p.coll[o] == id) p.work[o] = p.back[o], p.coll[o] = 0;
  });
}

void clrgdcol(int16_t x, int16_t y, const uint8_t *sprite) {
  pages p;
  scan<false>(x, y, sprite, [&](uint16_t o, uint8_t) {
    if (p.coll[o] < ID_SPIDER) p.work[o] = p.back[o], p.coll[o] = 0;
  });
}

uint8_t chksprcol(int16_t x, int16_t y, const uint8_t *sprite, uint8_t id) {
  pages p;
  uint8_t m = 0;
  scan(x, y, sprite, [&](uint16_t o, uint8_t s) {
    uint8_t b = p.coll[o];
    if (s && b != id && b >= m) m = b;
  });
  return m;
}

void delsprcol(int16_t x, int16_t y, const uint8_t *sprite, uint8_t id) {
  pages p;
  scan<false>(x, y, sprite, [&](uint16_t o, uint8_t) {
    if (p.coll[o] == id) p.work[o] = 0, p.coll[o] = 0;
  });
}

void delgdcol(int16_t x, int16_t y, const uint8_t *sprite) {
  pages p;
  scan<false>(x, y, sprite, [&](uint16_t o, uint8_t) { p.work[o] = 0, p.coll[o] = 0; });
}
