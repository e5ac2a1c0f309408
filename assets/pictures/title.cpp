// The title picture, "title.gd" in "standard.pd": the game's name over a
// mushroom meadow at night, with the snake winding along the bottom. The
// middle (110, 50) 100 x 100 is covered by the title panel.
#include <cmath>

#include "tools/lettering.h"
#include "tools/picture.h"

static double sky(int x, int y, void *) {
  double n = fbm(x / 60.0, y / 25.0, 3, 21) * 0.25;
  return std::min(1.0, (double)y / 200.0 * 0.9 + n);
}

static void meadow(Canvas &c, const Assets &A) {
  // Rolling hills in dark green, lighter towards the front.
  for (int x = 0; x < 320; x++) {
    double h1 = 128 + 10 * std::sin(x / 37.0) + 6 * std::sin(x / 13.0 + 1);
    double h2 = 156 + 7 * std::sin(x / 23.0 + 2) + 4 * std::sin(x / 9.0);
    for (int y = (int)h1; y < 200; y++) c.set(x, y, rampdither(48, 51, (y - h1) / 80.0, x, y));
    for (int y = (int)h2; y < 200; y++) c.set(x, y, rampdither(49, 53, (y - h2) / 50.0, x, y));
  }
  // Mushrooms: big ones at the sides, small ones scattered in between.
  struct M { int f, x, y, s; } ms[] = {{0, 8, 92, 4}, {4, 262, 96, 4}, {2, 40, 132, 3}, {6, 226, 130, 3},
                                       {1, 72, 150, 2}, {7, 216, 156, 2}, {3, 14, 160, 2}, {5, 290, 152, 2},
                                       {8, 92, 168, 1}, {2, 300, 176, 1}, {5, 120, 158, 1}, {0, 190, 160, 1}};
  for (auto &m : ms) blitscaled(c, A.grid("mush" + std::to_string(m.f) + ".gd"), m.x, m.y, m.s);
  // Rocks in the grass.
  blitscaled(c, A.grid("rock2.gd"), 60, 176, 2);
  blitscaled(c, A.grid("rock6.gd"), 244, 178, 2);
}

static void snake(Canvas &c, const Assets &A) {
  // Nine segments along a wave at the bottom, the head leading to the right.
  const Canvas &body = A.grid("snake1.gd"), &head = A.grid("snake2.gd");
  for (int i = 0; i < 9; i++) {
    int x = 40 + i * 22, y = 162 + (int)std::lround(5 * std::sin(i * 0.9));
    blitscaled(c, i == 8 ? head : body, x, y, 2);
  }
}

PICTURE("title.gd", title) {
  Canvas c(320, 200, 1);
  shaderamp(c, 1, 208, 219, sky, nullptr);
  Rng r(1995);
  for (int i = 0; i < 90; i++) {  // stars in the steel greys (the starfield's own colours)
    int x = r.below(320), y = r.below(120);
    c.set(x, y, (uint8_t)(22 + r.below(10)));
  }
  fillcircle(c, 286, 66, 11, 205);  // the moon
  fillcircle(c, 290, 63, 10, 201);
  fillcircle(c, 283, 62, 2.5, 207);
  meadow(c, A);
  snake(c, A);
  // The name across the top.
  Lettering l;
  l.sx = 3, l.sy = 3;
  l.first = 102, l.last = 125;
  l.outline = 16, l.thick = 1;
  l.shadow = 4, l.shadowdx = 2, l.shadowdy = 2;
  l.bevel = 127;
  paste(c, letter(A.font("bold"), "QUINTREL'95", l), 160, 8);
  fonttext(c, 160 - 6 * 12, 193, "(C) 1995 FUZZLE SOFTWARE", 7);
  return c;
}
