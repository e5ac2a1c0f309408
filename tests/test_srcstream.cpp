// The resampling stream's rest against the filter run for every output: the
// same input, in the mixer's batches and taken as the mixer takes it, gives
// the same output to the bit, at the card's ratio and at the chip's, with
// silences shorter and longer than the filter between the sounds; how its
// batches are cut does not matter; the ratio's fraction.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <deque>
#include <random>
#include <vector>

#include "platform/sound/polyphase.h"
#include "platform/sound/srcstream.h"

namespace {

struct rate {
  int channels;
  int64_t inrate, outrate;  // ratio outrate / inrate
  double ratio;
};

// The card at 90 us a sample and the chip, as the mixer passes them.
const rate RATES[] = {
    {1, 1000000, 44100 * 90, 44100 / (1000000.0 / 90)},
    {2, 49716, 44100, 44100.0 / 49716},
};

struct pair {
  srcstream full, lazy;
  const rate &r;
  int64_t in = 0, out = 0;  // frames fed and taken
  explicit pair(const rate &rt) : r(rt) {
    full.mayrest = false;
    stream_open(full, r.channels);
    stream_open(lazy, r.channels);
    static const float zeros[32] = {};
    for (srcstream *s : {&full, &lazy})
      while (s->out.size() < (size_t)64 * r.channels) stream_push(*s, zeros, 16, r.ratio);
  }
  ~pair() {
    stream_close(full);
    stream_close(lazy);
  }
  // frames of input; the mix then takes what the time they span gives
  void feed(const std::vector<float> &frames) {
    long n = (long)frames.size() / r.channels;
    stream_feed(full, frames.data(), n, r.ratio, r.inrate, r.outrate);
    stream_feed(lazy, frames.data(), n, r.ratio, r.inrate, r.outrate);
    in += n;
    int64_t upto = in * r.outrate / r.inrate;
    for (; out < upto; out++)
      for (int c = 0; c < r.channels; c++) {
        float a = stream_take(full), b = stream_take(lazy);
        ASSERT_EQ(a, b) << "frame " << out << " after " << lazy.restframes << " rested";
      }
  }
};

// Bursts of noise with silences between, in batches of about 5 ms.
void play(pair &p, const std::vector<int> &silences, std::mt19937 &rng) {
  std::uniform_real_distribution<float> u(-0.8f, 0.8f);
  long batch = (long)(p.r.inrate * p.r.channels / (p.r.outrate / 44100) / 200);
  for (int quiet : silences) {
    std::vector<float> f((size_t)batch * p.r.channels);
    for (int k = 0; k < 3; k++) {
      for (float &x : f) x = u(rng);
      p.feed(f);
      if (::testing::Test::HasFatalFailure()) return;
    }
    for (long left = quiet; left > 0; left -= batch) {
      long n = left < batch ? left : batch;
      p.feed(std::vector<float>((size_t)n * p.r.channels, 0.0f));
      if (::testing::Test::HasFatalFailure()) return;
    }
  }
}

TEST(SrcStream, RestGivesTheSameOutput) {
  for (const rate &r : RATES) {
    SCOPED_TRACE(r.channels == 1 ? "the card" : "the chip");
    std::mt19937 rng(7);
    pair p(r);
    // frames of input: short of a rest, about the filter's length, many times it
    play(p, {100, 300, 1000, 1381, 2500, 7000, 20011, 3, 50000, 257, 4000}, rng);
    EXPECT_GT(p.lazy.restframes, 60000u);
    EXPECT_EQ(p.full.restframes, 0u);
  }
}

// A different ratio (the card's time constant set anew) takes effect from
// the next output and the rest goes on across it: the output stays the same
// as in full.
TEST(SrcStream, RatioChangeKeepsTheRestExact) {
  rate a = RATES[0], b{1, 1000000, 44100 * 125, 44100 / (1000000.0 / 125)};
  std::mt19937 rng(3);
  srcstream full, lazy;
  full.mayrest = false;
  stream_open(full, 1);
  stream_open(lazy, 1);
  std::vector<float> noise(500), quiet(50, 0.0f);
  std::uniform_real_distribution<float> u(-1, 1);
  std::vector<uint64_t> rested;
  for (const rate *r : {&a, &b, &a}) {
    for (float &x : noise) x = u(rng);
    for (srcstream *s : {&full, &lazy}) {
      stream_feed(*s, noise.data(), 500, r->ratio, r->inrate, r->outrate);
      for (int i = 0; i < 60; i++) stream_feed(*s, quiet.data(), 50, r->ratio, r->inrate, r->outrate);
    }
    rested.push_back(lazy.restframes);
  }
  for (float &x : noise) x = u(rng);
  for (srcstream *s : {&full, &lazy}) stream_feed(*s, noise.data(), 500, a.ratio, a.inrate, a.outrate);
  EXPECT_GT(rested[0], 0u);
  EXPECT_GT(rested[1], rested[0]);
  EXPECT_GT(rested[2], rested[1]);
  EXPECT_EQ(full.restframes, 0u);
  ASSERT_EQ(full.out.size(), lazy.out.size());
  for (size_t i = 0; i < full.out.size(); i++) ASSERT_EQ(full.out[i], lazy.out[i]) << i;
  stream_close(full);
  stream_close(lazy);
}

// However the input is cut into batches, the output is the same to the bit,
// and a whole cycle of the ratio's fraction in (M frames) gives exactly L out.
TEST(SrcStream, BatchesDoNotMatter) {
  for (const rate &r : RATES) {
    SCOPED_TRACE(r.channels == 1 ? "the card" : "the chip");
    std::mt19937 rng(11);
    std::uniform_real_distribution<float> u(-1, 1);
    std::vector<float> in((size_t)20000 * r.channels);
    for (float &x : in) x = u(rng);
    std::vector<std::deque<float>> outs;
    for (long batch : {20000L, 1L, 7L, 333L}) {
      srcstream s;
      stream_open(s, r.channels);
      for (long i = 0; i < 20000; i += batch)
        stream_feed(s, &in[(size_t)(i * r.channels)], std::min(batch, 20000 - i), r.ratio, r.inrate, r.outrate);
      outs.push_back(s.out);
      stream_close(s);
    }
    for (size_t k = 1; k < outs.size(); k++) ASSERT_TRUE(outs[k] == outs[0]) << "cut " << k;
    int64_t L, M;
    ASSERT_TRUE(poly_fraction(r.outrate, r.inrate, &L, &M));
    srcstream s;
    stream_open(s, r.channels);
    std::vector<float> quiet((size_t)M * r.channels, 0.0f);
    stream_feed(s, quiet.data(), M, r.ratio, r.inrate, r.outrate);
    size_t once = s.out.size();
    for (int n = 0; n < 5; n++) stream_feed(s, quiet.data(), M, r.ratio, r.inrate, r.outrate);
    EXPECT_EQ(s.out.size() - once, (size_t)(5 * L * r.channels));
    stream_close(s);
  }
}

// The mixer primes a stream with the ratio alone and feeds it with the two
// rates: for the chip and for every time constant of the card whose
// fraction has few enough phases, the ratio names that fraction exactly
// (for the others the stream takes the ratio's in both); the ratio's is
// always near it.
TEST(SrcStream, RatioAndRatesNameOneFraction) {
  int exact = 0;
  bool exact90 = false;
  for (int tc = 0; tc < 256; tc++) {
    int64_t us = 256 - tc, L, M, L2, M2;
    double ratio = 44100 / (1000000.0 / (double)us);  // as the mixer has it
    poly_fraction(ratio, &L, &M);
    if (poly_fraction(44100 * us, 1000000, &L2, &M2)) {
      exact++;
      exact90 = exact90 || us == 90;
      EXPECT_EQ(L, L2) << us << " us";
      EXPECT_EQ(M, M2) << us << " us";
      EXPECT_EQ(44100 * us * M, 1000000 * L) << us << " us";
    }
    EXPECT_LE(L, POLY_MAXPHASES);
    EXPECT_NEAR((double)L / (double)M, ratio, 3e-6 * ratio) << us << " us";
  }
  EXPECT_GT(exact, 100);
  EXPECT_TRUE(exact90) << "the game's own";
  int64_t L, M;
  poly_fraction(44100.0 / 49716, &L, &M);
  EXPECT_EQ(L, 1225);
  EXPECT_EQ(M, 1381);
}

}  // namespace

