// One-pass sharp scaling (see sharpscale.h).
#include "platform/view/sharpscale.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/view/hostview.h"
#include "platform/view/rowspan.h"

// Where output pixels take their colour from: n copies of source pixel a, or
// (n = 1) a blend of a and b with b weighted w of 256.
struct run {
  uint16_t a, b, w, n;
};
static std::vector<run> COLS;  // runs across a row
static std::vector<int> RUNAT;  // the output column each run of COLS starts at
static std::vector<int> RUNOF;  // the run of COLS each output column is in
// Output columns [LO[x0], HI[x1]) are the ones source columns [x0, x1) reach.
static int LO[321], HI[321];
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
  RUNAT.assign(COLS.size(), 0);
  RUNOF.assign(W, 0);
  std::vector<int> as(W), bs(W);  // each output column's two source columns
  for (size_t i = 0, o = 0; i < COLS.size(); i++) {
    RUNAT[i] = (int)o;
    for (int n = 0; n < COLS[i].n; n++, o++) RUNOF[o] = (int)i, as[o] = COLS[i].a, bs[o] = COLS[i].b;
  }
  // both rise from left to right
  for (int x = 0, o = 0; x <= 320; x++) {
    while (o < W && bs[o] < x) o++;
    LO[x] = o;
  }
  for (int x = 0, o = 0; x <= 320; x++) {
    while (o < W && as[o] < x) o++;
    HI[x] = o;
  }
  HROWS.assign((size_t)W * 200, 0);
  LASTOK = false;
}

// a and b blended, b weighted w of 256, rounded, the four channels two at a time.
static inline uint32_t blend(uint32_t a, uint32_t b, uint32_t w) {
  uint32_t rb = ((a & 0xFF00FF) * (256 - w) + (b & 0xFF00FF) * w + 0x800080) >> 8 & 0xFF00FF;
  uint32_t ag = ((a >> 8 & 0xFF00FF) * (256 - w) + (b >> 8 & 0xFF00FF) * w + 0x800080) & 0xFF00FF00;
  return rb | ag;
}

// Output columns [o0, o1) of source row src.
static void hrow(const uint8_t *src, const uint32_t *pal, uint32_t *out, int o0, int o1) {
  uint32_t c[320];
  size_t i = RUNOF[o0];
  for (int x = COLS[i].a; x <= COLS[RUNOF[o1 - 1]].b; x++) c[x] = pal[src[x]];
  for (int o = o0; o < o1; i++) {
    const run &r = COLS[i];
    if (r.w) {
      out[o++] = blend(c[r.a], c[r.b], r.w);
      continue;
    }
    uint32_t v = c[r.a];
    int end = RUNAT[i] + r.n < o1 ? RUNAT[i] + r.n : o1;
    while (o < end) out[o++] = v;
  }
}

static void blendrow(const uint32_t *a, const uint32_t *b, uint32_t w, uint32_t *out, int o0, int o1) {
  for (int x = o0; x < o1; x++) out[x] = blend(a[x], b[x], w);
}

// Output rows with no more than GAP unchanged rows between them are one band:
// a band costs the window a copy of its own.
static const int GAP = 8;

int sharp_drawrows(const uint8_t *fb, const uint32_t *pal, const row_span *spans, uint32_t *out, int pitch,
                   sharp_band bands[SHARP_BANDS]) {
  if (COLS.empty()) return 0;
  bool all = !LASTOK || memcmp(pal, LASTPAL, sizeof LASTPAL);
  int lo[200], hi[200];  // the output columns of each source row made again
  for (int y = 0; y < 200; y++) {
    const uint8_t *src = fb + y * 320;
    row_span s = all ? span_all() : spans ? spans[y] : span_diff(src, LASTFB + y * 320, 320);
    if (s.x1 > 320) s.x1 = 320;
    lo[y] = hi[y] = 0;
    if (!span_any(s)) continue;
    lo[y] = LO[s.x0], hi[y] = HI[s.x1];
    if (hi[y] > lo[y]) hrow(src, pal, &HROWS[(size_t)y * W], lo[y], hi[y]);
    memcpy(LASTFB + y * 320 + s.x0, src + s.x0, s.x1 - s.x0);
  }
  memcpy(LASTPAL, pal, sizeof LASTPAL);
  LASTOK = true;
  int n = 0;
  for (int y = 0; y < H; y++) {
    const run &t = ROWS[y];
    bool a = hi[t.a] > lo[t.a], b = t.w && hi[t.b] > lo[t.b];
    if (!a && !b) continue;
    int x0 = !a ? lo[t.b] : !b || lo[t.a] < lo[t.b] ? lo[t.a] : lo[t.b];
    int x1 = !a ? hi[t.b] : !b || hi[t.a] > hi[t.b] ? hi[t.a] : hi[t.b];
    sharp_band &last = bands[n ? n - 1 : 0];
    if (n && (y - last.y1 <= GAP || n == SHARP_BANDS)) {
      last.y1 = y + 1;
      if (x0 < last.x0) last.x0 = x0;
      if (x1 > last.x1) last.x1 = x1;
    } else {
      bands[n++] = sharp_band{y, y + 1, x0, x1};
    }
    uint32_t *row = (uint32_t *)((uint8_t *)out + (size_t)y * pitch);
    const uint32_t *ha = &HROWS[(size_t)t.a * W];
    if (t.w) blendrow(ha, &HROWS[(size_t)t.b * W], t.w, row, x0, x1);
    else memcpy(row + x0, ha + x0, (size_t)(x1 - x0) * 4);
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
