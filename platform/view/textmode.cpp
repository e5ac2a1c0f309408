// The text screen as a picture (see textmode.h).
#include "platform/view/textmode.h"

#include <cstdlib>
#include <sstream>
#include <string>

extern const char *const TEXT_FONT_SOURCE;  // assets/textmode/font.txt, built in

namespace {

const int SRCW = 5, SRCH = 8, BODY = 7;  // the source grid: seven body rows, one below the baseline

struct font {
  uint8_t glyph[96][TEXT_CELLH];  // 32..126, and 127 for the box
};

// One source row (bit 4 the leftmost of five) as an 8-pixel cell row: one
// pixel in from the left, each stroke a pixel wider to the right where the
// source has two clear pixels after it, so no gap between strokes closes.
uint8_t widen(unsigned row) {
  uint8_t out = 0;
  for (int c = 0; c < SRCW; c++) {
    if (!(row >> (SRCW - 1 - c) & 1)) continue;
    out |= (uint8_t)(0x80 >> (c + 1));
    bool clear1 = c + 1 >= SRCW || !(row >> (SRCW - 2 - c) & 1);
    bool clear2 = c + 2 >= SRCW || !(row >> (SRCW - 3 - c) & 1);
    if (clear1 && clear2) out |= (uint8_t)(0x80 >> (c + 2));
  }
  return out;
}

font parse() {
  font f{};
  // the box for what the font has no glyph for
  for (int y = 2; y < 15; y++) f.glyph[95][y] = y == 2 || y == 14 ? 0x7C : 0x44;
  std::istringstream in(TEXT_FONT_SOURCE);
  std::string line;
  int code = -1, row = 0;
  while (std::getline(in, line)) {
    if (line.compare(0, 6, "glyph ") == 0) {
      code = atoi(line.c_str() + 6);
      row = 0;
      continue;
    }
    if (code < 32 || code > 126 || row >= SRCH || line.size() < (size_t)SRCW) continue;
    if (line.find_first_not_of(".#") < (size_t)SRCW) continue;
    unsigned bits = 0;
    for (int c = 0; c < SRCW; c++) bits = bits << 1 | (line[c] == '#');
    uint8_t *g = f.glyph[code - 32];
    // a blank top row, each body row twice, the descender row once
    if (row < BODY) g[1 + 2 * row] = g[2 + 2 * row] = widen(bits);
    else g[1 + 2 * BODY] = widen(bits);
    row++;
  }
  return f;
}

const font &thefont() {
  static const font f = parse();
  return f;
}

}  // namespace

const uint8_t *text_glyph(uint8_t c) {
  return thefont().glyph[c >= 32 && c <= 126 ? c - 32 : 95];
}

uint32_t text_colour(int k) {
  // the text mode's 16: the eight at two thirds, brown's green halved, and
  // the same again a third brighter
  static const uint32_t C[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                                 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
  return C[k & 15];
}

void text_draw(const uint8_t *cells, int cursor, uint32_t *px) {
  for (int r = 0; r < TEXT_ROWS; r++)
    for (int c = 0; c < TEXT_COLS; c++) {
      int at = r * TEXT_COLS + c;
      uint8_t ch = cells[2 * at], attr = cells[2 * at + 1];
      uint32_t fg = text_colour(attr & 15), bg = text_colour(attr >> 4 & 7);
      const uint8_t *g = ch == 0 || ch == 32 ? nullptr : text_glyph(ch);
      for (int y = 0; y < TEXT_CELLH; y++) {
        uint8_t bits = g ? g[y] : 0;
        if (at == cursor && y >= TEXT_CELLH - 3 && y < TEXT_CELLH - 1) bits = 0xFF;  // the underline cursor
        uint32_t *p = px + (size_t)(r * TEXT_CELLH + y) * TEXT_W + c * TEXT_CELLW;
        for (int x = 0; x < TEXT_CELLW; x++) p[x] = bits & (0x80 >> x) ? fg : bg;
      }
    }
}
