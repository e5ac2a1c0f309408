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
#include "platform/view/rowspan.h"

// A rectangle of output pixels: rows [y0, y1), columns [x0, x1).
struct sharp_band {
  int y0, y1, x0, x1;
};
constexpr int SHARP_BANDS = 8;  // at most so many bands a draw
// Called by the display thread for each frame shown: fb is 320 x 200 palette
// indices, pal 256 colours as 32-bit pixels (8 bits a channel in any order),
// out w x h pixels of the last sharp_setup, pitch bytes a row. spans, when
// given, says which columns of each of fb's rows changed since the last call
// (nothing else did); null, they are found by comparing with the last
// call's. Only the output pixels those reach are written (all of them after
// sharp_setup, sharp_forget or a new palette); the rectangles written go to
// bands, those of near rows joined into one, and their number is returned.
int sharp_drawrows(const uint8_t *fb, const uint32_t *pal, const row_span *spans, uint32_t *out, int pitch,
                   sharp_band bands[SHARP_BANDS]);
// The same with the rows found by comparing, and one band, [*y0, *y1), from
// the first row written to the last; the result says whether there was one.
bool sharp_draw(const uint8_t *fb, const uint32_t *pal, uint32_t *out, int pitch, int *y0, int *y1);
// The output no longer holds the last picture: the next draw writes it all.
void sharp_forget();
