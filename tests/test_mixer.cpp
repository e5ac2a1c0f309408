// The mixer and its sinks: the DSP and the FM chip heard through the
// headless WAV file and the backend's audio callback.
#include <cmath>
#include <cstring>

#include "game/reset.h"
#include "drivers/adlib.h"
#include "platform/sound/sound.h"
#include "platform/sound/sounddev.h"
#include "platform/machine/clock.h"
#include "platform/headless/headless.h"
#include "platform/machine/backend.h"
#include "platform/machine/options.h"
#include "platform/machine/power.h"
#include "tests/fixture_sound.h"

namespace {

const double DIGHZ = 1000000.0 / 90;  // the card's rate with time constant A6h

// 128 + 100 sin: two tones well inside the band of both rates.
double tone(double t) { return 60 * sin(2 * M_PI * 440 * t) + 40 * sin(2 * M_PI * 1250 * t); }

std::vector<uint8_t> tonesound(size_t n) {
  std::vector<uint8_t> s(n);
  for (size_t i = 0; i < n; i++) s[i] = (uint8_t)lround(128 + tone(i / DIGHZ));
  return s;
}

struct wav {
  int rate = 0, channels = 0, bits = 0;
  std::vector<int16_t> data;  // interleaved
  std::vector<uint8_t> bytes;
};

wav readwav(const std::string &path) {
  wav w;
  FILE *f = fopen(path.c_str(), "rb");
  if (!f) return w;
  uint8_t b[4096];
  size_t n;
  while ((n = fread(b, 1, sizeof b, f)) > 0) w.bytes.insert(w.bytes.end(), b, b + n);
  fclose(f);
  if (w.bytes.size() < 44 || memcmp(w.bytes.data(), "RIFF", 4) || memcmp(&w.bytes[8], "WAVEfmt ", 8)) return w;
  auto u32 = [&](size_t o) { return (uint32_t)(w.bytes[o] | w.bytes[o + 1] << 8 | w.bytes[o + 2] << 16 | w.bytes[o + 3] << 24); };
  w.channels = w.bytes[22];
  w.rate = (int)u32(24);
  w.bits = w.bytes[34];
  uint32_t len = u32(40);
  EXPECT_EQ(u32(4), 36 + len);
  EXPECT_EQ(len, w.bytes.size() - 44);
  for (size_t i = 44; i + 1 < w.bytes.size(); i += 2) w.data.push_back((int16_t)(w.bytes[i] | w.bytes[i + 1] << 8));
  return w;
}

class Mixer : public SoundMachine {
 protected:
  // The game's sound as it starts: a headless run writing file (in dir), the
  // tick and its refill installed, the card and the chip ready.
  void start(const std::string &file, bool nosound = false) {
    PCOPT = pc_options{};
    PCOPT.data = dir;
    PCOPT.nosound = nosound;
    PCOPT.audio_out = dir + "/" + file;
    pc_reset();
    pc_set_backend(headless_backend());
    program_reset();
    initVGA256();
    initadlib();
    setclockint(200);
    SBstart();
  }
  // A two-second session as the game has it: the tick and its refill
  // installed, silence looping in slot 2, a sound played at 0.1 s, FM notes
  // and a drum struck at 1.2 s, written to out.wav.
  wav session(bool nosound = false) {
    remove((dir + "/out.wav").c_str());
    start("out.wav", nosound);
    SBload(1, "tone.dig");
    run(PC_PITHZ / 10);
    SBplay(1, 1);
    run(PC_PITHZ * 11 / 10);
    dovoice(0, 4, 0);
    dovoice(1, 10, 7);
    dovoice(2, 5, 4);
    dodrum(4);
    run(PC_PITHZ * 8 / 10);
    sound_devices_close();
    return readwav(dir + "/out.wav");
  }
};

TEST_F(Mixer, WavHoldsTheSoundAndTheNotes) {
  writedig("blank.dig", std::vector<uint8_t>(1500, 128));
  writedig("tone.dig", tonesound(8000));
  wav w = session();
  ASSERT_EQ(w.rate, SOUND_RATE);
  ASSERT_EQ(w.channels, 2);
  ASSERT_EQ(w.bits, 16);
  size_t frames = w.data.size() / 2;
  EXPECT_NEAR((double)frames, 2.0 * SOUND_RATE, 2);

  // The sound: the tone the samples were taken from, at three quarters of
  // full scale, starting a few milliseconds after the play (the resampler's
  // delay: to the frame first, then to an eighth of one against the tone as
  // the DC blocker passes it, which leads it by some frames).
  const double gain = 0.75 * 32767 / 128;
  const double start = 0.1, len = 8001 / DIGHZ;
  double best = 1e30;
  int near = 0;
  for (int lag = 0; lag < 600; lag++) {
    double err = 0;
    for (int j = 0; j < 4000; j += 7) {
      double t = start + 0.05 + j / (double)SOUND_RATE;
      size_t k = (size_t)lround(t * SOUND_RATE) + lag;
      double d = w.data[2 * k] - gain * tone(t - start);
      err += d * d;
    }
    if (err < best) best = err, near = lag;
  }
  // The tone as the mix's 20 Hz DC blocker passes it, from the sound's start,
  // against the file from 10 ms on. (The refill cuts the last 700 bytes or less.)
  const double keep = exp(-2 * M_PI * 20 / SOUND_RATE);
  auto mismatch = [&](double lag) {
    double hpin = 0, hpout = 0, err = 0, sig = 0;
    for (size_t k = (size_t)ceil(start * SOUND_RATE + lag);; k++) {
      double t = (k - lag) / SOUND_RATE, x = gain * tone(t - start);
      if (t >= start + len - 0.07) break;
      hpout = x - hpin + keep * hpout, hpin = x;
      if (t < start + 0.01) continue;
      double d = w.data[2 * k] - hpout;
      err += d * d;
      sig += hpout * hpout;
    }
    return sqrt(err / sig);
  };
  double lag = near, least = 1e30;
  for (double l = near - 3; l <= near + 3; l += 0.125)
    if (mismatch(l) < least) least = mismatch(l), lag = l;
  EXPECT_LT(lag, 441) << "the sound is late by more than 10 ms";
  EXPECT_LT(least, 0.02) << "the sound differs from its samples";
  for (size_t k = (size_t)(start * SOUND_RATE + lag); k < (size_t)((start + len - 0.07) * SOUND_RATE); k++)
    ASSERT_NEAR(w.data[2 * k], w.data[2 * k + 1], 4);

  // Silence before the play and between the sound and the notes.
  for (size_t k = 0; k < (size_t)(0.09 * SOUND_RATE); k++) ASSERT_LE(abs(w.data[2 * k]), 16) << k;  // the idle chip hums at -70 dB
  for (size_t k = (size_t)(1.0 * SOUND_RATE); k < (size_t)(1.19 * SOUND_RATE); k++)
    ASSERT_LE(abs(w.data[2 * k]), 16) << k;  // the idle chip hums at -70 dB
  // The notes.
  double fm = 0;
  for (size_t k = (size_t)(1.2 * SOUND_RATE); k < (size_t)(1.5 * SOUND_RATE); k++) fm += (double)w.data[2 * k] * w.data[2 * k];
  EXPECT_GT(sqrt(fm / (0.3 * SOUND_RATE)), 500.0) << "the FM notes are not heard";
}

// What a live backend may sleep through: the card looping its silence and
// the chip at rest, but not a sound playing nor a note, and everything when
// no sound is made at all.
TEST_F(Mixer, RestingOnlyWhileNothingIsHeard) {
  writedig("blank.dig", std::vector<uint8_t>(1500, 128));
  writedig("tone.dig", tonesound(8000));
  for (bool nosound : {false, true}) {
    SCOPED_TRACE(nosound ? "--nosound" : "sound");
    start("out.wav", nosound);
    SBload(1, "tone.dig");
    run(PC_PITHZ / 5);
    EXPECT_TRUE(sound_resting()) << "the card loops silence, the chip is idle";
    SBplay(1, 1);
    run(PC_PITHZ / 20);
    EXPECT_EQ(sound_resting(), nosound) << "a sound plays";
    run(PC_PITHZ);
    EXPECT_TRUE(sound_resting()) << "the sound is over";
    dovoice(0, 4, 0);
    run(PC_PITHZ / 20);
    EXPECT_EQ(sound_resting(), nosound) << "a note sounds";
    sound_devices_close();
  }
}

TEST_F(Mixer, SameSessionSameFile) {
  writedig("blank.dig", std::vector<uint8_t>(1500, 128));
  writedig("tone.dig", testsound(6000));
  wav a = session();
  wav b = session();
  ASSERT_GT(a.bytes.size(), 44u);
  EXPECT_TRUE(a.bytes == b.bytes);
}

TEST_F(Mixer, NosoundWritesNothingAndTheCardStillCounts) {
  writedig("blank.dig", std::vector<uint8_t>(1500, 128));
  writedig("tone.dig", testsound(6000));
  wav w = session(true);
  EXPECT_TRUE(w.bytes.empty());
  EXPECT_EQ(SBpres, 1);
  EXPECT_EQ(SBcurr, 2) << "the refill went on";
  EXPECT_GT(SBstatus(), 0);
  EXPECT_TRUE(pc_audio_ok());
}

std::vector<int16_t> CAPTURED;
int CAPTURERATE;
void capture(const int16_t *s, int frames, int rate) {
  CAPTURED.insert(CAPTURED.end(), s, s + 2 * frames);
  CAPTURERATE = rate;
}

// The backend gets every frame of the time that passed, no more, no less.
TEST_F(Mixer, BackendGetsEveryFrame) {
  CAPTURED.clear();
  pc_backend b{};
  b.audio = capture;
  pc_set_backend(b);
  initadlib();
  dovoice(1, 10, 3);
  int64_t t0 = pc_now();
  run(PC_PITHZ * 3 / 7);
  int64_t t1 = pc_now();
  int64_t want = t1 * SOUND_RATE / PC_PITHZ - t0 * SOUND_RATE / PC_PITHZ;
  EXPECT_EQ((int64_t)CAPTURED.size() / 2, want);
  EXPECT_EQ(CAPTURERATE, SOUND_RATE);
  int peak = 0;
  for (int16_t v : CAPTURED) peak = std::max(peak, abs(v));
  EXPECT_GT(peak, 1000);
}

// A live sink that takes a rest as silence, beside one that takes every
// frame as a file would: a sound that ends on a held level, a rest, the
// sound again, a rest, a note. Both get every frame. The tone is the same,
// and the end of the held level (the card back at the loop's silence, the DC
// blocker's tail of the step) comes at the same moment; then the quiet one
// holds exact silence, and what ends each rest starts at the same frame, as
// loud (the converters stood still meanwhile: the same sound, a fraction of
// a frame apart).
TEST_F(Mixer, ALiveSinkHearsTheRestAsSilence) {
  writedig("blank.dig", std::vector<uint8_t>(1500, 128));
  std::vector<uint8_t> held = tonesound(3000);
  held.insert(held.end(), 1500, 200);  // ends on a level the card holds
  writedig("held.dig", held);
  std::vector<int16_t> got[2];
  for (int quiet = 0; quiet < 2; quiet++) {
    PCOPT = pc_options{};
    PCOPT.data = dir;
    pc_reset();
    sound_restquiet(quiet);
    pc_backend b{};
    b.audio = capture;
    pc_set_backend(b);
    program_reset();
    initadlib();
    setclockint(200);
    SBstart();
    SBload(1, "held.dig");
    CAPTURED.clear();
    SBplay(1, 1);
    run(PC_PITHZ * 2);
    SBplay(1, 1);
    run(PC_PITHZ * 3 / 2);
    dovoice(0, 4, 0);
    run(PC_PITHZ / 2);
    sound_restquiet(false);
    got[quiet] = CAPTURED;
  }
  ASSERT_EQ(got[0].size(), got[1].size()) << "every frame, either way";
  const size_t again = 2 * SOUND_RATE, note = again + 3 * SOUND_RATE / 2, frames = got[0].size() / 2;
  ASSERT_GT(frames, note + SOUND_RATE / 4);
  // The tone: the same frames. Its held level: the same tail, where the
  // card goes back to the loop's silence and the blocker takes the step out.
  auto tail = [&](const std::vector<int16_t> &v) {
    size_t t = 0;
    for (size_t k = 0; k < again; k++)
      if (abs(v[2 * k]) > 16) t = k;
    return t;
  };
  for (size_t k = 0; k < (size_t)(SOUND_RATE * 3000 / DIGHZ); k++)
    ASSERT_LE(abs(got[0][2 * k] - got[1][2 * k]), 16) << "frame " << k;
  EXPECT_GT(tail(got[0]), (size_t)(SOUND_RATE * 4500 / DIGHZ)) << "the sound and its tail";
  EXPECT_NEAR((double)tail(got[1]), (double)tail(got[0]), SOUND_RATE / 500) << "within 2 ms (the chip's units)";
  size_t longest = 0, zeros = 0;
  for (size_t k = 0; k < again; k++) {
    zeros = got[1][2 * k] || got[1][2 * k + 1] ? 0 : zeros + 1;
    longest = std::max(longest, zeros);
  }
  EXPECT_GT(longest, (size_t)SOUND_RATE) << "the rest is not silent";
  for (size_t at : {again, note}) {
    SCOPED_TRACE(at == note ? "the note" : "the sound again");
    auto onset = [&](const std::vector<int16_t> &v) {
      size_t k = at;
      while (k < frames && abs(v[2 * k]) < 500) k++;
      return k;
    };
    auto loud = [&](const std::vector<int16_t> &v) {
      double ss = 0;
      for (size_t k = at; k < at + SOUND_RATE / 4; k++) ss += (double)v[2 * k] * v[2 * k];
      return sqrt(ss / (SOUND_RATE / 4));
    };
    EXPECT_LT(onset(got[0]), at + SOUND_RATE / 50);
    EXPECT_NEAR((double)onset(got[1]), (double)onset(got[0]), 2);
    EXPECT_GT(loud(got[0]), 500.0);
    EXPECT_NEAR(loud(got[1]), loud(got[0]), loud(got[0]) * 0.1);
  }
}

// Held fire as the ship strikes it: the cymbal every 240 ms for 2.4 s. The
// chip's voice carries an offset (the mean of a single strike is about -0.1
// of full scale); the mix's DC blocker takes it out, so neither the burst nor
// its end is heard as a thump.
TEST_F(Mixer, HeldFireLeavesNoOffset) {
  writedig("blank.dig", std::vector<uint8_t>(1500, 128));
  start("fire.wav");
  run(PC_PITHZ / 5);
  for (int i = 0; i < 10; i++) {
    dodrum(1);
    run(PC_PITHZ * 24 / 100);
  }
  run(PC_PITHZ / 2);
  sound_devices_close();
  wav w = readwav(dir + "/fire.wav");
  ASSERT_GT(w.data.size(), (size_t)SOUND_RATE * 6);
  const size_t win = SOUND_RATE / 10, from = SOUND_RATE / 5, to = from + SOUND_RATE * 24 / 10;
  auto mean = [&](size_t a, size_t b) {
    double m = 0;
    for (size_t k = a; k < b; k++) m += w.data[2 * k];
    return m / (b - a) / 32768;
  };
  double peak = 0;
  for (size_t k = from; k < to; k++) peak = std::max(peak, std::fabs(w.data[2 * k] / 32768.0));
  EXPECT_GT(peak, 0.1) << "the fire is not heard";
  EXPECT_NEAR(mean(from, to), 0, 0.002) << "held fire";
  // each strike still has its shape; no stretch of it stands off zero
  for (size_t a = from + win; a + win <= to; a += win / 4) EXPECT_NEAR(mean(a, a + win), 0, 0.01) << a;
  // 50 ms after the last strike has died away the level is back at zero
  for (size_t a = to + SOUND_RATE / 4; a + win <= to + SOUND_RATE / 2; a += win / 4)
    EXPECT_NEAR(mean(a, a + win / 2), 0, 0.002) << a;
}

TEST_F(Mixer, LimiterBendsInsteadOfClipping) {
  int16_t last = mix_limit(-200000.0f);
  EXPECT_GE(last, -32767);
  for (float x = -200000; x <= 200000; x += 250) {
    int16_t y = mix_limit(x);
    EXPECT_GE(y, last) << x;  // never folds back
    EXPECT_LE(y - last, 260) << x;  // no jump
    last = y;
  }
  EXPECT_LE(last, 32767);
  EXPECT_EQ(mix_limit(12345.0f), 12345);
  EXPECT_EQ(mix_limit(-20000.0f), -20000);
  EXPECT_GT(mix_limit(40000.0f), 28000);
  EXPECT_LT(mix_limit(40000.0f), mix_limit(60000.0f));
}

}  // namespace
