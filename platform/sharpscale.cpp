// One-pass sharp scaling (see sharpscale.h).
#include "platform/sharpscale.h"

#include <cmath>
#include <cstring>
#include <vector>

// Where an output column (or row) takes its colour from: source pixel a, or a
// blend of a and b with b weighted w of 256.
struct tap {
  uint16_t a, b;
  uint16_t w;
};
static std::vector<tap> COLS, ROWS;
static std::vector<uint32_t> HROWS;  // the 200 source rows at the output width
static int W, H;

// Output n pixels from a source of src pixels, each replicated k times; the
// linear stretch samples the replicated picture at pixel centres, clamped at
// its edges, as a GPU's linear filter does.
static void taps(std::vector<tap> &t, int n, int src, int k) {
  t.resize(n);
  int sharp = src * k;
  for (int o = 0; o < n; o++) {
    double s = (o + 0.5) * sharp / n - 0.5;
    if (s < 0) s = 0;
    int i0 = (int)s;
    int i1 = i0 + 1 < sharp ? i0 + 1 : sharp - 1;
    int w = (int)lround((s - i0) * 256);
    tap &x = t[o];
    x.a = (uint16_t)(i0 / k);
    x.b = (uint16_t)(i1 / k);
    x.w = x.a == x.b ? 0 : (uint16_t)w;
    if (x.w == 256) x.a = x.b, x.w = 0;
  }
}

void sharp_setup(int w, int h) {
  W = w < 1 ? 1 : w, H = h < 1 ? 1 : h;
  int k = H / 200 < W / 320 ? H / 200 : W / 320;
  if (k < 1) k = 1;
  taps(COLS, W, 320, k);
  taps(ROWS, H, 200, k);
  HROWS.assign((size_t)W * 200, 0);
}

// a and b blended, b weighted w of 256, rounded, the four channels two at a time.
static inline uint32_t blend(uint32_t a, uint32_t b, uint32_t w) {
  uint32_t rb = ((a & 0xFF00FF) * (256 - w) + (b & 0xFF00FF) * w + 0x800080) >> 8 & 0xFF00FF;
  uint32_t ag = ((a >> 8 & 0xFF00FF) * (256 - w) + (b >> 8 & 0xFF00FF) * w + 0x800080) & 0xFF00FF00;
  return rb | ag;
}

static void hrow(const uint8_t *src, const uint32_t *pal, uint32_t *out) {
  for (int x = 0; x < W; x++) {
    const tap &t = COLS[x];
    out[x] = t.w ? blend(pal[src[t.a]], pal[src[t.b]], t.w) : pal[src[t.a]];
  }
}

void sharp_draw(const uint8_t *fb, const uint32_t *pal, uint32_t *out, int pitch) {
  if (COLS.empty()) return;
  for (int y = 0; y < 200; y++) hrow(fb + y * 320, pal, &HROWS[(size_t)y * W]);
  for (int y = 0; y < H; y++) {
    const tap &t = ROWS[y];
    uint32_t *row = (uint32_t *)((uint8_t *)out + (size_t)y * pitch);
    const uint32_t *a = &HROWS[(size_t)t.a * W];
    if (!t.w) {
      memcpy(row, a, (size_t)W * 4);
      continue;
    }
    const uint32_t *b = &HROWS[(size_t)t.b * W];
    for (int x = 0; x < W; x++) row[x] = blend(a[x], b[x], t.w);
  }
}
