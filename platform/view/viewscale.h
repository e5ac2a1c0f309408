// Where the picture goes under the player's scaling and aspect settings
// (PCOPT.scaling, PCOPT.aspect). Called by the live backends at every draw
// and pointer event, beside platform/hostview.h.
#pragma once
#include "platform/view/hostview.h"

// The picture's rectangle in a w x h drawing area, centred: for sharp and
// smooth scaling the largest of the aspect's shape; for integer scaling whole
// multiples of 320 and 200 (the nearest to 4:3 for that aspect), which may
// overhang a drawing area smaller than 320 x 200.
view_rect view_place(int w, int h, int scaling, int aspect);
// The whole multiples the screen is first scaled to, nearest, before the
// smooth stretch to r: sharp, the largest that fits, the same both ways;
// integer, r's own (so nothing is stretched); smooth, 1 (all smooth).
void view_factors(const view_rect &r, int scaling, int *kx, int *ky);