namespace {
// The filter's sum as its header states it, one product at a time: product i
// of a row and a channel's window into running sum i % 8, the eight added in
// one order at the end; silence before the first input frame.
float refoutput(const polytable &t, const std::vector<float> &in, int channels, int c, int64_t j) {
  int64_t at = j * t.M / t.L, phase = j * t.M % t.L;
  const float *row = &t.c[(size_t)t.rowat[(size_t)phase] * (size_t)t.taps];
  int64_t first = at - (t.taps / 2 - 1);
  float s[8] = {};
  for (int i = 0; i < t.taps; i++) {
    int64_t f = first + i;
    float x = f < 0 ? 0.0f : in[(size_t)(f * channels + c)];
    s[i % 8] += row[i] * x;
  }
  return ((s[0] + s[1]) + (s[2] + s[3])) + ((s[4] + s[5]) + (s[6] + s[7]));
}
}  // namespace

// Every output of the converter is that sum to the bit, however its dot
// products are grouped (one output or two in a pass): noise with silences in
// it, at the card's ratio and at the chip's, in batches of random length,
// filtered in full and with the rest.
TEST(SrcStream, EachOutputIsTheFiltersSum) {
  for (const rate &r : RATES) {
    for (bool rest : {false, true}) {
      SCOPED_TRACE(std::to_string(r.channels) + (rest ? " channels, resting" : " channels, in full"));
      std::mt19937 rng(1995 + r.channels);
      std::uniform_real_distribution<float> u(-0.9f, 0.9f);
      std::vector<float> in((size_t)40000 * r.channels);
      for (size_t i = 0; i < in.size(); i++) in[i] = (i / 3000) % 3 == 2 ? 0.0f : u(rng);
      int64_t L, M;
      ASSERT_TRUE(poly_fraction(r.outrate, r.inrate, &L, &M));
      polyphase p;
      p.mayrest = rest;
      poly_open(p, r.channels, L, M);
      std::deque<float> out;
      for (size_t at = 0; at < in.size() / r.channels;) {
        size_t n = std::min<size_t>(1 + rng() % 700, in.size() / r.channels - at);
        poly_run(p, &in[at * r.channels], (long)n, out);
        at += n;
      }
      ASSERT_GT(out.size(), (size_t)30000 * r.channels);
      for (size_t k = 0; k < out.size(); k++) {
        float want = refoutput(*p.t, in, r.channels, (int)(k % r.channels), (int64_t)(k / r.channels));
        ASSERT_EQ(memcmp(&out[k], &want, sizeof want), 0) << "output " << k << ": " << out[k] << " for " << want;
      }
      if (rest) {
        EXPECT_GT(p.restframes, 1000u);
      }
    }
  }
}
