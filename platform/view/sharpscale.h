// The window's picture of the 320 x 200 screen, made in one pass on the CPU:
// each pixel replicated k times each way (k the largest whole multiple that
// fits), and that picture stretched linearly to the output size: the look
// of nearest-then-linear scaling, from two small tables of where each output
// column and row falls. For the live backend where drawing is done in
// software; a GPU does the same with two textures.
#pragma once
#include <cstdint>

// Called by the display thread when the output size changes (w x h pixels,
// at least 1 x 1), or the scaling setting's whole multiples kx, ky (0: the
// largest that fits, both ways).
void sharp_setup(int w, int h, int kx = 0, int ky = 0);
// Called by the display thread for each frame shown: fb is 320 x 200 palette
// indices, pal 256 colours as 32-bit pixels (8 bits a channel in any order),
// out w x h pixels of the last sharp_setup, pitch bytes a row. Only the rows
// that differ from the last call's picture are written (all of them after
// sharp_setup or sharp_forget); [*y0, *y1) is the band that was, and the
// result says whether there was one.
bool sharp_draw(const uint8_t *fb, const uint32_t *pal, uint32_t *out, int pitch, int *y0, int *y1);
// The output no longer holds the last picture: the next draw writes it all.
void sharp_forget();
