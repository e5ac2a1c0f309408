// When the window shows the machine's frames (see sdlpace.h).
#include "platform/sdl/sdlpace.h"

#include <cstdio>

#include "platform/machine/options.h"
#include "platform/sdl/sdlaudio.h"
#include "platform/sdl/sdlclock.h"
#include "platform/sound/sound.h"
#include "platform/view/pace.h"

static pacer PACE;

void sdlpace_setup(SDL_Window *win) {
  SDL_DisplayMode dm;
  int d = SDL_GetWindowDisplayIndex(win);
  int hz = SDL_GetCurrentDisplayMode(d < 0 ? 0 : d, &dm) == 0 ? dm.refresh_rate : 0;
  pace_setup(PACE, hz);
}

int64_t sdlpace_wait(int64_t now) { return pace_wait(PACE, now); }

void sdlpace_shown(int64_t issued, int64_t done) { pace_shown(PACE, issued, done); }

// A file that cannot be written is said once, and the option dropped.
void sdlpace_log() {
  static FILE *log;
  if (PCOPT.frame_log.empty()) return;
  if (!log && !(log = fopen(PCOPT.frame_log.c_str(), "w"))) {
    fprintf(stderr, "quintrel: cannot write %s\n", PCOPT.frame_log.c_str());
    PCOPT.frame_log.clear();
    return;
  }
  double ms = (double)sdl_ns() / 1000000;
  fprintf(log, "%.3f %.1f\n", ms, sdlaudio_queued_frames() * 1000.0 / SOUND_RATE);
  fflush(log);
}
