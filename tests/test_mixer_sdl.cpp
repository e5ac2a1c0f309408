// The SDL2 audio device on SDL's disk driver: the machine fed to the device's
// own thread, the device's output read back.
#include <SDL.h>

#include <sys/stat.h>

#include <chrono>
#include <cmath>

#include "platform/sdl/sdlaudio.h"
#include "platform/sound/sound.h"
#include "platform/machine/clock.h"
#include "platform/headless/headless.h"
#include "platform/machine/backend.h"
#include "tests/fixture_sound.h"
#include "tests/rawsound.h"

namespace {

std::vector<uint8_t> sine(size_t n, double hz, double amp) {
  std::vector<uint8_t> s(n);
  for (size_t i = 0; i < n; i++) s[i] = (uint8_t)lround(128 + amp * sin(2 * M_PI * hz * i * 90e-6));
  return s;
}

void push(const int16_t *s, int frames, int) { sdlaudio_push(s, frames); }

class SdlAudio : public SoundMachine {};

// What the disk driver has written so far, in bytes: it writes each call of
// the device, whether the ring gave it sound or silence.
long written(const std::string &raw) {
  struct stat st;
  return stat(raw.c_str(), &st) == 0 ? (long)st.st_size : 0;
}

// Waits for cond; false when it has not come in a minute (the device's
// thread stopped: a live device takes a call every 23 ms).
template <class F> bool until(F cond) {
  auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (!cond())
    if (std::chrono::steady_clock::now() > end) return false;
    else SDL_Delay(1);
  return true;
}

// Until the device has taken the queue down to 28 ms, or has made a call
// without taking any (a ring that ran dry waits for a refill to its grown
// target before it plays on).
bool paced(const std::string &raw) {
  long at = written(raw);
  int fill = sdlaudio_queued_frames();
  return until([&] { return sdlaudio_queued_ms() <= 28 || (written(raw) > at && sdlaudio_queued_frames() >= fill); });
}

// Slot 2 holds a 300 Hz loop that the refill keeps going; a 2 kHz sound
// played in slot 1 cuts in and the loop comes back after it: the machine's
// sound reaches SDL's disk driver, in order. The machine is paced by the
// device, not by a clock: it queues 5 ms more only once the device has taken
// the queue down to 28 ms, or sits in a ring waiting to refill (whose target
// has grown), so the ring never overflows and nothing it holds is lost,
// however late the device's thread or this one runs on a busy host. Lateness
// only puts the ring's silence in between (its gaps, and what they cost, are
// SdlAudioRing's cases), which the reading below leaves out.
TEST_F(SdlAudio, PlayedSoundComesOutAndTheLoopGoesOn) {
  std::string raw = dir + "/device.raw";
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) GTEST_SKIP() << "no SDL disk audio: " << SDL_GetError();
  ASSERT_TRUE(sdlaudio_open(SOUND_RATE));
  pc_backend b = headless_backend();
  b.audio = push;
  b.audio_queued_ms = sdlaudio_queued_ms;
  pc_set_backend(b);

  writedig("loop.dig", sine(3000, 300, 60));
  writedig("beep.dig", sine(4000, 2000, 100));
  setclockint(200);
  SBinit();
  SBload(2, "loop.dig");
  SBplay(2, 1);
  SBspeaker(1);
  SBload(1, "beep.dig");
  int restarts = 0;
  uint16_t last = SBstatus();
  bool going = true;
  for (int step = 0; step < 240 && going; step++) {  // 1.2 s in 5 ms steps
    if (step == 80) {
      SBplay(2, 1);
      SBplay(1, 1);
    }
    run(PC_SCRIPTTICK);
    uint16_t now = SBstatus();
    ASSERT_GT(now, 0) << "the card ran dry at step " << step;
    if (SBcurr == 2 && now > last) restarts++;
    last = now;
    going = paced(raw);
  }
  // What is queued plays out, but for the last frames of a ring waiting for
  // a refill: three more calls of the device.
  for (int calls = 0; going && calls < 3 && sdlaudio_queued_frames() > 0; calls++) {
    long at = written(raw);
    going = until([&] { return written(raw) > at; });
  }
  sdlaudio_close();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  EXPECT_TRUE(going) << "the device stopped taking sound";
  EXPECT_GE(restarts, 3) << "slot 2 was not restarted by the refill";

  // The device's output, the ring's silence (frames of exact zero) left out,
  // in 10 ms windows from the first sound on, each counted by its zero
  // crossings (300 Hz gives 6, 2 kHz gives 40).
  FILE *f = fopen(raw.c_str(), "rb");
  ASSERT_TRUE(f);
  std::vector<int16_t> out;
  int16_t frame[2];
  while (fread(frame, sizeof frame, 1, f) == 1)
    if (frame[0] || frame[1]) out.push_back(frame[0]);
  fclose(f);
  size_t first = 0;
  while (first < out.size() && abs(out[first]) < 1000) first++;
  ASSERT_LT(first, out.size()) << "nothing came out";
  const size_t win = SOUND_RATE / 100;
  int low = 0, high = 0, quiet = 0;
  std::vector<char> kinds;
  for (size_t w = first; w + win <= out.size() && kinds.size() < 110; w += win) {
    int crossings = 0;
    double ss = 0;
    for (size_t i = w + 1; i < w + win; i++) {
      if ((out[i - 1] < 0) != (out[i] < 0)) crossings++;
      ss += (double)out[i] * out[i];
    }
    char k = sqrt(ss / win) < 2000 ? 'q' : crossings < 15 ? 'l' : 'h';
    kinds.push_back(k);
    (k == 'q' ? quiet : k == 'l' ? low : high)++;
  }
  std::string seq(kinds.begin(), kinds.end());
  ASSERT_GE(kinds.size(), 100u) << "the device played less than a second: " << seq;
  EXPECT_EQ(quiet, 0) << "the machine's own sound has no quiet window: " << seq;
  EXPECT_GE(high, 25) << seq;  // the 360 ms beep, less what the refill cuts off
  EXPECT_GE(low, 40) << seq;
  size_t h0 = seq.find('h'), h1 = seq.rfind('h');
  EXPECT_EQ(seq.find('l', h0), h1 + 1) << "one stretch of beep: " << seq;
  EXPECT_NE(seq.find('l', h1), std::string::npos) << "the loop came back: " << seq;
}

