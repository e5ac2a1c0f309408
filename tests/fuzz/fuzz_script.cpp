// The script parser on arbitrary text: it never fails without naming a line,
// keeps to its bounds, and every event it gives is replayed by the line that
// the --record log writes for it.
#include <string>
#include <vector>

#include "platform/host/script.h"

static bool same(const pc_event &x, const pc_event &y) {
  return x.tick == y.tick && x.kind == y.kind && x.a == y.a && x.b == y.b && x.file == y.file;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  std::string text((const char *)data, size);
  std::vector<pc_event> ev;
  std::string err;
  if (!script_parse(text, ev, err)) {
    if (err.compare(0, 12, "script line ") != 0 || err.size() > 200) __builtin_trap();
    return 0;
  }
  if (ev.size() > size) __builtin_trap();  // no line gives more events than it has characters
  for (const pc_event &e : ev) {
    if (e.tick < 0 || e.tick > PC_MAXTICKS) __builtin_trap();
    std::string line = script_line(e);
    if (line.empty() || line[0] == '#') continue;  // a key no script can name
    std::vector<pc_event> back;
    if (!script_parse(line + "\n", back, err) || back.size() != 1) __builtin_trap();
    // a key typed by `text` comes back through its name, with its scan code
    if (e.kind == EV_KEY ? back[0].a != e.a || back[0].tick != e.tick : !same(back[0], e)) __builtin_trap();
  }
  return 0;
}
