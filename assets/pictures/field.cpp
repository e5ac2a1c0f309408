// The play field's background, "backgnd0.gd" in "standard.pd": a dark night
// meadow, dark enough that every sprite stands out on it.
#include <cmath>

#include "tools/picture.h"

static double ground(int x, int y, void *) {
  double n = fbm(x / 38.0, y / 30.0, 4, 7);
  double d = std::hypot((x - 160) / 200.0, (y - 110) / 140.0);  // a faint light in the middle
  return std::max(0.0, std::min(1.0, 0.55 * n + 0.35 * (1 - d) - 0.05));
}

PICTURE("backgnd0.gd", backgnd0) {
  Canvas c(320, 200, 1);
  shaderamp(c, 1, 208, 213, ground, nullptr);  // night blue, only its darkest sixth
  Rng r(95);
  // Tufts of dark grass and a few pebbles, scattered over the meadow.
  for (int i = 0; i < 260; i++) {
    int x = r.below(320), y = 14 + r.below(186);
    uint8_t g = (uint8_t)(49 + r.below(2));
    if (r.below(4)) {
      c.set(x, y, g), c.set(x - 1, y - 1, g), c.set(x + 1, y - 2, g), c.set(x, y - 1, (uint8_t)(g + 1));
    } else {
      c.set(x, y, 82), c.set(x + 1, y, 81);
    }
  }
  // Faint specks of starlight dust.
  for (int i = 0; i < 70; i++) c.set(r.below(320), 14 + r.below(186), (uint8_t)(214 + r.below(3)));
  return c;
}
