// The native build's live backend is the SDL window.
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
void live_run(int (*program)(int, char **), int argc, char **argv) { sdl_run(program, argc, argv); }
