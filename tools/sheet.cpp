// The contact sheet of the data set.
#include "tools/sheet.h"

#include <algorithm>
#include <cctype>

#include "gfx/font.h"
#include "tools/datalist.h"
#include "tools/gdfiles.h"
#include "tools/pngio.h"
#include "platform/machine/dac.h"

namespace {

// The sheet's pixels, three bytes each, filled with the background colour at the start.
struct Rgb {
  int w, h;
  std::vector<uint8_t> px;
  Rgb(int w_, int h_) : w(w_), h(h_), px((size_t)w_ * h_ * 3) {
    for (size_t i = 0; i < px.size(); i += 3) px[i] = 34, px[i + 1] = 36, px[i + 2] = 44;
  }
  // Drops points outside the sheet, so label and draw need no clipping of their own.
  void set(int x, int y, int r, int g, int b) {
    if (x < 0 || y < 0 || x >= w || y >= h) return;
    uint8_t *p = &px[((size_t)y * w + x) * 3];
    p[0] = (uint8_t)r, p[1] = (uint8_t)g, p[2] = (uint8_t)b;
  }
};

// File names in the game's own 6 x 6 font (upper case only).
void label(Rgb &s, int x, int y, const std::string &text) {
  for (char ch : text) {
    int c = std::toupper((unsigned char)ch);
    // Characters the font lacks show as a question mark, so the label keeps its length.
    if (c < 32 || c > 96) c = '?';
    const uint8_t *g = FONT + (c - 32) * 36;
    for (int r = 0; r < 6; r++)
      for (int k = 0; k < 6; k++)
        if (g[r * 6 + k]) s.set(x + k, y + r, 220, 220, 200);
    x += 6;
  }
}

// Repeats pixels by whole division: at scale 4, sheet columns 4 to 7 show picture column 1. Colour
// 0 is painted like the others, in its palette colour.
void draw(Rgb &s, const Canvas &c, const Palette &p, int x, int y, int scale) {
  for (int j = 0; j < c.h * scale; j++)
    for (int i = 0; i < c.w * scale; i++) {
      int v = c.px[(size_t)(j / scale) * c.w + i / scale];
      s.set(x + i, y + j, dac8(p.r(v)), dac8(p.g(v)), dac8(p.b(v)));
    }
}

struct Placer {  // lays cells out in rows, left to right
  // The next cell's corner and the height of the tallest cell in the row so far.
  int width, x = 8, y = 8, rowh = 0;
  void place(int w, int h, int &px, int &py) {
    // Starts a new row when the cell would cross the 8-pixel right margin. On a sheet 1320 wide, x
    // = 1200 and w = 120 reach 1320, past 1312, so the cell wraps.
    if (x + w > width - 8) x = 8, y += rowh + 8, rowh = 0;
    px = x, py = y;
    x += w + 8;
    rowh = std::max(rowh, h);
  }
  void newsection() {
    // Does nothing on an empty row, so an empty section adds no gap.
    if (rowh) x = 8, y += rowh + 16, rowh = 0;
  }
};

}  // namespace

bool makesheet(const std::string &dir, const std::string &out, std::string &err) {
  const int W = 1320;
  // Filled completely before any Item is made: items point into this vector, and adding to it
  // later could move the palettes.
  std::vector<std::pair<std::string, Palette>> pals;
  for (auto &d : datafiles())
    if (d.kind == PALETTEFILE) {
      Palette p;
      if (!readpdfile(dir + "/" + d.name, p, err)) return false;
      pals.push_back({d.name, p});
    }
  auto palof = [&](const std::string &n) -> const Palette & {
    for (auto &p : pals)
      if (p.first == n) return p.second;
    // An unknown name gets the first palette, so the data list must hold at least one.
    return pals[0].second;
  };
  struct Item {
    std::string name;
    Canvas c;
    const Palette *p;
    int scale;
  };
  std::vector<std::vector<Item>> sections(4);
  for (auto &d : datafiles()) {
    if (d.kind == PALETTEFILE || d.kind == SOUNDFILE) continue;
    Item it{d.name, Canvas(), &palof(d.pal), 1};
    if (!readgdfile(dir + "/" + d.name, it.c, err)) return false;
    // Four sections: sprites at scale 4, pictures at 3, narrower screens at 2 and screens 320 wide
    // at 1. A 150 x 120 screen is thus shown 300 x 240.
    int sec = d.kind == SPRITE ? 0 : d.kind == PICTURE ? 1 : it.c.w == 320 ? 3 : 2;
    it.scale = sec == 0 ? 4 : sec == 1 ? 3 : sec == 2 ? 2 : 1;
    sections[sec].push_back(it);
  }
  // Two passes: measure the height, then draw.
  int height = 1;
  // Both passes place the same cells in the same order, which is what makes the measured height
  // right for the drawing. In the first the sheet is one row high and nothing is drawn.
  for (int pass = 0; pass < 2; pass++) {
    Rgb s(W, height);
    Placer pl{W};
    for (auto &sec : sections) {
      for (auto &it : sec) {
        // The name may be wider than the picture: fireship.gd needs 11 * 6 = 66 pixels, the sprite
        // 48. The 10 rows below hold a gap of 3, letters of 6 and one spare.
        int w = std::max(it.c.w * it.scale, (int)it.name.size() * 6), h = it.c.h * it.scale + 10;
        int x, y;
        pl.place(w, h, x, y);
        if (pass) {
          draw(s, it.c, *it.p, x, y, it.scale);
          label(s, x, y + it.c.h * it.scale + 3, it.name);
        }
      }
      pl.newsection();
    }
    for (auto &p : pals) {
      int x, y;
      pl.place(16 * 10, 16 * 10 + 10, x, y);
      if (!pass) continue;
      // Sixteen swatches to a row, 10 x 10 pixels each: colour 35 is column 3, row 2, so it starts
      // at x + 30, y + 20.
      for (int i = 0; i < 256; i++)
        for (int j = 0; j < 100; j++)
          s.set(x + (i % 16) * 10 + j % 10, y + (i / 16) * 10 + j / 10, dac8(p.second.r(i)), dac8(p.second.g(i)),
                dac8(p.second.b(i)));
      label(s, x, y + 163, p.first);
    }
    pl.newsection();
    // newsection has already moved y below the last row and set rowh to 0.
    if (!pass) height = pl.y + pl.rowh + 8;
    else return writepngrgb(out, s.w, s.h, s.px, err);
  }
  return true;
}
