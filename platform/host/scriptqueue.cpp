// The --script file's events into the machine's queue.
#include <utility>
#include <vector>

#include "platform/host/script.h"
#include "platform/machine/options.h"

bool script_queue(std::string &err) {
  if (PCOPT.script.empty()) return true;
  std::vector<pc_event> events;
  if (!script_load(PCOPT.script.c_str(), events, err)) return false;
  pc_post_all(std::move(events));
  return true;
}
