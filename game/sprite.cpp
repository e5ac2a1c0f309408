// The collision routines. All eight share one scan over the sprite's
// rectangle: rows top to bottom, pixels left to right, the page offset in
// 16 bits (a row that runs over the segment's end goes on at its start).
#include "game/sprite.h"

#include "gfx/vga256.h"
#include "platform/pc.h"

namespace {
struct pages {
  uint8_t *work = SEGPTR(WORKPAGE);
  uint8_t *coll = SEGPTR(COLLPAGE);
  uint8_t *back = SEGPTR(BACKPAGE);
};

// stretches calls f(offset, sprite pixels, n) for each row of the rectangle:
// one stretch, or two where it runs over the end of the segment, so that the
// pixels of a stretch lie side by side and the loop over them is a plain one.
// scan calls f(offset, sprite pixel) for every pixel; the routines for which
// the sprite serves only for its size (pixels = false) never read its pixel
// bytes.
template <class F>
inline void stretches(int16_t x, int16_t y, const uint8_t *sprite, F f) {
  uint16_t w = (uint16_t)(sprite[0] * 2), h = (uint16_t)(sprite[1] * 2);
  uint16_t off = (uint16_t)(y * SCRW + x);
  const uint8_t *px = sprite + 2;
  for (uint16_t r = 0; r < h; r++) {
    uint32_t first = w < 65536u - off ? w : 65536u - off;  // the pixels before the segment ends
    f(off, px, first);
    if (first < w) f(0, px + first, w - first);
    px += w;
    off = (uint16_t)(off + SCRW);
  }
}

template <bool pixels = true, class F>
inline void scan(int16_t x, int16_t y, const uint8_t *sprite, F f) {
  stretches(x, y, sprite, [&](uint32_t from, const uint8_t *sp, uint32_t n) {
    for (uint32_t c = 0; c < n; c++) f(from + c, pixels ? sp[c] : (uint8_t)0);
  });
}
}  // namespace

void putsprcol(int16_t x, int16_t y, const uint8_t *sprite, uint8_t id) {
  pages p;
  scan(x, y, sprite, [&](uint32_t o, uint8_t s) {
    if (s) p.work[o] = s, p.coll[o] = id;
  });
}

void ovlsprcol(int16_t x, int16_t y, const uint8_t *sprite, uint8_t id) {
  pages p;
  scan(x, y, sprite, [&](uint32_t o, uint8_t s) {
    if (s && p.coll[o] == 0) p.work[o] = s, p.coll[o] = id;
  });
}

void remsprcol(int16_t x, int16_t y, const uint8_t *sprite) {
  pages p;
  scan(x, y, sprite, [&](uint32_t o, uint8_t s) {
    if (s) p.work[o] = 0, p.coll[o] = 0;
  });
}

void clrsprcol(int16_t x, int16_t y, const uint8_t *sprite, uint8_t id) {
  pages p;
  scan<false>(x, y, sprite, [&](uint32_t o, uint8_t) {
    if (p.coll[o] == id) p.work[o] = p.back[o], p.coll[o] = 0;
  });
}

void clrgdcol(int16_t x, int16_t y, const uint8_t *sprite) {
  pages p;
  scan<false>(x, y, sprite, [&](uint32_t o, uint8_t) {
    if (p.coll[o] < ID_SPIDER) p.work[o] = p.back[o], p.coll[o] = 0;
  });
}

// The highest id as a maximum over the rectangle (0 where the pixel does not
// count), which the compiler can take many pixels at a time.
uint8_t chksprcol(int16_t x, int16_t y, const uint8_t *sprite, uint8_t id) {
  const uint8_t *coll = SEGPTR(COLLPAGE);
  uint8_t m = 0;
  stretches(x, y, sprite, [&](uint32_t o, const uint8_t *sp, uint32_t n) {
    const uint8_t *c = coll + o;
    uint8_t top = 0;
    for (uint32_t i = 0; i < n; i++) {
      uint8_t b = sp[i] && c[i] != id ? c[i] : 0;
      top = b > top ? b : top;
    }
    m = top > m ? top : m;
  });
  return m;
}

void delsprcol(int16_t x, int16_t y, const uint8_t *sprite, uint8_t id) {
  pages p;
  scan<false>(x, y, sprite, [&](uint32_t o, uint8_t) {
    if (p.coll[o] == id) p.work[o] = 0, p.coll[o] = 0;
  });
}

void delgdcol(int16_t x, int16_t y, const uint8_t *sprite) {
  pages p;
  scan<false>(x, y, sprite, [&](uint32_t o, uint8_t) { p.work[o] = 0, p.coll[o] = 0; });
}
