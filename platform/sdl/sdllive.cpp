// The native build's live backend is the SDL window.
#include <SDL.h>

#include "platform/host/live.h"
#include "platform/sdl/sdlbackend.h"
#include "platform/sound/sound.h"

const pc_backend &live_backend() { return sdl_backend(); }
// The device hears a resting sound as the silence it is, and the machine
// spends nothing on rendering it (sound.h).
bool live_start(std::string &err) {
  sound_restquiet(true);
  return sdl_start(err);
}

// The machine's thread feeds the sound device's ring every few milliseconds:
// on a busy host it asks for a higher priority, as SDL's own audio thread
// does, in the ways open to it without privileges (a nice value within the
// user's limit, or the desktop's realtime service); refused, it runs as it was.
static int (*PROGRAM)(int, char **);

static int prioritized(int argc, char **argv) {
  SDL_SetThreadPriority(SDL_THREAD_PRIORITY_HIGH);
  return PROGRAM(argc, argv);
}

void live_run(int (*program)(int, char **), int argc, char **argv) {
  PROGRAM = program;
  sdl_run(prioritized, argc, argv);
}
