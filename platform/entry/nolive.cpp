// The Node runner has no screen: it runs headless only.
#include "platform/live.h"

#include <cstdlib>

bool live_start(std::string &err) {
  err = "this build has no window; run with --headless";
  return false;
}
void live_run(int (*)(int, char **), int, char **) { exit(1); }
