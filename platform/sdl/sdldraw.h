// How the SDL window's picture is drawn: on a GPU, the screen as a texture
// (only its rows that changed uploaded) scaled nearest to a whole multiple and
// then linearly to the window; where drawing is done in software, the same
// picture made in one pass of our own (platform/view/sharpscale.*) straight
// into the window's surface, only the rows that changed made and shown.
#pragma once
#include <SDL.h>

#include <cstdint>

#include "platform/view/rowspan.h"

// No GPU to draw with here: a Linux without a render node (/dev/dri/renderD*),
// where OpenGL could only be a software rasteriser. Called by the window
// before it makes its renderer, which is then SDL's software one from the
// start (unless SDL_RENDER_DRIVER asks for another), so OpenGL is never loaded.
bool sdldraw_nogpu();
// Called by sdl_start on the main thread with the renderer it made; returns
// the renderer to draw with. OpenGL on a software rasteriser is replaced by
// SDL's software renderer (unless SDL_RENDER_DRIVER asks for a renderer).
SDL_Renderer *sdldraw_start(SDL_Window *win, SDL_Renderer *ren);
// Called by the display thread with each frame it is about to show; spans,
// when given, says which columns of each row of fb changed since the last
// frame (nothing else did), else that is found by comparing. A new palette
// makes all of it new.
void sdldraw_frame(const uint8_t *fb, const uint8_t *dac, const row_span *spans = nullptr);
// Called by the display thread at every draw: the last frame into dst, the
// rest of the window black. Only what changed since the last draw is made
// again, unless whole is set (an overlay over the picture, or one there at
// the last draw) or the draw brings no new frame (the window exposed, a
// shot) or the window or its picture's place changed.
void sdldraw_picture(const SDL_Rect &dst, bool whole = false);
// Shows what was drawn since the last present: in software, straight in the
// window's surface, only the bands of rows drawn again (all of it after a
// whole draw); else SDL_RenderPresent.
void sdldraw_present();
// The window's surface no longer holds the picture (the text screen drawn
// there): the next draw makes all of it.
void sdldraw_forget();
// Lets go of the textures and the renderer and forgets the last frame (the
// benchmark, between renderers; a test's whole redraw).
void sdldraw_stop();
