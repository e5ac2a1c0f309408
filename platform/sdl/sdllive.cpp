// The native build's live backend is the SDL window.
#include "platform/host/live.h"
#include "platform/sdl/sdlbackend.h"

const pc_backend &live_backend() { return sdl_backend(); }
bool live_start(std::string &err) { return sdl_start(err); }
void live_run(int (*program)(int, char **), int argc, char **argv) { sdl_run(program, argc, argv); }
