// A fixed-ratio resampler: a Kaiser-windowed sinc low-pass in as many phases
// as the ratio has (out/in = L/M in lowest terms, L phases), so every output
// frame is one dot product of a row of whole coefficients with the input
// around it. The place of an output between input frames is kept exactly, as
// a whole number of L-ths, so the stream never drifts and any way of cutting
// the input into batches gives the same output to the bit.
//
// The filter passes up to POLY_PASS of the lower rate's Nyquist frequency (18 kHz
// of 22.05 kHz at an output of 44.1 kHz) with well under 0.1 dB of ripple,
// and stops everything from that Nyquist frequency on by more than 90 dB
// (the measured response is in tests/test_polyphase.cpp). The coefficients
// are made with + - * /, sqrt and floor alone, so the browser's build of
// them is the same to the bit as the native one.
//
// An output whose input window is all exact silence is silence; with
// mayrest it is given without the dot product (the same bits: the sum of
// products of zeros is +0).
#pragma once
#include <cstdint>
#include <deque>
#include <vector>

constexpr double POLY_PASS = 18000.0 / 22050;

struct polytable {
  int64_t L = 0, M = 0;  // out / in
  int taps = 0;          // a multiple of 8
  // L rows of taps in the order the outputs take them: row j for the j-th
  // output of a cycle, jM mod L L-ths of a frame past an input frame (one
  // row after another from memory, not a leap through it)
  std::vector<float> c;
  std::vector<int32_t> rowat;  // the row of each phase
};

struct polyphase {
  const polytable *t = nullptr;
  int channels = 1;
  std::vector<float> hist[2];  // input frames, one channel each, from frame `start` on
  int64_t start = 0;           // input frame held first
  int64_t at = 0;              // the input frame at or before the next output
  int64_t phase = 0;           // how far past it, in L-ths of a frame
  int64_t row = 0;             // its row of the table
  int64_t loud = INT64_MIN / 2;  // the last input frame that was not exact silence
  bool mayrest = true;         // tests: false computes every output
  uint64_t restframes = 0;     // output frames given as silence without the filter
};

// The table for out/in = L/M (L at most POLY_MAXPHASES), made once and kept.
const polytable *poly_table(int64_t L, int64_t M);
constexpr int64_t POLY_MAXPHASES = 1 << 15;
// L/M in lowest terms from two whole rates; false when it has more than
// POLY_MAXPHASES phases. For a ratio given as a double, the last of its
// continued fraction's convergents within POLY_MAXPHASES and 2^20: the
// fraction itself for every ratio the mixer passes that has few enough
// phases, and within a few millionths of the ratio for the others (time
// constants that this program never sets).
bool poly_fraction(int64_t outrate, int64_t inrate, int64_t *L, int64_t *M);
void poly_fraction(double ratio, int64_t *L, int64_t *M);

// Silence before the first input frame, at L/M.
void poly_open(polyphase &p, int channels, int64_t L, int64_t M);
// A new ratio from the next output on; the input held stays, the place
// between frames is carried over to the new phases.
void poly_ratio(polyphase &p, int64_t L, int64_t M);
// frames of interleaved input in; every output frame they complete is
// appended to out, interleaved.
void poly_run(polyphase &p, const float *in, long frames, std::deque<float> &out);
