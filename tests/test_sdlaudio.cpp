// The ring between the mixer and the SDL2 audio device, against a simulated
// device whose crystal does not quite agree with the machine's clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/sdl/sdlaudio.h"
#include "platform/sound/sound.h"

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

struct stall {
  double at, ms;
};

// The machine pushes 5 ms of the tone at every tick; the device takes `burst`
// calls of devframes at a time, its clock ppm fast (positive) or slow. From
// each stall's start for its length the machine pushes nothing, then catches
// up at once.
played simulate(double seconds, double ppm, int devframes = 256, int burst = 1,
                const std::vector<stall> &stalls = {}) {
  played p;
  p.devframes = devframes;
  sdlaudio_ring(SOUND_RATE, devframes);
  const double tick = 0.005, period = devframes / (double)SOUND_RATE / (1 + ppm * 1e-6);
  int64_t pushed = 0, k = 0, j = 0;
  std::vector<int16_t> buf, take((size_t)devframes * 2);
  while (k * tick < seconds) {
    double tpush = k * tick, tpull = (double)(j + burst) * period;
    for (const stall &st : stalls)
      if (tpush >= st.at && tpush < st.at + st.ms / 1000) tpush = st.at + st.ms / 1000;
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
// away, one skip when it comes back; the ring then keeps more in hand for a
// while (never more than 80 ms with the device's buffer) and comes back to
// its first delay within half a minute.
TEST(SdlAudioRing, AStallCostsOneGapAndTheDelayComesBack) {
  played p = simulate(40, 0, 256, 1, {{5.0, 150}});
  int gaps, skips;
  faults(p, SOUND_RATE, gaps, skips);
  EXPECT_EQ(gaps, 1);
  EXPECT_LE(skips, 1);
  size_t most = *std::max_element(p.fill.begin(), p.fill.end());
  EXPECT_LE((most + p.devframes) * 1000 / SOUND_RATE, 80u);
  // half a minute after the catch-up (pushes are 5 ms apart)
  size_t later = (size_t)((5.15 + 30.0) / 0.005), back = 0;
  for (size_t i = later; i < p.fill.size(); i++) back = std::max(back, p.fill[i]);
  EXPECT_LE(back * 1000 / SOUND_RATE, 25u) << "still behind the action";
}

// A busy machine that leaves the ring unfed for 30 ms twice a second: after
// the first few gaps the ring holds enough, and the rest of the minute plays
// without a gap; when the machine is calm again the delay comes back down.
TEST(SdlAudioRing, ABusyMachineCostsDelayNotGaps) {
  std::vector<stall> stalls;
  for (double t = 1; t < 30; t += 0.5) stalls.push_back({t, 30});
  played p = simulate(100, 200, 256, 1, stalls);
  int gaps, skips, early;
  faults(p, SOUND_RATE / 10, early, skips);
  faults(p, 5 * SOUND_RATE, gaps, skips);
  EXPECT_GE(early, 1) << "the first stalls are heard";
  EXPECT_LE(early, 4);
  EXPECT_EQ(gaps, 0) << "gaps after the ring grew";
  EXPECT_EQ(skips, 0);
  size_t most = *std::max_element(p.fill.begin(), p.fill.end());
  EXPECT_LE((most + p.devframes) * 1000 / SOUND_RATE, 80u);
  size_t calm = (size_t)(95.0 / 0.005), back = 0;
  for (size_t i = calm; i < p.fill.size(); i++) back = std::max(back, p.fill[i]);
  EXPECT_LE(back * 1000 / SOUND_RATE, 25u);
}

}  // namespace
