// Lettering for the pictures.
#include "tools/lettering.h"

#include <algorithm>

#include "gfx/font.h"

Canvas letter(const Font &f, const std::string &text, const Lettering &l) {
  // Room for the outline and the shadow on all four sides. With thick 1 and a shadow of 1, 1 the
  // pad is 2 and the picture grows by 4 each way; thick counts even without an outline.
  int pad = l.thick + (l.shadow ? std::max(l.shadowdx, l.shadowdy) : 0);
  int w = textwidth(f, text, l.gap) * l.sx, h = l.height > 0 ? l.height : f.height * l.sy;
  Canvas mask(w, h);
  Canvas big(w, h);
  {
    Canvas m1(textwidth(f, text, l.gap), f.height);
    drawtext(m1, f, text, 0, 0, 1, l.gap);
    // Picks the nearest source row: a font 8 rows high set 12 high takes row 7 * 8 / 12 = 4 for y
    // = 7.
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++) mask.px[(size_t)y * w + x] = m1.get(x / l.sx, y * f.height / h);
  }
  Canvas out(w + 2 * pad, h + 2 * pad);
  for (int y = 0; y < h; y++)
    for (int x = 0; x < w; x++) {
      if (!mask.get(x, y)) continue;
      // Runs from 1 on the top row to 0 on the bottom one; a single row takes 1, which avoids
      // dividing by zero.
      double v = h > 1 ? 1.0 - (double)y / (h - 1) : 1;
      uint8_t col = rampdither(l.first, l.last, v, x, y);
      if (l.bevel && (!mask.get(x - 1, y) || !mask.get(x, y - 1))) col = (uint8_t)l.bevel;
      out.set(x + pad, y + pad, col);
    }
  if (l.outline)
    for (int t = 0; t < l.thick; t++) {
      // New pixels go into a copy, so those set in this pass do not spread further within it. A
      // pass thus adds one pixel in all eight directions.
      Canvas o = out;
      for (int y = 0; y < out.h; y++)
        for (int x = 0; x < out.w; x++) {
          if (out.get(x, y)) continue;
          bool near = false;
          for (int dy = -1; dy <= 1; dy++)
            for (int dx = -1; dx <= 1; dx++) near = near || out.get(x + dx, y + dy);
          if (near) o.set(x, y, (uint8_t)l.outline);
        }
      out = o;
    }
  if (l.shadow) {
    // Made after the outline, so the outline casts a shadow too.
    Canvas s(out.w, out.h);
    for (int y = 0; y < out.h; y++)
      for (int x = 0; x < out.w; x++)
        if (out.get(x - l.shadowdx, y - l.shadowdy)) s.set(x, y, (uint8_t)l.shadow);
    blit(s, out, 0, 0);
    out = s;
  }
  return out;
}

void paste(Canvas &c, const Canvas &word, int x, int y, bool centred) {
  blit(c, word, centred ? x - word.w / 2 : x, y);
}

void fonttext(Canvas &c, int x, int y, const std::string &text, uint8_t col) {
  for (char ch : text) {
    // Small letters become capitals. Codes outside 32 to 96 draw nothing but still take up six
    // pixels.
    int code = ch >= 'a' && ch <= 'z' ? ch - 32 : (unsigned char)ch;
    if (code >= 32 && code <= 96) {
      const uint8_t *g = FONT + (code - 32) * 36;
      for (int r = 0; r < 6; r++)
        for (int k = 0; k < 6; k++)
          if (g[r * 6 + k]) c.set(x + k, y + r, col);
    }
    x += 6;
  }
}
