// The three boot splashes, each in its own palette: the maker's logo
// ("fuzzle.gd", "fuzzle.pd"), the game's logo ("quintrel.gd", "quintrel.pd")
// and the third logo ("pavane.gd", "pavane.pd").
#include <cmath>

#include "tools/lettering.h"
#include "tools/picture.h"

static double rampy(int x, int y, void *arg) {
  (void)x;
  return (double)y / 199.0 * *(double *)arg;
}

// The maker: a fuzzy orange ball with big eyes, over its name in gold.
PICTURE("fuzzle.gd", fuzzle) {
  Canvas c(320, 200, 1);
  double k = 1.0;
  shaderamp(c, 1, 0, 31, rampy, &k);
  Rng r(7);
  for (int i = 0; i < 120; i++) c.set(r.below(320), r.below(200), (uint8_t)(100 + r.below(12)));
  // Fur: a ball of short strokes, lighter towards the top left.
  for (int i = 0; i < 9000; i++) {
    double a = r.unit() * 2 * M_PI, d = std::sqrt(r.unit()) * 46;
    double x = 160 + d * std::cos(a), y = 72 + d * std::sin(a) * 0.92;
    double light = 0.5 + 0.5 * ((160 - x) + (72 - y)) / 92.0 + 0.15 * (1 - d / 46);
    uint8_t col = rampdither(34, 62, std::max(0.0, std::min(1.0, light)), (int)x, (int)y);
    double dx = std::cos(a) * 2, dy = std::sin(a) * 2;
    line(c, (int)x, (int)y, (int)(x + dx), (int)(y + dy), col);
  }
  for (int s = -1; s <= 1; s += 2) {  // eyes
    fillellipse(c, 160 + s * 17, 64, 12, 14, 111);
    fillellipse(c, 160 + s * 17, 64, 12, 14, 110);
    fillellipse(c, 162 + s * 15, 67, 7, 8, 120);
    fillellipse(c, 163 + s * 15, 68, 4, 5, 96);
    fillcircle(c, 160 + s * 15, 63, 2.2, 111);
  }
  fillellipse(c, 160, 86, 6, 4, 138);  // nose
  fillcircle(c, 158, 85, 1.5, 142);
  for (int x = 146; x <= 174; x++) fillcircle(c, x, 95 - 0.02 * (x - 160) * (x - 160), 1.2, 36);  // smile
  Lettering l;
  l.sx = 4, l.sy = 4;
  l.first = 68, l.last = 94;
  l.outline = 1, l.thick = 1;
  l.shadow = 2, l.shadowdx = 3, l.shadowdy = 3;
  l.bevel = 95;
  paste(c, letter(A.font("bold"), "FUZZLE", l), 160, 122);
  Lettering s = l;
  s.sx = s.sy = 2, s.shadowdx = s.shadowdy = 2;
  s.first = 100, s.last = 111, s.bevel = 0;
  paste(c, letter(A.font("bold"), "SOFTWARE", s), 160, 168);
  return c;
}

// The game: its name in fire over a snake winding through a green glow.
PICTURE("quintrel.gd", quintrelsplash) {
  Canvas c(320, 200, 1);
  for (int y = 0; y < 200; y++)
    for (int x = 0; x < 320; x++) {
      double d = std::hypot((x - 160) / 180.0, (y - 100) / 120.0);
      c.set(x, y, rampdither(0, 31, std::max(0.0, 1 - d) * 0.9 + 0.1 * fbm(x / 30.0, y / 30.0, 3, 3), x, y));
    }
  // The snake: a chain of shaded balls along a curve, head at the right.
  for (int i = 0; i < 26; i++) {
    double t = i / 25.0;
    double x = 24 + t * 262, y = 150 + 26 * std::sin(t * 2 * M_PI * 1.3);
    double rr = 10 + 2 * std::sin(t * 9);
    for (int yy = (int)(y - rr); yy <= (int)(y + rr); yy++)
      for (int xx = (int)(x - rr); xx <= (int)(x + rr); xx++) {
        double u = (xx - x) / rr, v = (yy - y) / rr;
        if (u * u + v * v > 1) continue;
        double light = 1 - std::hypot(u + 0.4, v + 0.45) / 1.6;
        c.set(xx, yy, rampdither(34, 62, std::max(0.0, light), xx, yy));
      }
    if (i == 25) {
      fillcircle(c, x + 3, y - 4, 3.5, 111);
      fillcircle(c, x + 4, y - 4, 1.6, 96);
      for (int k = 0; k < 8; k++) c.set((int)x + 10 + k, (int)y + 2 + (k > 5 ? k - 5 : 0), 124);  // tongue
    }
  }
  Lettering l;
  l.sx = 4, l.sy = 5;
  l.first = 66, l.last = 94;
  l.outline = 1, l.thick = 2;
  l.shadow = 128, l.shadowdx = 3, l.shadowdy = 3;
  l.bevel = 95;
  paste(c, letter(A.font("bold"), "QUINTREL", l), 160, 22);
  Lettering s;
  s.sx = 3, s.sy = 3;
  s.first = 140, s.last = 159;
  s.outline = 1, s.thick = 1;
  paste(c, letter(A.font("bold"), "'95", s), 262, 78);
  return c;
}

// The third logo: a peacock's fan as a crest, over the name in silver.
PICTURE("pavane.gd", pavane) {
  Canvas c(320, 200, 1);
  double k = 0.9;
  shaderamp(c, 1, 0, 31, rampy, &k);
  const double cx = 160, cy = 112;
  for (int f = 0; f < 15; f++) {  // feathers
    double a = M_PI * (0.06 + 0.88 * f / 14.0);
    double ex = cx - std::cos(a) * 78, ey = cy - std::sin(a) * 78;
    for (double t = 0; t < 1; t += 0.004) {
      double x = cx + (ex - cx) * t, y = cy + (ey - cy) * t;
      double w = 1 + 9 * t * t;
      fillellipse(c, x, y, w * 0.6, w * 0.6, rampdither(112, 127, t, (int)x, (int)y));
    }
    fillellipse(c, ex, ey, 9, 11, 120);
    fillellipse(c, ex, ey, 6, 8, 74);
    fillellipse(c, ex, ey, 4, 5, 104);
    fillellipse(c, ex, ey, 2, 3, 96);
  }
  fillellipse(c, cx, cy, 14, 16, 100);  // the body of the crest
  fillellipse(c, cx - 3, cy - 4, 6, 7, 108);
  Lettering l;
  l.sx = 4, l.sy = 4;
  l.first = 40, l.last = 63;
  l.outline = 1, l.thick = 1;
  l.shadow = 4, l.shadowdx = 3, l.shadowdy = 3;
  l.bevel = 63;
  paste(c, letter(A.font("bold"), "PAVANE", l), 160, 128);
  Lettering s = l;
  s.sx = s.sy = 1;
  s.first = 70, s.last = 94, s.bevel = 0, s.shadowdx = s.shadowdy = 1;
  paste(c, letter(A.font("bold"), "PRODUCTIONS", s), 160, 176);
  return c;
}
