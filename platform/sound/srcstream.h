// A resampling stream: input at its own rate in, output at the mix's rate
// queued until the mix takes it, through the fixed-ratio resampler of
// polyphase.h. The ratio is kept as a fraction, so the stream's place is
// exact; a new ratio (the card's time constant set anew) takes effect from
// the next output. Silence needs no filtering: while the input around an
// output is exact silence the output is silence, given at once (the
// resampler's rest), to the bit what the filter would give.
#pragma once
#include <cstdint>
#include <deque>

#include "platform/sound/polyphase.h"

struct srcstream {
  polyphase conv;
  int channels = 1;
  std::deque<float> out;     // interleaved frames at the output rate
  bool mayrest = true;       // tests: false filters every output
  uint64_t restframes = 0;   // output frames given as silence without the filter
};

// An empty queue and silence before the first input. Called by the mixer at
// install, and by tests.
void stream_open(srcstream &s, int channels);
void stream_close(srcstream &s);
// frames of input (interleaved) at ratio = outrate / inrate, the rates whole
// numbers (the stream's fraction is theirs, or the ratio's where theirs has
// too many phases: poly_fraction). Called by the mixer at each batch.
void stream_feed(srcstream &s, const float *in, long frames, double ratio, int64_t inrate, int64_t outrate);
// The same, the fraction taken from the ratio (poly_fraction): the mixer's
// priming.
void stream_push(srcstream &s, const float *in, long frames, double ratio);
// The next sample of the queue; silence when it is empty.
float stream_take(srcstream &s);
