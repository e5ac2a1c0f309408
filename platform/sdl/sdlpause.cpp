#include "platform/sdl/sdlpause.h"

#include <condition_variable>
#include <mutex>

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

int64_t pause_now(int64_t now_ns) {
  std::lock_guard<std::mutex> g(LOCK);
  return (PAUSED ? SINCE : now_ns) - HIDDEN;
}

void pause_hold() {
  std::unique_lock<std::mutex> g(LOCK);
  BACK.wait(g, [] { return !PAUSED || RELEASED; });
}

void pause_release() {
  std::lock_guard<std::mutex> g(LOCK);
  RELEASED = true;
  BACK.notify_all();
}
