// The mixer's output for the page's sink: an audio worklet, or a script
// processor where the browser has no worklet (a page not served over https
// or from this machine). Either keeps a ring of at most 60 ms, about half
// full, at the target the page reports; the frames go in through the rate
// follower, so the ring follows the audio device's clock as the SDL device's
// does. Without a running audio context (before the first key or click, or
// in a hidden tab) the sound is dropped. The page is told when the sound
// comes to rest (nothing to hear) and when it comes back, so that it may stop
// its audio context while there is nothing to play.
#include <algorithm>

#include "platform/sound/sound.h"
#include "platform/view/follow.h"
#include "platform/web/webhost.h"

static bool RUNNING;
static int DROPS;
static int TARGET;  // half the sink's ring
static int RESTING = -1;

// Nothing to hear is not sent (the sink's ring runs dry and plays silence).
// A machine behind real time (catching up after a still screen's long
// sleep) sends of its sound only what brings the ring to its target, the newest:
// the rest is late.
void webaudio_push(const int16_t *stereo, int frames, int) {
  int rest = sound_resting() ? 1 : 0;
  if (rest != RESTING) web_audio_rest(RESTING = rest);
  int fill, drops, target;
  if (rest || !web_audio_state(&fill, &drops, &target) || target <= 0) {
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
  int n = (int)out.size() / 2, skip = 0;
  if (webhost_behind() && fill + n > TARGET) skip = std::min(n, fill + n - TARGET);
  if (n > skip) web_audio_post(out.data() + 2 * skip, n - skip);
}
