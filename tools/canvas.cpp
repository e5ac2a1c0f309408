// Drawing helpers for the asset pictures.
#include "tools/canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/machine/dac.h"

// Draws shapes, dithered colour ramps and noise for canvases of palette indices. The shapes write
// through Canvas::set, which drops points outside the picture, so they may hang over an edge. For
// shading, shaderamp asks its callback for a brightness and rampdither turns that into a ramp
// entry with bayer's threshold. fbm sums octaves of vnoise, which blends the hashed corner values
// of lattice. No state is kept between calls, so the same arguments give the same picture.
void fillrect(Canvas &c, int x, int y, int w, int h, uint8_t col) {
  for (int j = y; j < y + h; j++)
    for (int i = x; i < x + w; i++) c.set(i, j, col);
}

void hline(Canvas &c, int x0, int x1, int y, uint8_t col) {
  if (x0 > x1) std::swap(x0, x1);
  for (int x = x0; x <= x1; x++) c.set(x, y, col);
}

void line(Canvas &c, int x0, int y0, int x1, int y1, uint8_t col) {
  int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
  // err weighs the x steps against the y steps, dy being negative. From (0,0) to (4,2) it starts
  // at 4 - 2 = 2, and the pixels are (0,0), (1,1), (2,1), (3,2), (4,2).
  int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1, err = dx + dy;
  for (;;) {
    c.set(x0, y0, col);
    if (x0 == x1 && y0 == y1) break;
    int e2 = 2 * err;
    if (e2 >= dy) err += dy, x0 += sx;
    if (e2 <= dx) err += dx, y0 += sy;
  }
}

void fillellipse(Canvas &c, double cx, double cy, double rx, double ry, uint8_t col) {
  if (rx <= 0 || ry <= 0) return;
  for (int y = (int)std::floor(cy - ry); y <= (int)std::ceil(cy + ry); y++)
    for (int x = (int)std::floor(cx - rx); x <= (int)std::ceil(cx + rx); x++) {
      // The pixel's centre is tested, not its corner: radius 1 around (1,1) fills the 2 x 2 block
      // of pixels 0 and 1.
      double u = (x + 0.5 - cx) / rx, v = (y + 0.5 - cy) / ry;
      if (u * u + v * v <= 1.0) c.set(x, y, col);
    }
}

void fillcircle(Canvas &c, double cx, double cy, double r, uint8_t col) { fillellipse(c, cx, cy, r, r, col); }

void fillpoly(Canvas &c, const std::vector<double> &xy, uint8_t col) {
  size_t n = xy.size() / 2;
  if (n < 3) return;
  double ymin = xy[1], ymax = xy[1];
  for (size_t i = 0; i < n; i++) ymin = std::min(ymin, xy[2 * i + 1]), ymax = std::max(ymax, xy[2 * i + 1]);
  for (int y = (int)std::floor(ymin); y <= (int)std::ceil(ymax); y++) {
    double sy = y + 0.5;
    std::vector<double> xs;
    for (size_t i = 0; i < n; i++) {
      double x0 = xy[2 * i], y0 = xy[2 * i + 1], x1 = xy[2 * ((i + 1) % n)], y1 = xy[2 * ((i + 1) % n) + 1];
      // Each edge is half-open in y, so a vertex lying on the scan line isn't counted twice where
      // one edge ends and the next begins. Horizontal edges never match, which also keeps y1 - y0
      // from being 0.
      if ((y0 <= sy && y1 > sy) || (y1 <= sy && y0 > sy)) xs.push_back(x0 + (sy - y0) * (x1 - x0) / (y1 - y0));
    }
    std::sort(xs.begin(), xs.end());
    // Sorted crossings are taken in pairs, inside between them. Crossings at 2.0 and 5.0 fill x =
    // 2 to 4, the pixels whose centres lie between.
    for (size_t k = 0; k + 1 < xs.size(); k += 2)
      for (int x = (int)std::ceil(xs[k] - 0.5); x <= (int)std::floor(xs[k + 1] - 0.5); x++) c.set(x, y, col);
  }
}

void blit(Canvas &dst, const Canvas &src, int x, int y, bool transparent) {
  for (int j = 0; j < src.h; j++)
    for (int i = 0; i < src.w; i++) {
      uint8_t v = src.px[(size_t)j * src.w + i];
      if (v || !transparent) dst.set(x + i, y + j, v);
    }
}

