// The fixed-ratio resampler (see polyphase.h).
#include "platform/sound/polyphase.h"

#include <cmath>
#include <cstring>
#include <algorithm>
#include <memory>
#include <numeric>

namespace {

// The design's stopband attenuation, with room above the 90 dB it must give.
const double ATTEN = 100;

const double PI = 3.14159265358979323846;

// sin(x) by its series on [-pi/2, pi/2] after exact reduction steps: only
// + - * / and floor, which every IEEE machine gives alike (a math library's
// sin may differ in its last bit between the native build and the browser's).
double sine(double x) {
  x -= floor(x / (2 * PI) + 0.5) * (2 * PI);
  if (x > PI / 2) x = PI - x;
  else if (x < -PI / 2) x = -PI - x;
  double x2 = x * x, term = x, sum = x;
  for (int n = 1; n <= 13; n++) {
    term *= -x2 / ((2 * n) * (2 * n + 1));
    sum += term;
  }
  return sum;
}

// The modified Bessel function of the first kind, order 0, by its series.
double bessel0(double x) {
  double q = x * x / 4, term = 1, sum = 1;
  for (int k = 1; k <= 60 && term >= sum * 1e-17; k++) {  // (a smaller term leaves the sum as it is)
    term *= q / ((double)k * k);
    sum += term;
  }
  return sum;
}

std::unique_ptr<polytable> design(int64_t L, int64_t M) {
  auto t = std::make_unique<polytable>();
  t->L = L, t->M = M;
  // In cycles an input frame: the lower rate's Nyquist frequency stops, the
  // band below PASS of it passes; the cut in the middle of the two.
  double stop = 0.5 * (L < M ? (double)L / M : 1.0), pass = stop * POLY_PASS, cut = (stop + pass) / 2;
  double beta = 0.1102 * (ATTEN - 8.7);
  int n = (int)ceil((ATTEN - 7.95) / (2.285 * 2 * PI * (stop - pass)));
  t->taps = (n + 7) / 8 * 8;
  const int taps = t->taps, half = taps / 2;
  const double wbeta = bessel0(beta);
  t->c.resize((size_t)(L * taps));
  t->rowat.resize((size_t)L);
  std::vector<double> row((size_t)taps);
  for (int64_t j = 0; j < L; j++) {
    int64_t p = j * M % L;
    t->rowat[(size_t)p] = (int32_t)j;
    double sum = 0;
    for (int i = 0; i < taps; i++) {
      double x = (double)p / L + (half - 1 - i);  // from the input frame to the output
      double u = x / half, w = u * u < 1 ? bessel0(beta * sqrt(1 - u * u)) / wbeta : 0;
      double s = x == 0 ? 2 * cut : sine(2 * PI * cut * x) / (PI * x);
      row[(size_t)i] = s * w;
      sum += row[(size_t)i];
    }
    for (int i = 0; i < taps; i++) t->c[(size_t)(j * taps + i)] = (float)(row[(size_t)i] / sum);  // unity at DC
  }
  return t;
}

// The dot products of a row with each channel's window, in eight running
// sums a channel, each product i added to sum i % 8, the sums added in one
// order at the end: in two vectors of four where the machine has them, one
// by one where it has not, the same to the bit.
typedef float v4 __attribute__((vector_size(16)));

inline v4 load(const float *p) {
  v4 v;
  memcpy(&v, p, sizeof v);
  return v;
}

inline float total(v4 lo, v4 hi) { return ((lo[0] + lo[1]) + (lo[2] + lo[3])) + ((hi[0] + hi[1]) + (hi[2] + hi[3])); }

inline void dot1(const float *c, const float *x, int n, float *out) {
  v4 a0 = {}, a1 = {};
  for (int i = 0; i < n; i += 8) {
    a0 += load(c + i) * load(x + i);
    a1 += load(c + i + 4) * load(x + i + 4);
  }
  *out = total(a0, a1);
}

inline void dot1x2(const float *c, const float *x, const float *d, const float *z, int n, float *out) {
  v4 a0 = {}, a1 = {}, b0 = {}, b1 = {};
  for (int i = 0; i < n; i += 8) {
    a0 += load(c + i) * load(x + i);
    a1 += load(c + i + 4) * load(x + i + 4);
    b0 += load(d + i) * load(z + i);
    b1 += load(d + i + 4) * load(z + i + 4);
  }
  out[0] = total(a0, a1);
  out[1] = total(b0, b1);
}

inline void dot2(const float *c, const float *x, const float *y, int n, float *out) {
  v4 a0 = {}, a1 = {}, b0 = {}, b1 = {};
  for (int i = 0; i < n; i += 8) {
    v4 c0 = load(c + i), c1 = load(c + i + 4);
    a0 += c0 * load(x + i);
    a1 += c1 * load(x + i + 4);
    b0 += c0 * load(y + i);
    b1 += c1 * load(y + i + 4);
  }
  out[0] = total(a0, a1);
  out[1] = total(b0, b1);
}

// Two outputs of two channels in one pass (each its own sums, as alone):
// rows c and d over the windows x, y and z, w.
inline void dot2x2(const float *c, const float *x, const float *y, const float *d, const float *z, const float *w,
                   int n, float *out) {
  v4 a0 = {}, a1 = {}, b0 = {}, b1 = {}, e0 = {}, e1 = {}, f0 = {}, f1 = {};
  for (int i = 0; i < n; i += 8) {
    v4 c0 = load(c + i), c1 = load(c + i + 4), d0 = load(d + i), d1 = load(d + i + 4);
    a0 += c0 * load(x + i);
    a1 += c1 * load(x + i + 4);
    b0 += c0 * load(y + i);
    b1 += c1 * load(y + i + 4);
    e0 += d0 * load(z + i);
    e1 += d1 * load(z + i + 4);
    f0 += d0 * load(w + i);
    f1 += d1 * load(w + i + 4);
  }
  out[0] = total(a0, a1);
  out[1] = total(b0, b1);
  out[2] = total(e0, e1);
  out[3] = total(f0, f1);
}

}  // namespace

