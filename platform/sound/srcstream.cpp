// The resampling stream and its rest (see srcstream.h).
#include "platform/sound/srcstream.h"

#include <samplerate.h>

#include <numeric>

// Silence fed before a rest may begin: far more than SRC_SINC_FASTEST's reach
// on either side of a point (about 25 input frames at these ratios).
static const int64_t QUIETRUN = 256;

void stream_open(srcstream &s, int channels) {
  stream_close(s);
  bool mayrest = s.mayrest;
  s = srcstream{};
  s.mayrest = mayrest;
  int err = 0;
  s.src = src_new(SRC_SINC_FASTEST, channels, &err);
  s.channels = channels;
}

void stream_close(srcstream &s) {
  if (s.src) src_delete(s.src);
  s.src = nullptr;
}

// Output into the queue; what the mix already took as silence while the
// stream rested is dropped (it was silence: the converter had only silence).
static void queue(srcstream &s, const float *buf, long frames) {
  long n = frames * s.channels, skip = (long)(s.owed < n ? s.owed : n);
  s.owed -= skip;
  s.out.insert(s.out.end(), buf + skip, buf + n);
}

static void convert(srcstream &s, const float *in, long frames, double ratio) {
  float buf[4096];
  long maxout = (long)(sizeof buf / sizeof buf[0]) / s.channels;
  while (s.src) {
    SRC_DATA d{};
    d.data_in = in;
    d.input_frames = frames;
    d.data_out = buf;
    d.output_frames = maxout;
    d.src_ratio = ratio;
    if (src_process(s.src, &d) != 0) return;
    queue(s, buf, d.output_frames_gen);
    in += d.input_frames_used * s.channels;
    frames -= d.input_frames_used;
    if (frames <= 0 && d.output_frames_gen < maxout) return;
  }
}

// The silence held back goes to the converter after all.
static void release(srcstream &s) {
  static const float zeros[256 * 2] = {};
  while (s.held > 0) {
    long n = (long)(s.held < 256 ? s.held : 256);
    convert(s, zeros, n, s.ratio);
    s.held -= n;
  }
  s.resting = false;
}

void stream_push(srcstream &s, const float *in, long frames, double ratio) {
  if (ratio != s.ratio) {
    release(s);
    s.steady = s.ratio == 0;  // see srcstream.h
    s.ratio = ratio;
  }
  release(s);
  convert(s, in, frames, ratio);
  long tail = 0;  // silent frames at the end
  while (tail < frames) {
    const float *f = in + (frames - 1 - tail) * s.channels;
    bool silent = true;
    for (int c = 0; c < s.channels; c++) silent = silent && f[c] == 0.0f;
    if (!silent) break;
    tail++;
  }
  s.zeros = tail == frames ? s.zeros + frames : tail;
}

static bool silent(const srcstream &s, const float *in, long frames) {
  for (long i = 0; i < frames * s.channels; i++)
    if (in[i] != 0.0f) return false;
  return true;
}

void stream_feed(srcstream &s, const float *in, long frames, double ratio, int64_t inrate, int64_t outrate) {
  if (frames <= 0) return;
  if (!s.mayrest || !s.steady || ratio != s.ratio || s.zeros < QUIETRUN || !silent(s, in, frames)) {
    stream_push(s, in, frames, ratio);
    return;
  }
  int64_t g = std::gcd(inrate, outrate);
  s.cyclein = inrate / g, s.cycleout = outrate / g;
  s.resting = true;
  s.zeros += frames;
  s.held += frames;
  static const float zeros[512 * 2] = {};
  while (s.held >= s.cyclein) {
    s.held -= s.cyclein;
    s.restframes += (uint64_t)s.cyclein;
    for (int64_t left = s.cycleout; left > 0; left -= 512) queue(s, zeros, (long)(left < 512 ? left : 512));
  }
}

float stream_take(srcstream &s) {
  if (s.out.empty()) {
    if (s.resting || s.owed > 0) s.owed++;
    return 0.0f;
  }
  float v = s.out.front();
  s.out.pop_front();
  return v;
}
