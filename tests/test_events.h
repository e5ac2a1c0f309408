// Input and dumps queued on the machine from a test, at script ticks (5 ms).
#pragma once
#include <cstdint>

#include "platform/machine/events.h"

inline void postat(int64_t tick, pc_evkind kind, int a = 0, int b = 0) {
  pc_event e;
  e.tick = tick;
  e.kind = kind;
  e.a = a;
  e.b = b;
  pc_post(e);
}
inline void keyat(int64_t tick, int ascii, int scan = 0) { postat(tick, EV_KEY, ascii, scan); }
// A dump that only runs the dump hook.
inline void dumpat(int64_t tick) {
  pc_event e;
  e.tick = tick;
  e.kind = EV_DUMP;
  e.file = "/dev/null";
  pc_post(e);
}
