// The headless backend: no window, no audio device, a virtual clock that
// moves only inside waits. Input comes from a script.
#include "platform/headless/headless.h"

#include <cstdio>
#include <utility>

#include "platform/host.h"
#include "platform/script.h"

bool headless_start(std::string &err) {
  pc_backend b{};  // every wait jumps the virtual clock; nothing to show
  pc_set_backend(b);
  return script_queue(err);
}

bool script_queue(std::string &err) {
  if (PCOPT.script.empty()) return true;
  std::vector<pc_event> events;
  if (!script_load(PCOPT.script.c_str(), events, err)) return false;
  pc_post_all(std::move(events));
  return true;
}
