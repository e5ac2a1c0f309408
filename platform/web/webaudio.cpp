// The mixer's output for the page's sink: an audio worklet, or a script
// processor where the browser has no worklet (a page not served over https
// or from this machine). Either keeps a ring of at most 60 ms, about half
// full, at the target the page reports; the frames go in through the rate
// follower, so the ring follows the audio device's clock as the SDL device's
// does. Without a running audio context (before the first key or click, or
// in a hidden tab) the sound is dropped.
#include "platform/view/follow.h"
#include "platform/web/webhost.h"

static bool RUNNING;
static int DROPS;
static int TARGET;  // half the sink's ring

void webaudio_push(const int16_t *stereo, int frames, int) {
  int fill, drops, target;
  if (!web_audio_state(&fill, &drops, &target) || target <= 0) {
    RUNNING = false;
    return;
  }
  if (!RUNNING || target != TARGET) {
    TARGET = target;
    follow_reset((size_t)TARGET);
    RUNNING = true;
    DROPS = drops;
  }
  if (drops != DROPS) follow_dropped((size_t)TARGET);
  DROPS = drops;
  const std::vector<int16_t> &out = follow_push(stereo, frames, (size_t)fill, (size_t)TARGET);
  if (!out.empty()) web_audio_post(out.data(), (int)out.size() / 2);
}
