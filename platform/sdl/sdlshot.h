// The window shot: what the window shows, at the renderer's own size, as a
// PNG (the `shot` verb's second picture, beside the screen's own).
#pragma once
#include <SDL.h>

// Called by the window's draw between drawing the picture and presenting
// it, when the machine asked for a shot (platform/sdl/sdlhandover.h). A
// picture that cannot be read back writes nothing.
void sdlshot_write(SDL_Renderer *ren, const char *file);
