// --record: every event as it reaches the machine, with its tick, as a script.
#include "platform/host/record.h"

#include <cstdio>

#include "platform/host/script.h"
#include "platform/machine/options.h"
#include "platform/machine/power.h"

static FILE *RECORD;

void record_event(const pc_event &e, int64_t tick) {
  if (PCOPT.record.empty()) return;
  if (!RECORD) {
    RECORD = fopen(PCOPT.record.c_str(), "w");
    if (!RECORD) {
      fprintf(stderr, "quintrel: cannot write %s\n", PCOPT.record.c_str());
      PCOPT.record.clear();
      return;
    }
    fprintf(RECORD, "# a recorded session; replay it with: quintrel --headless --seed %u --script FILE\n",
            pc_told_timeofday());
  }
  pc_event r = e;
  r.tick = tick;
  fprintf(RECORD, "%s\n", script_line(r).c_str());
  fflush(RECORD);
}
