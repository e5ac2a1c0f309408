// Text on the work page: one glyph, strings at the cursor with its wrap,
// and formatted text through an 82-byte buffer.
#include <cstdarg>

#include "gfx/vga256.h"
#include "platform/pc.h"

namespace {
struct fontvars {
  int16_t FONTX = 0, FONTY = 0;
  uint8_t FONTCOLOR = 15, FONTBACK = 16;
};
fontvars FONTVARS;  // the cursor and the colours, their load values above
}  // namespace

int16_t &FONTX = FONTVARS.FONTX, &FONTY = FONTVARS.FONTY;
uint8_t &FONTCOLOR = FONTVARS.FONTCOLOR, &FONTBACK = FONTVARS.FONTBACK;

void resetfont() { FONTVARS = fontvars{}; }

// What a character without a glyph draws: the outline of its 5 x 5 design.
static const uint8_t NOGLYPH[36] = {
    1, 1, 1, 1, 1, 0, 1, 0, 0, 0, 1, 0, 1, 0, 0, 0, 1, 0,
    1, 0, 0, 0, 1, 0, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0,
};

void putchr(int16_t x, int16_t y, char ch) {
  uint8_t c = (uint8_t)ch;
  if (c >= 'a' && c <= 'z') c = (uint8_t)(c - 'a' + 'A');
  const uint8_t *g = c >= 32 && c <= 96 ? FONT + (c - 32) * 36 : NOGLYPH;
  uint8_t *p = SEGPTR(WORKPAGE);
  uint16_t off = (uint16_t)(y * SCRW + x);
  for (int r = 0; r < FONTYS; r++, off = (uint16_t)(off + SCRW - FONTXS))
    for (int k = 0; k < FONTXS; k++, off = (uint16_t)(off + 1)) {
      if (*g++) p[off] = FONTCOLOR;
      else if (FONTBACK) p[off] = FONTBACK;
    }
}

void gprint(const char *s) {
  for (; *s; s++) {
    if (*s == '\n') {
      FONTX = 0;
      FONTY = (int16_t)(FONTY + FONTYS);
      continue;
    }
    putchr(FONTX, FONTY, *s);
    FONTX = (int16_t)(FONTX + FONTXS);
    if (FONTX > 319) {
      FONTX = 0;
      FONTY = (int16_t)(FONTY + FONTYS);
    }
  }
}

void gprintxy(int16_t x, int16_t y, const char *s) {
  FONTX = x;
  FONTY = y;
  gprint(s);
}

// The original formatted with vsprintf and overran its 82 bytes on longer
// output; we cut the text at 81 characters instead.
void gprintf(const char *format, ...) {
  char buf[82];
  va_list ap;
  va_start(ap, format);
  vsnprintf(buf, sizeof buf, format, ap);
  va_end(ap);
  gprint(buf);
}

void gprintfxy(int16_t x, int16_t y, const char *format, ...) {
  char buf[82];
  va_list ap;
  va_start(ap, format);
  vsnprintf(buf, sizeof buf, format, ap);
  va_end(ap);
  FONTX = x;
  FONTY = y;
  gprint(buf);
}