const polytable *poly_table(int64_t L, int64_t M) {
  // every ratio asked for, kept (a few), and never destroyed: the mixer's
  // last batch at exit still reads them after the statics are gone
  static auto *made = new std::vector<std::unique_ptr<polytable>>;
  for (auto &t : *made)
    if (t->L == L && t->M == M) return t.get();
  made->push_back(design(L, M));
  return made->back().get();
}

bool poly_fraction(int64_t outrate, int64_t inrate, int64_t *L, int64_t *M) {
  int64_t g = std::gcd(outrate, inrate);
  if (outrate / g > POLY_MAXPHASES) return false;
  *L = outrate / g, *M = inrate / g;
  return true;
}

// The continued fraction's convergents until one is the ratio, or the next
// would pass the bounds; then the best of that one and the fractions
// between it and the next that stay within them.
void poly_fraction(double ratio, int64_t *L, int64_t *M) {
  const int64_t maxden = 1 << 20;
  int64_t h0 = 0, h1 = 1, k0 = 1, k1 = 0;
  double x = ratio;
  for (int i = 0; i < 64; i++) {
    double a = floor(x);
    if (a > 1e12) break;
    int64_t h = (int64_t)a * h1 + h0, k = (int64_t)a * k1 + k0;
    if (h > POLY_MAXPHASES || k > maxden) {
      int64_t t = std::min((POLY_MAXPHASES - h0) / h1, k1 ? (maxden - k0) / k1 : (int64_t)a);
      if (t > 0) {
        int64_t hs = t * h1 + h0, ks = t * k1 + k0;
        if (std::fabs((double)hs / ks - ratio) < std::fabs((double)h1 / k1 - ratio)) h1 = hs, k1 = ks;
      }
      break;
    }
    h0 = h1, h1 = h, k0 = k1, k1 = k;
    if (std::fabs((double)h / k - ratio) <= 1e-13 * ratio || x == a) break;
    x = 1 / (x - a);
  }
  *L = h1 > 0 ? h1 : 1, *M = k1 > 0 ? k1 : 1;
}

void poly_open(polyphase &p, int channels, int64_t L, int64_t M) {
  bool mayrest = p.mayrest;
  p = polyphase{};
  p.mayrest = mayrest;
  p.channels = channels;
  p.t = poly_table(L, M);
  // silence before the first frame, as far back as the first output looks
  int back = p.t->taps / 2 - 1;
  for (int c = 0; c < channels; c++) p.hist[c].assign((size_t)back, 0.0f);
  p.start = -back;
}

