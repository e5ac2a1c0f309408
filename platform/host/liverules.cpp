// What a live run takes from the system it runs on.
#include <cstdlib>
#include <ctime>

#include "platform/host/live.h"
#include "platform/os/os.h"

static uint32_t live_timeofday() { return (uint32_t)time(nullptr); }
static void live_calendar(struct tm *tm) { os_localtime(time(nullptr), tm); }
static const char *live_getenv(const char *name) { return getenv(name); }

void live_rules(pc_backend &b) {
  b.timeofday = live_timeofday;
  b.calendar = live_calendar;
  b.getenv = live_getenv;
  b.savehome = os_datahome;
  b.confighome = os_confighome;
}
