// The text screen in the window: what the program printed in text mode (the
// credits), drawn by platform/view/textmode.* into a texture of its own and
// shown where the picture goes. On the display thread.
#pragma once
#include <SDL.h>

#include <cstdint>

// Called by the window with each text screen handed over: drawn anew.
void sdltext_frame(SDL_Renderer *ren, const uint8_t *cells, int cursor);
// Called by the window at every draw in text mode: the text screen into
// dst, the rest of the window black.
void sdltext_picture(SDL_Renderer *ren, const SDL_Rect &dst);
