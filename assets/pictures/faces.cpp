// Cirzo's four faces for the ship-loss gallery, "ozr14.gd" to "ozr44.gd",
// 150 x 120 in "standard.pd": a violet creature laughing at the player in
// four moods (1 roaring with laughter, 2 tongue out, 3 winking, 4 an evil
// grin).
#include <cmath>

#include "tools/picture.h"

namespace {

// Paints one head on a shared layout, with the mood number choosing brows, eyes, mouth and tears.
// Work runs back to front: face() shades the backdrop, adds the horns, lays the finished head over
// them and draws the features last, so each step may cover the one before. The centre and radii
// here serve both the head's ellipse and its lighting, which keeps the shading fitted to the
// shape.
struct Head {
  double cx = 75, cy = 66, rx = 52, ry = 50;
};

double headlight(int x, int y, void *arg) {
  const Head &h = *(const Head *)arg;
  double u = (x - h.cx) / h.rx, v = (y - h.cy) / h.ry;
  // Height of a unit sphere at this point. The ears reach past the ellipse (x = 18 gives u of
  // about -1.1), so the clamp keeps the root from a negative argument.
  double z = std::sqrt(std::max(0.0, 1 - u * u - v * v));
  double l = 0.25 + 0.75 * std::max(0.0, -0.45 * u - 0.55 * v + 0.7 * z);
  return std::min(1.0, l);
}

double backdrop(int x, int y, void *) {
  double glow = std::max(0.0, (y - 60) / 60.0) * 0.6;
  return std::min(1.0, 0.15 + 0.3 * fbm(x / 18.0, y / 18.0, 3, 44) + glow * 0.2);
}

void horns(Canvas &c) {
  for (int s = -1; s <= 1; s += 2) {
    for (int i = 0; i < 40; i++) {
      double t = i / 39.0;
      // Each horn runs from 34 to 64 pixels off the centre line, rising from y = 30 to about 19
      // and dipping to 20 at the tip.
      double x = 75 + s * (34 + 30 * t), y = 30 - 28 * t + 18 * t * t;
      double w = 9 * (1 - t) + 1;
      fillellipse(c, x, y, w, w, rampdither(196, 206, 0.3 + 0.7 * t, (int)x, (int)y));
    }
  }
}

void eye(Canvas &c, double x, double y, int mood, int side) {
  bool shut = mood == 1 || (mood == 3 && side > 0);
  if (shut) {  // a squeezed-shut eye: a thick arc
    for (int k = -10; k <= 10; k++) {
      double yy = y + 0.04 * k * k - 3;
      fillcircle(c, x + k, yy, 1.6, 16);
    }
    return;
  }
  double ry = mood == 4 ? 6 : 9;
  fillellipse(c, x, y, 12, ry + 1, 16);
  fillellipse(c, x, y, 11, ry, 172);
  fillellipse(c, x - 3, y - 2, 5, ry * 0.5, 174);
  fillellipse(c, x + side * 1.5, y + 1, 3.2, ry * 0.8, 12);
  fillellipse(c, x + side * 1.5, y + 1, 1.4, ry * 0.6, 16);
  c.set((int)x - 5, (int)(y - ry / 2), 15);
  if (mood == 4) {  // heavy lids
    // The slant lowers each lid's inner end by about 2 pixels, giving a glare.
    for (int k = -12; k <= 12; k++)
      for (int d = 0; d < 5; d++) c.set((int)x + k, (int)(y - ry + d - side * k * 0.18), 132);
  }
}

void brows(Canvas &c, int mood) {
  for (int s = -1; s <= 1; s += 2) {
    // A negative tilt drops the inner ends: at -0.5 they sit at y = 44 and the outer ends at 32, a
    // frown. Mood 2 lifts the right brow instead.
    double tilt = mood == 4 ? -0.5 : mood == 2 && s > 0 ? 0.4 : -0.15;
    for (int k = -12; k <= 12; k++) {
      double x = 75 + s * 24 + k, y = 38 + s * k * tilt - (mood == 2 && s > 0 ? 5 : 0);
      fillcircle(c, x, y, 2.2, 129);
    }
  }
}

void mouth(Canvas &c, int mood) {
  if (mood == 1 || mood == 2) {  // wide open
    double ry = mood == 1 ? 22 : 16;
    fillellipse(c, 75, 86, 32, ry + 2, 16);
    fillellipse(c, 75, 86, 30, ry, 177);
    fillellipse(c, 75, 92, 22, ry * 0.5, 178);
    for (int k = 0; k < 8; k++) {  // upper teeth
      double x = 53 + k * 6.3;
      std::vector<double> t = {x, 86 - ry + 2, x + 5, 86 - ry + 2, x + 2.5, 86 - ry + 10};
      fillpoly(c, t, 205);
    }
    // In mood 2 the tongue reaches y = 118, past the mouth's lower edge at 104; in mood 1 it stays
    // inside.
    double tx = mood == 2 ? 75 : 80, ty = mood == 2 ? 104 : 98;
    fillellipse(c, tx, ty, mood == 2 ? 13 : 12, mood == 2 ? 14 : 7, 246);  // tongue
    fillellipse(c, tx - 3, ty - 2, 4, 3, 250);
    for (int y = 0; y < 8 && mood == 2; y++) c.set((int)tx, (int)ty - 6 + y, 242);
  } else {  // a grin with clenched teeth
    for (int k = -34; k <= 34; k++) {
      double x = 75 + k, top = 86 - 0.008 * k * k * (mood == 4 ? 1.4 : 1.0);
      // The grin is 12 pixels high in the middle and about 4.5 at the corners.
      double bot = top + 12 - std::fabs(k) * 0.22;
      for (int y = (int)top - 1; y <= (int)bot + 1; y++) c.set((int)x, y, 16);
      for (int y = (int)top; y <= (int)bot; y++) c.set((int)x, y, (k + 34) % 7 == 0 || y == (int)((top + bot) / 2) ? 197 : 205);
    }
  }
}

Canvas face(int mood) {
  Canvas c(150, 120, 1);
  shaderamp(c, 1, 209, 214, backdrop, nullptr);
  horns(c);
  Head h;
  // A separate canvas lets the outline follow head and ears as one silhouette, apart from backdrop
  // and horns.
  Canvas head(150, 120);
  fillellipse(head, h.cx, h.cy, h.rx, h.ry, 1);
  fillellipse(head, 28, 64, 10, 16, 1);  // ears
  fillellipse(head, 122, 64, 10, 16, 1);
  shaderamp(head, 1, 129, 142, headlight, &h);
  outline(head, 16);
  blit(c, head, 0, 0);
  // Cheeks, nose.
  fillellipse(c, 44, 76, 8, 5, 249);
  fillellipse(c, 106, 76, 8, 5, 249);
  fillellipse(c, 75, 64, 7, 5, 131);
  fillcircle(c, 72, 65, 1.6, 16), fillcircle(c, 78, 65, 1.6, 16);
  brows(c, mood);
  eye(c, 51, 50, mood, -1);
  eye(c, 99, 50, mood, 1);
  mouth(c, mood);
  if (mood == 1)  // tears of laughter
    for (int s = -1; s <= 1; s += 2) {
      fillellipse(c, 75 + s * 38, 62, 2.5, 4, 234);
      fillellipse(c, 75 + s * 40, 72, 2, 3, 232);
    }
  return c;
}

}  // namespace

PICTURE("ozr14.gd", ozr1) { return (void)A, face(1); }
PICTURE("ozr24.gd", ozr2) { return (void)A, face(2); }
PICTURE("ozr34.gd", ozr3) { return (void)A, face(3); }
PICTURE("ozr44.gd", ozr4) { return (void)A, face(4); }
