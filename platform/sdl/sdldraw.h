// How the SDL window's picture is drawn: on a GPU, the screen as a texture
// scaled nearest to a whole multiple and then linearly to the window; where
// drawing is done in software, the same picture made in one pass of our own
// (platform/sharpscale.*) and copied to the window as it is.
#pragma once
#include <SDL.h>

#include <cstdint>

// No GPU to draw with here: a Linux without a render node (/dev/dri/renderD*),
// where OpenGL could only be a software rasteriser. Called by the window
// before it makes its renderer, which is then SDL's software one from the
// start (unless SDL_RENDER_DRIVER asks for another), so OpenGL is never loaded.
bool sdldraw_nogpu();
// Called by sdl_start on the main thread with the renderer it made; returns
// the renderer to draw with. OpenGL on a software rasteriser is replaced by
// SDL's software renderer (unless SDL_RENDER_DRIVER asks for a renderer).
SDL_Renderer *sdldraw_start(SDL_Window *win, SDL_Renderer *ren);
// Called by the display thread with each frame it is about to show.
void sdldraw_frame(const uint8_t *fb, const uint8_t *dac);
// Called by the display thread at every draw: the last frame into dst, the
// rest of the window black.
void sdldraw_picture(const SDL_Rect &dst);
// Lets go of the textures and the renderer (the benchmark, between renderers).
void sdldraw_stop();
