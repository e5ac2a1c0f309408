// The live clock (see sdlclock.h).
#include "platform/sdl/sdlclock.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <ctime>
#include <mutex>

#include "platform/machine/clock.h"
#include "platform/sdl/sdlhandover.h"
#include "platform/sdl/sdlpause.h"
#include "platform/sdl/sdlreplay.h"
#include "platform/sound/sound.h"

static std::chrono::steady_clock::time_point T0;
// How far the machine may fall behind real time and still catch up: a
// machine starved of the CPU for longer lets the rest go (DROPPED) and runs on
// from where it is, so the player's input, stamped by this clock, never waits
// more than this for the machine to reach it.
static const int64_t LAGMAX = PC_PITHZ / 4;  // 250 ms
static std::atomic<int64_t> DROPPED{0};  // PIT periods let go so

void sdlclock_start() {
  T0 = std::chrono::steady_clock::now();
  DROPPED = 0;
}

int64_t sdl_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - T0).count();
}

// In whole seconds and the rest: nanoseconds times PC_PITHZ would leave 64
// bits after two hours and eight minutes of play.
int64_t sdl_now() {
  int64_t n = sdlreplay_time(pause_now(sdl_ns()));
  return n / 1000000000 * PC_PITHZ + n % 1000000000 * PC_PITHZ / 1000000000 - DROPPED.load(std::memory_order_relaxed);
}

static std::mutex NUDGELOCK;
static std::condition_variable NUDGEWAKE;
static bool NUDGED, KEYED;  // input, a key or button, came since the last sleep began

void sdl_nudge(bool key) {
  {
    std::lock_guard<std::mutex> g(NUDGELOCK);
    NUDGED = true;
    KEYED = KEYED || key;
  }
  NUDGEWAKE.notify_one();
}

// On a still screen with nothing to hear, the machine sleeps from retrace to
// retrace: the timer ticks and the other moments between are delivered on
// waking, in their order and at their machine times, just before the retrace
// that would show what they changed, so the picture is the same at every
// retrace and the sound's rest goes on, at a few wake-ups a retrace fewer.
// Input ends such a doze at once. A key or a button ends any sleep, and the
// waits until the program has it are not slept: the machine is a tick or two
// ahead of the clock for a moment (the times it delivers at are the same),
// and the program answers the key that much sooner.
void sdl_wait_until(int64_t t) {
  handover_early();
  if (sdlreplay_on()) return sdlreplay_wait(t);
  pause_hold();
  int64_t now = sdl_now();
  if (now >= t) {
    if (now - t > LAGMAX) DROPPED += now - t - LAGMAX;
    return;
  }
  if (handover_keydue(t)) return;
  int64_t still = handover_stilluntil();
  bool doze = still > t && sound_resting();
  int64_t ns = ((doze ? still : t) - now) * 1000000000 / PC_PITHZ;
  std::unique_lock<std::mutex> g(NUDGELOCK);
  NUDGEWAKE.wait_for(g, std::chrono::nanoseconds(ns), [doze] { return doze ? NUDGED : KEYED; });
  NUDGED = KEYED = false;
}
