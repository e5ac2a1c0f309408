// The Node runner has no screen: it runs headless only.
#include "platform/host/live.h"

#include <cstdlib>

const pc_backend &live_backend() {
  static pc_backend b = [] {
    pc_backend t{};
    t.name = "none";
    return t;
  }();
  return b;
}
bool live_start(std::string &err) {
  err = "this build has no window; run with --headless";
  return false;
}
void live_run(int (*)(int, char **), int, char **) { exit(1); }
