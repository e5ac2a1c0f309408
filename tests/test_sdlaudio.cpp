// The ring between the mixer and the SDL2 audio device, against a simulated
// device whose crystal does not quite agree with the machine's clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/sdl/sdlaudio.h"
#include "platform/sound.h"

namespace {

// What a simulated session gave: the left channel as the device played it,
// and the ring's fill (in frames) at every push.
struct played {
  std::vector<int16_t> out;
  std::vector<size_t> fill;  // one per 5 ms push
  int devframes;
};

// A tone that never crosses zero, so silence inserted by the ring shows.
int16_t tone(int64_t i) { return (int16_t)lround(8000 + 6000 * sin(2 * M_PI * 441.0 * (double)i / SOUND_RATE)); }

// The machine pushes 5 ms of the tone at every tick; the device takes `burst`
// calls of devframes at a time, its clock ppm fast (positive) or slow. From
// stall for stallms the machine pushes nothing, then catches up at once.
played simulate(double seconds, double ppm, int devframes = 256, int burst = 1, double stall = -1,
                double stallms = 0) {
  played p;
  p.devframes = devframes;
  sdlaudio_ring(SOUND_RATE, devframes);
  const double tick = 0.005, period = devframes / (double)SOUND_RATE / (1 + ppm * 1e-6);
  int64_t pushed = 0, k = 0, j = 0;
  std::vector<int16_t> buf, take((size_t)devframes * 2);
  while (k * tick < seconds) {
    double tpush = k * tick, tpull = (double)(j + burst) * period;
    if (stall >= 0 && tpush >= stall && tpush < stall + stallms / 1000) tpush = stall + stallms / 1000;
    if (tpush <= tpull) {
      int64_t upto = (int64_t)((k + 1) * tick * SOUND_RATE);
      buf.clear();
      for (; pushed < upto; pushed++) buf.push_back(tone(pushed)), buf.push_back(tone(pushed));
      sdlaudio_push(buf.data(), (int)(buf.size() / 2));
      p.fill.push_back((size_t)sdlaudio_queued_ms() * SOUND_RATE / 1000);
      k++;
    } else {
      for (int b = 0; b < burst; b++) {
        sdlaudio_pull(take.data(), devframes);
        for (int i = 0; i < devframes; i++) p.out.push_back(take[2 * i]);
      }
      j += burst;
    }
  }
  sdlaudio_close();
  return p;
}

// Gaps (silence inserted) and skips (frames lost) in what was played from
// frame `from` on: the tone moves by at most 377 between two frames.
void faults(const played &p, size_t from, int &gaps, int &skips) {
  gaps = skips = 0;
  bool ingap = false;
  for (size_t i = std::max<size_t>(from, 1); i < p.out.size(); i++) {
    bool z = p.out[i] == 0;
    if (z && !ingap) gaps++;
    ingap = z;
    if (!z && p.out[i - 1] != 0 && abs(p.out[i] - p.out[i - 1]) > 420) skips++;
  }
}

// Over a minute the two clocks part by 30 ms, more than the ring holds;
// after the start no frame is lost and no silence inserted, and never more
// than 40 ms wait in the ring and the device together.
TEST(SdlAudioRing, FollowsADeviceThatRunsFastOrSlow) {
  for (double ppm : {500.0, -500.0, 0.0}) {
    played p = simulate(60, ppm);
    int gaps, skips;
    faults(p, SOUND_RATE / 10, gaps, skips);
    EXPECT_EQ(gaps, 0) << ppm << " ppm";
    EXPECT_EQ(skips, 0) << ppm << " ppm";
    size_t most = *std::max_element(p.fill.begin(), p.fill.end());
    EXPECT_LE((most + p.devframes) * 1000 / SOUND_RATE, 40u) << ppm << " ppm";
    EXPECT_GT(p.out.size(), (size_t)(59.5 * SOUND_RATE));
  }
}

// A device that takes four calls at once (a sound server with a larger
// buffer behind SDL's): after a few seconds it is fed without gaps.
TEST(SdlAudioRing, FeedsADeviceThatTakesInBursts) {
  played p = simulate(30, 100, 256, 4);
  int gaps, skips;
  faults(p, 5 * SOUND_RATE, gaps, skips);
  EXPECT_EQ(gaps, 0);
  EXPECT_EQ(skips, 0);
}

// The machine stalls for 150 ms and then catches up: one gap while it is
// away, one skip when it comes back, and the sound soon follows the action
// again instead of staying a full ring behind.
TEST(SdlAudioRing, AStallCostsOneGapAndTheDelayComesBack) {
  played p = simulate(14, 0, 256, 1, 10.0, 150);
  int gaps, skips;
  faults(p, SOUND_RATE, gaps, skips);
  EXPECT_EQ(gaps, 1);
  EXPECT_LE(skips, 1);
  // a second after the catch-up (pushes are 5 ms apart)
  size_t back = (size_t)((10.15 + 1.0) / 0.005);
  size_t most = 0;
  for (size_t i = back; i < p.fill.size(); i++) most = std::max(most, p.fill[i]);
  EXPECT_LE(most * 1000 / SOUND_RATE, 25u) << "still a full ring behind the action";
}

}  // namespace