// A second of silence closes the device; a sound opens it again and comes
// out, and so does a beep (the options screen's) with nothing else to play.
// Each opening is given a file of its own (the device put to sleep may
// still be closing). The pushes are counted, not timed: the sleep comes
// with the second's last frame.
TEST(SdlAudioSleep, ALongSilenceClosesTheDeviceAndASoundOpensIt) {
  char tmpl[] = "/tmp/quinsleep.XXXXXX";
  ASSERT_TRUE(mkdtemp(tmpl));
  std::string raw;
  auto nextfile = [&](const char *name) {
    raw = std::string(tmpl) + "/" + name;
    setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
  };
  setenv("SDL_AUDIODRIVER", "disk", 1);
  nextfile("first.raw");
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) GTEST_SKIP() << "no SDL disk audio: " << SDL_GetError();
  ASSERT_TRUE(sdlaudio_open(SOUND_RATE));
  const int step = SOUND_RATE / 200;  // 5 ms
  std::vector<int16_t> quiet(2 * step, 0), tone(2 * step);
  auto silence = [&](int ms) {
    for (int t = 0; t < ms; t += 5) sdlaudio_push(quiet.data(), step);
  };
  auto heard = [&](size_t &frames, double &hz) { rawheard(raw, frames, hz); };
  silence(995);
  EXPECT_FALSE(sdlaudio_asleep()) << "asleep before a second of silence";
  silence(10);
  EXPECT_TRUE(sdlaudio_asleep());
  EXPECT_EQ(sdlaudio_queued_frames(), 0);
  silence(500);
  EXPECT_TRUE(sdlaudio_asleep()) << "silence keeps it asleep";

  // 300 ms of 600 Hz, fed as the device takes it
  nextfile("tone.raw");
  int64_t at = 0;
  for (int t = 0; t < 300; t += 5) {
    for (int i = 0; i < step; i++, at++) tone[2 * i] = tone[2 * i + 1] = (int16_t)lround(8000 * sin(2 * M_PI * 600 * at / SOUND_RATE));
    sdlaudio_push(tone.data(), step);
    EXPECT_FALSE(sdlaudio_asleep());
    ASSERT_TRUE(until([&] { return sdlaudio_queued_ms() <= 28; })) << "the device stopped taking sound";
  }
  for (int t = 0; t < 100; t += 5) {  // behind the tone, so that a ring waiting for a refill plays it out
    sdlaudio_push(quiet.data(), step);
    ASSERT_TRUE(until([&] { return sdlaudio_queued_ms() <= 28; }));
  }
  size_t frames;
  double hz;
  ASSERT_TRUE(until([&] { return heard(frames, hz), frames >= (size_t)at - 2 * step; })) << frames << " frames of the tone";
  EXPECT_NEAR(hz, 600, 30);

  silence(1005);
  ASSERT_TRUE(sdlaudio_asleep());
  nextfile("beep.raw");
  sdlaudio_beep(100);
  EXPECT_FALSE(sdlaudio_asleep()) << "the beep opens it";
  const size_t beep = SOUND_RATE * 120 / 1000;
  ASSERT_TRUE(until([&] { return heard(frames, hz), frames >= beep - 2 * step; })) << frames;
  EXPECT_NEAR(hz, 440, 30);

  // A device that will not open (its file cannot be made) leaves it asleep;
  // it is tried again a second of sound later, and then opens.
  ASSERT_TRUE(until([&] { return silence(1005), sdlaudio_asleep(); })) << "asleep once the beep is over";
  setenv("SDL_DISKAUDIOFILE", (std::string(tmpl) + "/no/such/folder").c_str(), 1);
  for (int i = 0; i < step; i++) tone[2 * i] = tone[2 * i + 1] = 1000;
  sdlaudio_push(tone.data(), step);
  EXPECT_TRUE(sdlaudio_asleep()) << "a device that cannot open";
  nextfile("again.raw");
  for (int t = 5; t < 1000; t += 5) sdlaudio_push(tone.data(), step);
  EXPECT_TRUE(sdlaudio_asleep()) << "tried again before a second";
  sdlaudio_push(tone.data(), step);
  sdlaudio_push(tone.data(), step);
  EXPECT_FALSE(sdlaudio_asleep()) << "tried again after a second";
  sdlaudio_close();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  for (const char *name : {"first.raw", "tone.raw", "beep.raw", "again.raw"}) remove((std::string(tmpl) + "/" + name).c_str());
  rmdir(tmpl);
}

}  // namespace
