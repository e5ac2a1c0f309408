// A resampling stream with a rest: input at its own rate in, output at the
// mix's rate queued until the mix takes it (libsamplerate between). While the
// input has been exact silence for longer than the converter looks back or
// ahead, the converter is not called: silence is held back and dropped a
// whole cycle of the rate's fraction at a time (cyclein frames in are
// cycleout frames out exactly), with cycleout frames of silence queued in
// its place. A converter whose every input is silence gives silence and
// after a whole cycle stands where it stood; the first sound feeds what is
// held and goes on. The converter keeps its place between input samples in
// floating point, which does not come back to the bit after a cycle, so its
// place differs by some 1e-13 of a sample from one fed in full: once in many
// millions of samples that moves the output by one unit in the last bit.
#pragma once
#include <cstdint>
#include <deque>

typedef struct SRC_STATE_tag SRC_STATE;

struct srcstream {
  SRC_STATE *src = nullptr;
  int channels = 1;
  std::deque<float> out;     // interleaved frames at the output rate
  bool mayrest = true;       // tests: false feeds every frame
  double ratio = 0;          // of the last feed
  // At the ratio it opened with. The converter glides from an old ratio to
  // a new one and never lands on it exactly, so after a change its steps
  // make no whole cycle and it never rests again (the card's rate is set
  // once, at start).
  bool steady = true;
  int64_t cyclein = 0, cycleout = 0;
  int64_t zeros = 0;         // frames of exact silence in a row, fed or held, at this ratio
  int64_t held = 0;          // silent frames held back, less than a cycle
  int64_t owed = 0;          // samples the mix took from the empty queue of a resting stream
  bool resting = false;      // the last input was held
  uint64_t restframes = 0;   // input frames the converter never saw
};

// A new converter (SRC_SINC_FASTEST) and an empty queue. Called by the mixer
// at install, and by tests.
void stream_open(srcstream &s, int channels);
void stream_close(srcstream &s);
// frames of input (interleaved) at ratio = outrate / inrate, the rates whole
// numbers (the ratio is passed as the caller computes it, to the bit). Called
// by the mixer at each batch.
void stream_feed(srcstream &s, const float *in, long frames, double ratio, int64_t inrate, int64_t outrate);
// Input straight to the converter, never held: the mixer's priming.
void stream_push(srcstream &s, const float *in, long frames, double ratio);
// The next sample of the queue; silence when it is empty.
float stream_take(srcstream &s);
