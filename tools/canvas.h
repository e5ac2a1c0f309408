// A picture in palette indices and the drawing helpers that the asset
// pictures are made with. Host-side code of quintool; nothing here runs in
// the game.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct Canvas {
  int w = 0, h = 0;
  std::vector<uint8_t> px;  // w * h palette indices, rows from the top
  Canvas() = default;
  Canvas(int w_, int h_, uint8_t fill = 0) : w(w_), h(h_), px((size_t)w_ * h_, fill) {}
  uint8_t get(int x, int y) const { return inside(x, y) ? px[(size_t)y * w + x] : 0; }
  void set(int x, int y, uint8_t c) {
    if (inside(x, y)) px[(size_t)y * w + x] = c;
  }
  bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h; }
};

// A 768-byte palette of 6-bit DAC values.
struct Palette {
  uint8_t rgb[768] = {};
  int r(int i) const { return rgb[3 * i]; }
  int g(int i) const { return rgb[3 * i + 1]; }
  int b(int i) const { return rgb[3 * i + 2]; }
};

// A small deterministic generator for textures and noise (fixed seeds keep
// the data set reproducible).
struct Rng {
  uint32_t s;
  explicit Rng(uint32_t seed) : s(seed ? seed : 1) {}
  uint32_t next() {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s;
  }
  int below(int n) { return n > 0 ? (int)(next() % (uint32_t)n) : 0; }
  double unit() { return (next() >> 8) * (1.0 / 16777216.0); }  // 0 <= u < 1
};

void fillrect(Canvas &c, int x, int y, int w, int h, uint8_t col);
void hline(Canvas &c, int x0, int x1, int y, uint8_t col);
void line(Canvas &c, int x0, int y0, int x1, int y1, uint8_t col);
void fillellipse(Canvas &c, double cx, double cy, double rx, double ry, uint8_t col);
void fillcircle(Canvas &c, double cx, double cy, double r, uint8_t col);
// A filled polygon (even-odd rule) over pixel centres.
void fillpoly(Canvas &c, const std::vector<double> &xy, uint8_t col);
// Copies src onto dst at (x, y); colour 0 of src is skipped when transparent.
void blit(Canvas &dst, const Canvas &src, int x, int y, bool transparent = true);
// Draws an outline of colour col around every non-zero pixel of c (4-neighbours).
void outline(Canvas &c, uint8_t col);
// Paints every pixel of colour `from` (or, if from < 0, every non-zero pixel)
// with a ramp first..last chosen by f(x, y) in 0..1, ordered-dithered between steps.
void shaderamp(Canvas &c, int from, int first, int last, double (*f)(int, int, void *), void *arg);
// Ordered 4x4 Bayer threshold in 0..1 for (x, y).
double bayer(int x, int y);
// Picks ramp index for value v in 0..1 over first..last with ordered dithering.
uint8_t rampdither(int first, int last, double v, int x, int y);
// The nearest palette entry to an 8-bit colour, among entries lo..hi.
uint8_t nearest(const Palette &p, int r8, int g8, int b8, int lo = 1, int hi = 255);

// Smooth value noise in 0..1 (a lattice of random values, blended) and a
// sum of octaves of it; fixed seeds give fixed textures.
double vnoise(double x, double y, uint32_t seed);
double fbm(double x, double y, int octaves, uint32_t seed);
// Copies src enlarged by an integer factor, colour 0 skipped.
void blitscaled(Canvas &dst, const Canvas &src, int x, int y, int scale);