void outline(Canvas &c, uint8_t col) {
  // The new pixels go into a copy; written into c, they would count as neighbours and the outline
  // would spread.
  Canvas o = c;
  for (int y = 0; y < c.h; y++)
    for (int x = 0; x < c.w; x++) {
      if (c.get(x, y)) continue;
      if (c.get(x - 1, y) || c.get(x + 1, y) || c.get(x, y - 1) || c.get(x, y + 1)) o.set(x, y, col);
    }
  c = o;
}

double bayer(int x, int y) {
  static const int m[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
  // The half step keeps thresholds between 1/32 and 31/32, so a fraction of 0 never rounds up.
  return (m[y & 3][x & 3] + 0.5) / 16.0;
}

uint8_t rampdither(int first, int last, double v, int x, int y) {
  v = std::min(1.0, std::max(0.0, v));
  double p = v * (last - first);
  int base = (int)std::floor(p);
  // With ramp 16..20 and v = 0.6, p is 2.4. The fraction 0.4 beats the threshold 0.03 at (0,0),
  // giving 19, but not 0.53 at (1,0), giving 18.
  if (p - base > bayer(x, y)) base++;
  return (uint8_t)std::min(last, first + base);
}

void shaderamp(Canvas &c, int from, int first, int last, double (*f)(int, int, void *), void *arg) {
  for (int y = 0; y < c.h; y++)
    for (int x = 0; x < c.w; x++) {
      uint8_t v = c.px[(size_t)y * c.w + x];
      if ((from < 0 && v) || (from >= 0 && v == from)) c.px[(size_t)y * c.w + x] = rampdither(first, last, f(x, y, arg), x, y);
    }
}

uint8_t nearest(const Palette &p, int r8, int g8, int b8, int lo, int hi) {
  long best = -1;
  int bi = lo;
  for (int i = lo; i <= hi; i++) {
    long dr = dac8(p.r(i)) - r8, dg = dac8(p.g(i)) - g8, db = dac8(p.b(i)) - b8;
    long d = 3 * dr * dr + 4 * dg * dg + 2 * db * db;
    // The strict comparison lets the lowest index win a tie.
    if (best < 0 || d < best) best = d, bi = i;
  }
  return (uint8_t)bi;
}

static double lattice(int x, int y, uint32_t seed) {
  // Unsigned arithmetic wraps by definition, so negative coordinates hash reproducibly too.
  uint32_t h = (uint32_t)x * 374761393u + (uint32_t)y * 668265263u + seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return ((h ^ (h >> 16)) & 0xFFFFFF) / 16777215.0;
}

double vnoise(double x, double y, uint32_t seed) {
  int x0 = (int)std::floor(x), y0 = (int)std::floor(y);
  double fx = x - x0, fy = y - y0;
  // Smoothing flattens the blend at the lattice points, where creases would show otherwise: 0.25
  // becomes 0.156.
  fx = fx * fx * (3 - 2 * fx), fy = fy * fy * (3 - 2 * fy);
  double a = lattice(x0, y0, seed), b = lattice(x0 + 1, y0, seed);
  double c = lattice(x0, y0 + 1, seed), d = lattice(x0 + 1, y0 + 1, seed);
  return (a + (b - a) * fx) * (1 - fy) + (c + (d - c) * fx) * fy;
}

double fbm(double x, double y, int octaves, uint32_t seed) {
  double s = 0, amp = 0.5, norm = 0;
  for (int i = 0; i < octaves; i++) {
    s += amp * vnoise(x, y, seed + (uint32_t)i * 101);
    norm += amp;
    x *= 2.03, y *= 2.03, amp *= 0.5;
  }
  // Dividing by the summed amplitudes (0.875 for three octaves) keeps the result in 0..1; octaves
  // must be at least 1.
  return s / norm;
}

void blitscaled(Canvas &dst, const Canvas &src, int x, int y, int scale) {
  for (int j = 0; j < src.h * scale; j++)
    for (int i = 0; i < src.w * scale; i++) {
      // Integer division repeats source pixels: at scale 3, target columns 0 to 2 all read source
      // column 0.
      uint8_t v = src.px[(size_t)(j / scale) * src.w + i / scale];
      if (v) dst.set(x + i, y + j, v);
    }
}