void poly_ratio(polyphase &p, int64_t L, int64_t M) {
  if (p.t->L == L && p.t->M == M) return;
  int64_t oldL = p.t->L;
  p.t = poly_table(L, M);
  p.phase = p.phase * L / oldL;
  p.row = p.t->rowat[(size_t)p.phase];
  // a longer filter looks further back: silence before what is held
  int64_t need = p.at - (p.t->taps / 2 - 1);
  if (need < p.start) {
    for (int c = 0; c < p.channels; c++) p.hist[c].insert(p.hist[c].begin(), (size_t)(p.start - need), 0.0f);
    p.start = need;
  }
}

void poly_run(polyphase &p, const float *in, long frames, std::deque<float> &out) {
  const int ch = p.channels;
  const int64_t held = p.start + (int64_t)p.hist[0].size();  // the next input frame
  for (int c = 0; c < ch; c++) {
    std::vector<float> &h = p.hist[c];
    size_t at = h.size();
    h.resize(at + (size_t)frames);
    for (long i = 0; i < frames; i++) h[at + (size_t)i] = in[i * ch + c];
  }
  for (long i = frames - 1; i >= 0; i--) {
    bool silent = true;
    for (int c = 0; c < ch; c++) silent = silent && in[i * ch + c] == 0.0f;
    if (!silent) {
      p.loud = held + i;
      break;
    }
  }
  const polytable &t = *p.t;
  const int taps = t.taps, back = taps / 2 - 1;
  const int64_t end = p.start + (int64_t)p.hist[0].size();
  // (a frame or two on at each output for every ratio the mixer passes: a
  // subtraction, not a division, where one or two will do)
  auto step = [&t](int64_t &at, int64_t &phase, int64_t &row) {
    if (++row == t.L) row = 0;
    phase += t.M;
    if (phase >= t.L) {
      phase -= t.L, at++;
      if (phase >= t.L) {
        phase -= t.L, at++;
        if (phase >= t.L) {
          at += phase / t.L;
          phase %= t.L;
        }
      }
    }
  };
  // an output needs the frames from `back` before its frame to `taps / 2` after
  auto ready = [&](int64_t at) { return at + taps / 2 < end; };
  auto rests = [&](int64_t at) { return p.mayrest && at - back > p.loud; };
  // the outputs gathered, then queued a block at a time
  float got[512], *y = got;
  auto flush = [&] {
    out.insert(out.end(), got, y);
    y = got;
  };
  while (ready(p.at)) {
    if (y + 2 > got + 512) flush();
    int64_t first = p.at - back;
    size_t off = (size_t)(first - p.start);
    const float *row = &t.c[(size_t)(p.row * taps)];
    if (rests(p.at)) {
      y[0] = y[1] = 0.0f;
      p.restframes++;
    } else if (ch == 2) {
      // two outputs in one pass where the next is filtered too
      int64_t at2 = p.at, phase2 = p.phase, row2 = p.row;
      step(at2, phase2, row2);
      if (y + 4 <= got + 512 && ready(at2) && !rests(at2)) {
        size_t off2 = (size_t)(at2 - back - p.start);
        dot2x2(row, &p.hist[0][off], &p.hist[1][off], &t.c[(size_t)(row2 * taps)], &p.hist[0][off2],
               &p.hist[1][off2], taps, y);
        y += 4;
        p.at = at2, p.phase = phase2, p.row = row2;
        step(p.at, p.phase, p.row);
        continue;
      }
      dot2(row, &p.hist[0][off], &p.hist[1][off], taps, y);
    } else {
      // one channel: two outputs in one pass where the next is filtered too
      // (each its own sums, as alone)
      int64_t at2 = p.at, phase2 = p.phase, row2 = p.row;
      step(at2, phase2, row2);
      if (ready(at2) && !rests(at2)) {
        dot1x2(row, &p.hist[0][off], &t.c[(size_t)(row2 * taps)], &p.hist[0][(size_t)(at2 - back - p.start)], taps, y);
        y += 2;
        p.at = at2, p.phase = phase2, p.row = row2;
        step(p.at, p.phase, p.row);
        continue;
      }
      dot1(row, &p.hist[0][off], taps, y);
    }
    y += ch;
    step(p.at, p.phase, p.row);
  }
  flush();
  // what no output will look at again goes
  int64_t keep = p.at - back - p.start;
  if (keep > 4096) {
    for (int c = 0; c < ch; c++) p.hist[c].erase(p.hist[c].begin(), p.hist[c].begin() + keep);
    p.start += keep;
  }
}
