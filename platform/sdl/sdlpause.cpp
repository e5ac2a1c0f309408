#include "platform/sdl/sdlpause.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/machine/quit.h"

static std::mutex LOCK;
static std::condition_variable BACK;
static bool PAUSED, RELEASED;
static int64_t SINCE;   // when the pause began (steady ns)
static int64_t HIDDEN;  // steady ns spent paused before that

void pause_set(bool paused, int64_t now_ns) {
  std::lock_guard<std::mutex> g(LOCK);
  if (paused == PAUSED) return;
  PAUSED = paused;
  if (paused) SINCE = now_ns;
  else HIDDEN += now_ns - SINCE;
  BACK.notify_all();
}

bool pause_on() {
  std::lock_guard<std::mutex> g(LOCK);
  return PAUSED;
}

// Once the program is on its way out the clock runs again, hidden or not: the
// quit path's fade and the farewell tune take their real time.
int64_t pause_now(int64_t now_ns) {
  std::lock_guard<std::mutex> g(LOCK);
  return (PAUSED && !pc_quitting() ? SINCE : now_ns) - HIDDEN;
}

// A quit the host asked for (the window closed while hidden, a signal, the
// display lost) lets go too: the machine must run the quit path.
void pause_hold() {
  std::unique_lock<std::mutex> g(LOCK);
  while (!BACK.wait_for(g, std::chrono::milliseconds(50), [] { return !PAUSED || RELEASED || pc_quitting(); })) {
  }
}

void pause_release() {
  std::lock_guard<std::mutex> g(LOCK);
  RELEASED = true;
  BACK.notify_all();
}
