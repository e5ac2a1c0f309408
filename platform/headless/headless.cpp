// The headless backend: no window, no audio device, a virtual clock that
// moves only inside waits. Input comes from a script, all of it queued at
// the start; time of day and the calendar come from --seed, so a run is the
// same on every machine; the program sees no environment but --env's, and
// the player's folders are never touched.
#include "platform/headless/headless.h"

#include "platform/host/script.h"
#include "platform/machine/clock.h"
#include "platform/machine/options.h"
#include "platform/os/os.h"

// Every wait returns at once: the machine's clock jumps to the moment.
static void headless_wait(int64_t) {}
static uint32_t headless_timeofday() { return PCOPT.seed; }
static void headless_calendar(struct tm *tm) { os_utctime((time_t)(PCOPT.seed + pc_now() / PC_PITHZ), tm); }
// Heard only in the WAV file --audio-out writes.
static bool headless_heard() { return !PCOPT.audio_out.empty(); }

const pc_backend &headless_backend() {
  static pc_backend b = [] {
    pc_backend t{};
    t.name = "headless";
    t.wait_until = headless_wait;
    t.timeofday = headless_timeofday;
    t.calendar = headless_calendar;
    t.scripted = true;
    t.sound_heard = headless_heard;
    return t;
  }();
  return b;
}

bool headless_start(std::string &err) {
  pc_set_backend(headless_backend());
  return script_queue(err);
}
