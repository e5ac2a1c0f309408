// The mixer's output for the page's audio worklet. The worklet keeps a ring
// of at most 60 ms (less one render quantum), about half full; the frames go
// in through the rate follower, so the ring follows the audio device's clock
// as the SDL device's does. Without a running audio context (before the
// first key or click, or in a hidden tab) the sound is dropped.
#include "platform/follow.h"
#include "platform/web/webhost.h"

static const int RINGMS = 60;
static const int QUANTUM = 128;  // frames the worklet renders at a call
static bool RUNNING;
static int DROPS;
static size_t TARGET;  // half the ring

void webaudio_push(const int16_t *stereo, int frames, int rate) {
  int fill, drops;
  if (!web_audio_state(&fill, &drops)) {
    RUNNING = false;
    return;
  }
  if (!RUNNING) {
    TARGET = (size_t)(rate * RINGMS / 1000 - QUANTUM) / 2;
    follow_reset(TARGET);
    RUNNING = true;
    DROPS = drops;
  }
  if (drops != DROPS) follow_dropped(TARGET);
  DROPS = drops;
  const std::vector<int16_t> &out = follow_push(stereo, frames, (size_t)fill, TARGET);
  if (!out.empty()) web_audio_post(out.data(), (int)out.size() / 2);
}
