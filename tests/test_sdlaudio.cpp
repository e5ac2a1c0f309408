// The ring between the mixer and the SDL2 audio device, against a simulated
// device whose crystal does not quite agree with the machine's clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/sdl/sdlaudio.h"
#include "platform/view/follow.h"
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

// A session: its length, the device's clock ppm fast (positive) or slow, the
// frames it takes at a call and how many calls it makes at once; the
// stretches the machine is away (it pushes nothing, then catches up at once),
// and those the device is (its thread starved by a busy host: it takes
// nothing, then makes the calls that fell due one after the other).
struct session {
  double seconds, ppm;
  int devframes, burst;
  std::vector<stall> machine, device;
  session(double secs, double drift = 0, int frames = 256, int calls = 1, std::vector<stall> away = {},
          std::vector<stall> late = {})
      : seconds(secs), ppm(drift), devframes(frames), burst(calls), machine(away), device(late) {}
};

// The moment t moved to the end of the stall it falls in.
double after(const std::vector<stall> &stalls, double t) {
  for (const stall &st : stalls)
    if (t >= st.at && t < st.at + st.ms / 1000) t = st.at + st.ms / 1000;
  return t;
}

// The machine pushes 5 ms of the tone at every tick; the device takes its
// calls on its own clock.
played simulate(const session &s) {
  played p;
  p.devframes = s.devframes;
  sdlaudio_ring(SOUND_RATE, s.devframes);
  const double tick = 0.005, period = s.devframes / (double)SOUND_RATE / (1 + s.ppm * 1e-6);
  int64_t pushed = 0, k = 0, j = 0;
  std::vector<int16_t> buf, take((size_t)s.devframes * 2);
  while (k * tick < s.seconds) {
    double tpush = after(s.machine, k * tick), tpull = after(s.device, (double)(j + s.burst) * period);
    if (tpush <= tpull) {
      int64_t upto = (int64_t)((k + 1) * tick * SOUND_RATE);
      buf.clear();
      for (; pushed < upto; pushed++) buf.push_back(tone(pushed)), buf.push_back(tone(pushed));
      sdlaudio_push(buf.data(), (int)(buf.size() / 2));
      p.fill.push_back((size_t)sdlaudio_queued_ms() * SOUND_RATE / 1000);
      k++;
    } else {
      for (int b = 0; b < s.burst; b++) {
        sdlaudio_pull(take.data(), s.devframes);
        for (int i = 0; i < s.devframes; i++) p.out.push_back(take[2 * i]);
      }
      j += s.burst;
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

// The 10 ms windows from frame `from` on that hold any of the silence the
// ring put in: what a listener hears as a quiet window.
int quietwindows(const played &p, size_t from) {
  const size_t win = SOUND_RATE / 100;
  int quiet = 0;
  for (size_t w = from; w + win <= p.out.size(); w += win)
    quiet += std::find(p.out.begin() + (long)w, p.out.begin() + (long)(w + win), 0) != p.out.begin() + (long)(w + win);
  return quiet;
}

// Over a minute the two clocks part by 30 ms, more than the ring holds;
// after the start no frame is lost and no silence inserted. A device of 256
// frames a call never has more than 40 ms wait in the ring and the device
// together; one of the 1024 that sdlaudio_open asks for (23 ms a call)
// never finds more in the ring than its target and one call (46 ms).
TEST(SdlAudioRing, FollowsADeviceThatRunsFastOrSlow) {
  struct {
    int devframes;
    bool withdevice;  // whether the most counts the device's call
    unsigned mostms;
  } sizes[] = {{256, true, 40}, {1024, false, 46}};
  for (auto &z : sizes)
    for (double ppm : {500.0, -500.0, 0.0}) {
      SCOPED_TRACE(testing::Message() << z.devframes << " frames a call, " << ppm << " ppm");
      played p = simulate({60, ppm, z.devframes});
      int gaps, skips;
      faults(p, SOUND_RATE / 10, gaps, skips);
      EXPECT_EQ(gaps, 0);
      EXPECT_EQ(skips, 0);
      EXPECT_EQ(quietwindows(p, SOUND_RATE / 10), 0);
      size_t most = *std::max_element(p.fill.begin(), p.fill.end()) + (z.withdevice ? p.devframes : 0);
      EXPECT_LE(most * 1000 / SOUND_RATE, z.mostms);
      EXPECT_GT(p.out.size(), (size_t)(59.5 * SOUND_RATE));
    }
}

// A device that takes four calls at once (a sound server with a larger
// buffer behind SDL's): after a few seconds it is fed without gaps.
TEST(SdlAudioRing, FeedsADeviceThatTakesInBursts) {
  played p = simulate({30, 100, 256, 4});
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
  played p = simulate({40, 0, 256, 1, {{5.0, 150}}});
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
  played p = simulate({100, 200, 256, 1, stalls});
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

// The follower passes silence after silence without interpolating it: as
// many frames as it gives of any sound at the same fill, all of them exact
// silence, and the sound after it follows on as it would have.
TEST(SdlAudioRing, TheFollowerStepsThroughSilence) {
  std::vector<size_t> counts[2];
  std::vector<int16_t> after[2];
  for (int quiet = 0; quiet < 2; quiet++) {
    follow_reset(1000);
    std::vector<int16_t> in;
    int64_t at = 0;
    for (int push = 0; push < 400; push++) {
      bool sound = push < 10 || push >= 300;
      in.clear();
      for (int i = 0; i < 441; i++, at++) {
        int16_t v = sound || !quiet ? tone(at) : 0;
        in.push_back(v), in.push_back(v);
      }
      size_t fill = 1000 + (size_t)(push % 50) * 20;  // a ring above its target: frames are taken out
      const std::vector<int16_t> &out = follow_push(in.data(), 441, fill, 1000);
      counts[quiet].push_back(out.size());
      if (quiet && !sound && push > 10) {
        for (int16_t v : out) ASSERT_EQ(v, 0) << "push " << push;
      }
      if (push >= 301) after[quiet].insert(after[quiet].end(), out.begin(), out.end());
    }
  }
  EXPECT_TRUE(counts[0] == counts[1]);
  EXPECT_NE(*std::min_element(counts[0].begin(), counts[0].end()), 2 * 441u) << "the rate was bent";
  EXPECT_TRUE(after[0] == after[1]);
}

}  // namespace

// The device's own thread starved by a busy host: it takes nothing for a
// while, then makes the calls that fell due one after the other. Away for
// less than the ring holds past a call, it costs nothing. Away longer, the
// ring overflows while it is gone (one skip), runs dry when it catches up
// and waits for its grown target: one gap, no longer than the device was
// away, the refill (up to 47 ms) and the two windows it begins and ends in,
// and no crackle of gaps after it. The ring then holds up to 70 ms, never
// more. At five moments within a call, as a stall may come at any.
TEST(SdlAudioRing, ALateDeviceCostsOneGapAsLongAsItWasAway) {
  struct {
    int devframes;
    double ms;
    int gaps;
  } cases[] = {
      {1024, 20, 0}, {1024, 100, 1}, {1024, 250, 1}, {256, 20, 1}, {256, 100, 1},
  };
  for (auto &c : cases)
    for (double at : {3.0, 3.0031, 3.0077, 3.013, 3.019}) {
      SCOPED_TRACE(testing::Message() << c.devframes << " frames a call, " << c.ms << " ms late at " << at << " s");
      played p = simulate({10, 0, c.devframes, 1, {}, {{at, c.ms}}});
      int gaps, skips;
      faults(p, SOUND_RATE / 10, gaps, skips);
      EXPECT_EQ(gaps, c.gaps);
      EXPECT_LE(skips, c.gaps);
      EXPECT_LE(quietwindows(p, SOUND_RATE / 10), c.gaps ? (int)(c.ms + 70) / 10 : 0);
      size_t most = *std::max_element(p.fill.begin(), p.fill.end());
      EXPECT_LE(most * 1000 / SOUND_RATE, 70u);
    }
}
