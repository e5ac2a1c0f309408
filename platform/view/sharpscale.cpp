// One-pass sharp scaling (see sharpscale.h).
#include "platform/view/sharpscale.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/view/hostview.h"

// Where output pixels take their colour from: n copies of source pixel a, or
// (n = 1) a blend of a and b with b weighted w of 256.
struct run {
  uint16_t a, b, w, n;
};
static std::vector<run> COLS;  // runs across a row
static std::vector<run> ROWS;  // one per output row
static std::vector<uint32_t> HROWS;  // the 200 source rows at the output width
static uint8_t LASTFB[64000];
static uint32_t LASTPAL[256];
static bool LASTOK;  // LASTFB and LASTPAL are in the output
static int W, H;

// Output n pixels from a source of src pixels, each replicated k times; the
// linear stretch samples the replicated picture at pixel centres, clamped at
// its edges, as a GPU's linear filter does. Copies of one pixel side by side
// make one run when merge is set.
static void taps(std::vector<run> &t, int n, int src, int k, bool merge) {
  t.clear();
  int sharp = src * k;
  for (int o = 0; o < n; o++) {
    double s = (o + 0.5) * sharp / n - 0.5;
    if (s < 0) s = 0;
    int i0 = (int)s;
    int i1 = i0 + 1 < sharp ? i0 + 1 : sharp - 1;
    run x{(uint16_t)(i0 / k), (uint16_t)(i1 / k), (uint16_t)lround((s - i0) * 256), 1};
    if (x.a == x.b || x.w == 0) x.b = x.a, x.w = 0;
    if (x.w == 256) x.a = x.b, x.w = 0;
    if (merge && !x.w && !t.empty() && !t.back().w && t.back().a == x.a) t.back().n++;
    else t.push_back(x);
  }
}

void sharp_setup(int w, int h, int kx, int ky) {
  W = w < 1 ? 1 : w, H = h < 1 ? 1 : h;
  int k = view_sharp(view_rect{0, 0, W, H});
  taps(COLS, W, 320, kx > 0 ? kx : k, true);
  taps(ROWS, H, 200, ky > 0 ? ky : k, false);
  HROWS.assign((size_t)W * 200, 0);
  LASTOK = false;
}

// a and b blended, b weighted w of 256, rounded, the four channels two at a time.
static inline uint32_t blend(uint32_t a, uint32_t b, uint32_t w) {
  uint32_t rb = ((a & 0xFF00FF) * (256 - w) + (b & 0xFF00FF) * w + 0x800080) >> 8 & 0xFF00FF;
  uint32_t ag = ((a >> 8 & 0xFF00FF) * (256 - w) + (b >> 8 & 0xFF00FF) * w + 0x800080) & 0xFF00FF00;
  return rb | ag;
}

static void hrow(const uint8_t *src, const uint32_t *pal, uint32_t *out) {
  uint32_t c[320];
  for (int x = 0; x < 320; x++) c[x] = pal[src[x]];
  for (const run &r : COLS) {
    if (r.w) {
      *out++ = blend(c[r.a], c[r.b], r.w);
      continue;
    }
    uint32_t v = c[r.a];
    for (int i = 0; i < r.n; i++) *out++ = v;
  }
}

static void blendrow(const uint32_t *a, const uint32_t *b, uint32_t w, uint32_t *out) {
  for (int x = 0; x < W; x++) out[x] = blend(a[x], b[x], w);
}

// Output rows with no more than GAP unchanged rows between them are one band:
// a band costs the window a copy of its own.
static const int GAP = 8;

int sharp_drawrows(const uint8_t *fb, const uint32_t *pal, const bool *rows, uint32_t *out, int pitch,
                   sharp_band bands[SHARP_BANDS]) {
  if (COLS.empty()) return 0;
  bool all = !LASTOK || memcmp(pal, LASTPAL, sizeof LASTPAL);
  bool dirty[200];
  for (int y = 0; y < 200; y++) {
    const uint8_t *src = fb + y * 320;
    dirty[y] = all || (rows ? rows[y] : memcmp(src, LASTFB + y * 320, 320) != 0);
    if (!dirty[y]) continue;
    hrow(src, pal, &HROWS[(size_t)y * W]);
    memcpy(LASTFB + y * 320, src, 320);
  }
  memcpy(LASTPAL, pal, sizeof LASTPAL);
  LASTOK = true;
  int n = 0;
  for (int y = 0; y < H; y++) {
    const run &t = ROWS[y];
    if (!dirty[t.a] && !dirty[t.b]) continue;
    if (n && (y - bands[n - 1].y1 <= GAP || n == SHARP_BANDS)) bands[n - 1].y1 = y + 1;
    else bands[n++] = sharp_band{y, y + 1};
    uint32_t *row = (uint32_t *)((uint8_t *)out + (size_t)y * pitch);
    const uint32_t *a = &HROWS[(size_t)t.a * W];
    if (t.w) blendrow(a, &HROWS[(size_t)t.b * W], t.w, row);
    else memcpy(row, a, (size_t)W * 4);
  }
  return n;
}

bool sharp_draw(const uint8_t *fb, const uint32_t *pal, uint32_t *out, int pitch, int *y0, int *y1) {
  sharp_band b[SHARP_BANDS];
  int n = sharp_drawrows(fb, pal, nullptr, out, pitch, b);
  *y0 = n ? b[0].y0 : H, *y1 = n ? b[n - 1].y1 : 0;
  return n > 0;
}

void sharp_forget() { LASTOK = false; }
