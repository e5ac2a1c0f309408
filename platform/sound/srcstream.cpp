// The resampling stream (see srcstream.h).
#include "platform/sound/srcstream.h"

void stream_open(srcstream &s, int channels) {
  bool mayrest = s.mayrest;
  s = srcstream{};
  s.mayrest = mayrest;
  s.channels = channels;
}

// Clearing conv nulls its table, so the next feed opens it afresh; samples already queued in out
// stay.
void stream_close(srcstream &s) { s.conv = polyphase{}; }

static void run(srcstream &s, const float *in, long frames, int64_t L, int64_t M) {
  // The ratio is first known here, so a null table marks a converter still to be opened.
  if (!s.conv.t) {
    s.conv.mayrest = s.mayrest;
    poly_open(s.conv, s.channels, L, M);
  } else {
    poly_ratio(s.conv, L, M);
  }
  if (frames > 0) poly_run(s.conv, in, frames, s.out);
  s.restframes = s.conv.restframes;
}

void stream_feed(srcstream &s, const float *in, long frames, double ratio, int64_t inrate, int64_t outrate) {
  int64_t L, M;
  // Rates of 44100 out and 22050 in reduce to 2/1; only a fraction with too many phases falls back
  // to the double.
  if (!poly_fraction(outrate, inrate, &L, &M)) poly_fraction(ratio, &L, &M);
  run(s, in, frames, L, M);
}

void stream_push(srcstream &s, const float *in, long frames, double ratio) {
  int64_t L, M;
  poly_fraction(ratio, &L, &M);
  run(s, in, frames, L, M);
}

float stream_take(srcstream &s) {
  if (s.out.empty()) return 0.0f;
  float v = s.out.front();
  s.out.pop_front();
  return v;
}
