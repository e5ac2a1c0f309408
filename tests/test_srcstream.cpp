// The resampling stream's rest against the converter fed every frame: the
// same input, in the mixer's batches and taken as the mixer takes it, gives
// the same output to the bit, at the card's ratio and at the chip's, with
// silences shorter and longer than a cycle between the sounds.
#include <gtest/gtest.h>

#include <random>
#include <vector>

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
    // frames of input: short of a rest, about a cycle, many cycles and a part
    play(p, {100, 300, 1000, 1381, 2500, 7000, 20011, 3, 50000, 257, 4000}, rng);
    EXPECT_GT(p.lazy.restframes, 60000u);
    EXPECT_EQ(p.full.restframes, 0u);
  }
}

// A different ratio (the card's time constant set anew): what was held
// goes in at the old one, and the converter, gliding to the new one, is fed
// in full from then on; the output stays the same as in full.
TEST(SrcStream, RatioChangeEndsTheRest) {
  rate a = RATES[0], b{1, 1000000, 44100 * 125, 44100 / (1000000.0 / 125)};
  std::mt19937 rng(3);
  srcstream full, lazy;
  full.mayrest = false;
  stream_open(full, 1);
  stream_open(lazy, 1);
  std::vector<float> noise(500), quiet(50, 0.0f);
  std::uniform_real_distribution<float> u(-1, 1);
  uint64_t rested = 0;
  for (const rate *r : {&a, &b, &a}) {
    for (float &x : noise) x = u(rng);
    for (srcstream *s : {&full, &lazy}) {
      stream_feed(*s, noise.data(), 500, r->ratio, r->inrate, r->outrate);
      for (int i = 0; i < 60; i++) stream_feed(*s, quiet.data(), 50, r->ratio, r->inrate, r->outrate);
    }
    if (!rested) rested = lazy.restframes;
  }
  for (float &x : noise) x = u(rng);
  for (srcstream *s : {&full, &lazy}) stream_feed(*s, noise.data(), 500, a.ratio, a.inrate, a.outrate);
  EXPECT_GT(rested, 0u);
  EXPECT_EQ(lazy.restframes, rested);
  ASSERT_EQ(full.out.size(), lazy.out.size());
  for (size_t i = 0; i < full.out.size(); i++) ASSERT_EQ(full.out[i], lazy.out[i]) << i;
  stream_close(full);
  stream_close(lazy);
}

}  // namespace
