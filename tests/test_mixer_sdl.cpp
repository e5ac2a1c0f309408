// The SDL2 audio device on SDL's disk driver: the machine paced against the
// device as the live backend paces it, the device's output read back.
#include <SDL.h>

#include <cmath>

#include "platform/sdl/sdlaudio.h"
#include "platform/sound/sound.h"
#include "platform/machine/clock.h"
#include "platform/machine/backend.h"
#include "tests/fixture_sound.h"

namespace {

std::vector<uint8_t> sine(size_t n, double hz, double amp) {
  std::vector<uint8_t> s(n);
  for (size_t i = 0; i < n; i++) s[i] = (uint8_t)lround(128 + amp * sin(2 * M_PI * hz * i * 90e-6));
  return s;
}

void push(const int16_t *s, int frames, int) { sdlaudio_push(s, frames); }

class SdlAudio : public SoundMachine {};

// Slot 2 holds a 300 Hz loop that the refill keeps going; a 2 kHz sound
// played in slot 1 cuts in and the loop comes back after it.
TEST_F(SdlAudio, PlayedSoundComesOutAndTheLoopGoesOn) {
  std::string raw = dir + "/device.raw";
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) GTEST_SKIP() << "no SDL disk audio: " << SDL_GetError();
  ASSERT_TRUE(sdlaudio_open(SOUND_RATE));
  pc_backend b{};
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
  int restarts = 0, maxqueued = 0;
  uint16_t last = SBstatus();
  for (int step = 0; step < 240; step++) {  // 1.2 s in 5 ms steps
    if (step == 80) {
      SBplay(2, 1);
      SBplay(1, 1);
    }
    run(PC_SCRIPTTICK);
    uint16_t now = SBstatus();
    ASSERT_GT(now, 0) << "the card ran dry at step " << step;
    if (SBcurr == 2 && now > last) restarts++;
    last = now;
    maxqueued = std::max(maxqueued, sdlaudio_queued_ms());
    // Paced by the device: down to 28 ms queued. A ring that ran dry waits
    // for its whole target, which a starved device grows past that, so the
    // wait also ends once the queue has not fallen for 12 ms.
    for (int low = sdlaudio_queued_ms(), still = 0; sdlaudio_queued_ms() > 28 && still < 12;) {
      SDL_Delay(1);
      int q = sdlaudio_queued_ms();
      still = q < low ? 0 : still + 1;
      low = std::min(low, q);
    }
  }
  // What is queued plays out; but a ring that ran dry (a loaded host can
  // starve it) waits for a refill that no longer comes, so the wait is bounded.
  for (int ms = 0; ms < 500 && sdlaudio_queued_ms() > 0; ms++) SDL_Delay(1);
  SDL_Delay(30);
  sdlaudio_close();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  EXPECT_LE(maxqueued, 70);  // 40 ms, up to 70 once a starved device grew the ring
  EXPECT_GE(restarts, 3) << "slot 2 was not restarted by the refill";

  // The device's output: 10 ms windows from the first sound on, each counted
  // by its zero crossings (300 Hz gives 6, 2 kHz gives 40).
  FILE *f = fopen(raw.c_str(), "rb");
  ASSERT_TRUE(f);
  std::vector<int16_t> out;
  int16_t frame[2];
  while (fread(frame, sizeof frame, 1, f) == 1) out.push_back(frame[0]);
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
  ASSERT_GE(kinds.size(), 100u) << "the device played less than a second";
  std::string seq(kinds.begin(), kinds.end());
  EXPECT_LE(quiet, 2) << seq;  // (a host too busy to feed the device in time leaves a gap)
  EXPECT_GE(high, 25) << seq;  // the 360 ms beep, less what the refill cuts off
  EXPECT_GE(low, 40) << seq;
  size_t h0 = seq.find('h'), h1 = seq.rfind('h');
  EXPECT_EQ(seq.find('l', h0), h1 + 1) << "one stretch of beep: " << seq;
  EXPECT_NE(seq.find('l', h1), std::string::npos) << "the loop came back: " << seq;
}

}  // namespace
