#include "platform/view/follow.h"

#include <cmath>
#include <cstring>

static int16_t HIST[3][2];  // the last three frames of the previous push
static double DRCPOS;       // where the next frame falls in HIST + this push
static double FILLAVG;      // the ring's fill, smoothed over some 50 pushes
static std::vector<int16_t> DRCIN, DRCOUT;
static const double DRCMAX = 0.005;  // the most the rate is bent

void follow_reset(size_t target) {
  memset(HIST, 0, sizeof HIST);
  DRCPOS = 1;
  FILLAVG = (double)target;
  DRCOUT.clear();
}

void follow_dropped(size_t target) { FILLAVG = (double)target; }

// Catmull-Rom through p[-1], p[0], p[1], p[2] (stride 2: one channel of
// interleaved frames) at f between p[0] and p[1].
static int16_t cubic(const int16_t *p, double f) {
  double a = p[-2], b = p[0], c = p[2], d = p[4];
  double v = b + 0.5 * f * (c - a + f * (2 * a - 5 * b + 4 * c - d + f * (3 * (b - c) + d - a)));
  return (int16_t)lrint(v < -32768 ? -32768 : v > 32767 ? 32767 : v);
}

static bool silent(const int16_t *s, size_t n) {
  for (size_t i = 0; i < n; i++)
    if (s[i]) return false;
  return true;
}

// step input frames per output frame, into DRCOUT. Silence after silence is
// silence: only the positions are stepped.
static void resample(const int16_t *stereo, int frames, double step) {
  if (silent(&HIST[0][0], 6) && silent(stereo, 2 * (size_t)frames)) {
    size_t k = 0;
    for (const int n = 3 + frames; DRCPOS < n - 2; DRCPOS += step) k++;
    DRCOUT.assign(2 * k, 0);
    DRCPOS -= frames;
    return;
  }
  DRCIN.assign(&HIST[0][0], &HIST[0][0] + 6);
  DRCIN.insert(DRCIN.end(), stereo, stereo + 2 * frames);
  DRCOUT.clear();
  const int n = 3 + frames;
  for (; DRCPOS < n - 2; DRCPOS += step) {
    int i = (int)DRCPOS;
    double f = DRCPOS - i;
    DRCOUT.push_back(cubic(&DRCIN[2 * i], f));
    DRCOUT.push_back(cubic(&DRCIN[2 * i + 1], f));
  }
  DRCPOS -= frames;
  memcpy(HIST, &DRCIN[2 * frames], sizeof HIST);
}

const std::vector<int16_t> &follow_push(const int16_t *stereo, int frames, size_t fill, size_t target) {
  const double t = (double)target;
  FILLAVG += ((double)fill - FILLAVG) * 0.02;
  double bend = DRCMAX * (FILLAVG - t) / t;
  resample(stereo, frames, 1 + (bend < -DRCMAX ? -DRCMAX : bend > DRCMAX ? DRCMAX : bend));
  return DRCOUT;
}
