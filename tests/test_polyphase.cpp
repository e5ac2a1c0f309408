// The resampler's response, measured: a table of sines through it at the
// chip's ratio and the card's, each read back as its level at its own
// frequency (the passband's gain) and the level of everything else in the
// output (aliases, images, what leaks through the stopband, the rounding).
// The figures are printed; the bounds are those of a converter that cannot
// be heard: within 0.1 dB up to 18 kHz (the card: the same part of its own
// Nyquist frequency), and nothing else above -90 dB.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <vector>

#include "platform/sound/polyphase.h"

namespace {

struct rate {
  const char *name;
  int channels;
  int64_t outrate, inrate;
  double inhz;  // the input's rate in Hz
};

// The chip's rate, the card's at 90 us a sample (the game's) and at 45 us.
const rate RATES[] = {
    {"chip", 2, 44100, 49716, 49716},
    {"card 90 us", 1, 44100 * 90, 1000000, 1000000.0 / 90},
    {"card 45 us", 1, 44100 * 45, 1000000, 1000000.0 / 45},
};

struct reading {
  double gain;  // dB at the sine's own frequency (-inf: not there)
  double rest;  // dB of everything else, to the input's level
};

// One second of a sine at half scale through the converter, in batches of
// the mixer's kind; half a second of the output after the filter has filled
// is fitted to a sine and a cosine at f (least squares), and the residual
// taken as the rest. In the stopband the whole output is the rest.
reading measure(const rate &r, double f, bool pass) {
  int64_t L, M;
  EXPECT_TRUE(poly_fraction(r.outrate, r.inrate, &L, &M));
  polyphase p;
  poly_open(p, r.channels, L, M);
  const double amp = 0.5;
  long n = (long)r.inhz;
  std::vector<float> in((size_t)n * r.channels);
  for (long i = 0; i < n; i++)
    for (int c = 0; c < r.channels; c++) in[(size_t)(i * r.channels + c)] = (float)(amp * sin(2 * M_PI * f * i / r.inhz + c));
  std::deque<float> out;
  for (long i = 0; i < n; i += 57) poly_run(p, &in[(size_t)(i * r.channels)], std::min(57L, n - i), out);
  const double fs = 44100;
  size_t from = 8000, len = 22050;
  EXPECT_GE(out.size(), (from + len) * r.channels);
  double worstgain = 0, worstrest = -1e9;
  for (int c = 0; c < r.channels; c++) {
    double ss = 0, sc = 0, cc = 0, ys = 0, yc = 0, yy = 0;
    for (size_t k = from; k < from + len; k++) {
      double y = out[k * r.channels + c], w = 2 * M_PI * f * (double)k / fs + c;
      double s = sin(w), co = cos(w);
      ss += s * s, sc += s * co, cc += co * co, ys += y * s, yc += y * co, yy += y * y;
    }
    double a = 0, b = 0;
    if (pass) {
      double det = ss * cc - sc * sc;
      a = (ys * cc - yc * sc) / det, b = (yc * ss - ys * sc) / det;
    }
    double res = 0;
    for (size_t k = from; k < from + len; k++) {
      double w = 2 * M_PI * f * (double)k / fs + c, e = out[k * r.channels + c] - a * sin(w) - b * cos(w);
      res += e * e;
    }
    double rms = sqrt(res / (double)len), ref = amp / sqrt(2.0);
    double gain = pass ? 20 * log10(sqrt(a * a + b * b) / amp) : -INFINITY;
    if (!pass || fabs(gain) > fabs(worstgain)) worstgain = gain;
    worstrest = std::max(worstrest, 20 * log10(rms / ref + 1e-30));
  }
  return {worstgain, worstrest};
}

TEST(Polyphase, ResponseIsTransparent) {
  for (const rate &r : RATES) {
    SCOPED_TRACE(r.name);
    double nyq = std::min(r.inhz, 44100.0) / 2, top = nyq * POLY_PASS;
    // the passband to its edge, the band between, the stopband to the input's Nyquist frequency
    std::vector<double> fs = {20, 100, 440, 1000};
    for (double k : {0.3, 0.5, 0.7, 0.8, 0.9, 0.97, 1.0}) fs.push_back(top * k);
    for (double k : {0.9, 0.95}) fs.push_back(nyq * k);
    if (r.inhz > 44100)
      for (double k : {1.0, 1.01, 1.04, 1.08, 1.12}) fs.push_back(nyq * k);
    std::sort(fs.begin(), fs.end());
    double lo = 0, hi = 0, worst = -1e9, stop = -1e9;  // the gains' range, with 0 dB in it
    int64_t L, M;
    ASSERT_TRUE(poly_fraction(r.outrate, r.inrate, &L, &M));
    printf("%s, %lld/%lld, %d taps: Hz, gain dB, rest dB\n", r.name, (long long)L, (long long)M, poly_table(L, M)->taps);
    for (double f : fs) {
      if (f >= r.inhz / 2) continue;
      bool pass = f < nyq;
      reading m = measure(r, f, pass);
      printf("  %8.1f %10.5f %8.1f\n", f, m.gain, m.rest);
      if (f <= top * 1.0000001) {
        lo = std::min(lo, m.gain), hi = std::max(hi, m.gain);
        EXPECT_LT(fabs(m.gain), 0.1) << f << " Hz";
      }
      if (pass) worst = std::max(worst, m.rest);
      else stop = std::max(stop, m.rest);
      EXPECT_LT(m.rest, -90) << f << " Hz";
    }
    printf("  passband ripple %.5f dB, the most besides a sine in the band %.1f dB", hi - lo, worst);
    if (stop > -1e9) printf(", through the stopband %.1f dB", stop);
    printf("\n");
    EXPECT_LT(hi - lo, 0.1);
  }
}

}  // namespace
