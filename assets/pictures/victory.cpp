// The creature's pit, "victory.gd", drawn in heat values for "fire.pd"
// (0 cold and black to 255 white-hot): a cavern with the creature glaring
// down, a dark band for the three lines of text (y = 78 to 100, printed in
// heat 200), and the pit below, where the fire burns from y = 100 down and
// the burning ship stands at (154, 140).
#include <cmath>

#include "tools/picture.h"

static void cavern(Canvas &c) {
  for (int y = 0; y < 200; y++)
    for (int x = 0; x < 320; x++) {
      double n = fbm(x / 22.0, y / 18.0, 4, 666);
      // Rock walls glow a little where they are cracked; the middle is deep.
      double side = std::pow(std::fabs(x - 160) / 160.0, 2.2);
      double v = 10 + 70 * n * side + 30 * side;
      if (y < 70) v += 18 * (1 - y / 70.0) * n;
      c.set(x, y, (uint8_t)std::min(120.0, v));
    }
  // Glowing cracks in the walls.
  Rng r(13);
  for (int k = 0; k < 16; k++) {
    int x = k < 8 ? r.below(70) : 250 + r.below(70), y = r.below(190);
    for (int s = 0; s < 30; s++) {
      c.set(x, y, (uint8_t)(120 + r.below(60)));
      x += r.below(3) - 1, y += r.below(2) + (r.below(3) == 0 ? 0 : 0);
      if (r.below(2)) y++;
    }
  }
  // Stalactites hanging from the roof.
  for (int k = 0; k < 18; k++) {
    int x0 = 8 + k * 18 + r.below(8), len = 10 + r.below(22), w = 3 + r.below(4);
    for (int y = 0; y < len; y++) {
      int half = w * (len - y) / len;
      for (int x = x0 - half; x <= x0 + half; x++) c.set(x, y, (uint8_t)(4 + (x == x0 - half ? 40 : 0)));
    }
  }
}

static void creature(Canvas &c) {
  // A great dark head above the text band, its eyes and teeth the hottest.
  fillellipse(c, 160, 34, 62, 34, 6);
  fillellipse(c, 160, 22, 48, 22, 8);
  for (int s = -1; s <= 1; s += 2) {
    double ex = 160 + s * 24;
    fillellipse(c, ex, 30, 13, 7, 150);  // brow glow
    fillellipse(c, ex, 31, 10, 5, 235);
    fillellipse(c, ex + s * 1, 31, 3, 5, 255);
    // horns
    std::vector<double> horn = {160 + s * 40.0, 12, 160 + s * 70.0, -6, 160 + s * 52.0, 20};
    fillpoly(c, horn, 30);
  }
  // The grin: a curved slot with fangs.
  for (int x = 120; x <= 200; x++) {
    double t = (x - 160) / 40.0;
    int y0 = (int)(50 - 8 * (1 - t * t)), y1 = (int)(54 + 4 * (1 - t * t));
    for (int y = y0; y <= y1; y++) c.set(x, y, (uint8_t)(180 + 40 * (1 - std::fabs(t))));
  }
  for (int k = 0; k < 9; k++) {
    int x = 124 + k * 9;
    std::vector<double> fang = {(double)x, 44, x + 6.0, 44, x + 3.0, 53};
    fillpoly(c, fang, 6);
  }
}

static void pit(Canvas &c) {
  // The band for the text stays dark; below it the pit glows hotter and
  // hotter towards the bottom, where the fire takes over.
  for (int y = 70; y < 102; y++)
    for (int x = 0; x < 320; x++) c.set(x, y, (uint8_t)std::min<int>(c.get(x, y), 8 + (y > 96 ? (y - 96) * 6 : 0)));
  for (int y = 102; y < 200; y++)
    for (int x = 0; x < 320; x++) {
      double n = fbm(x / 14.0, y / 9.0, 3, 99);
      double v = (y - 100) * 0.8 + 70 * n - 10;  // a dull glow: the ship and the flames stand out
      c.set(x, y, (uint8_t)std::max(0.0, std::min(250.0, v)));
    }
  // Rock ledges on both sides of the pit.
  for (int x = 0; x < 320; x++) {
    int edge = x < 40 ? 110 + (int)(12 * std::sin(x / 9.0)) : x > 280 ? 112 + (int)(10 * std::sin(x / 7.0)) : 400;
    for (int y = edge; y < 200; y++) c.set(x, y, (uint8_t)(6 + ((x + y) % 7 == 0 ? 30 : 0)));
  }
}

PICTURE("victory.gd", victory) {
  Canvas c(320, 200, 0);
  cavern(c);
  creature(c);
  pit(c);
  return c;
}
