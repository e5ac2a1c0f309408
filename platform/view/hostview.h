// What the live backends (the SDL window, the browser page) share about the
// player's side of the screen: where the 320 x 200 picture goes in the
// drawing area and how the pointer lands on the mouse driver's 640 x 200
// space. One copy of each, so every live host feels the same. Nothing here
// names a host library.
#pragma once
#include <cstdint>

// ---- the picture ---------------------------------------------------------------
struct view_rect {
  int x, y, w, h;
};
// The largest 4:3 rectangle in a w x h drawing area, centred: where the screen
// is shown. Called by the backends at every draw and pointer event.
view_rect view_fit(int w, int h);
// Sharp scaling: the screen is first scaled nearest to 320k x 200k, the
// largest integer multiple that fits r (at least 1), then smoothly to r.
int view_sharp(const view_rect &r);
// ---- the pointer ------------------------------------------------------------------
// An absolute pointer at (px, py) in the drawing area's pixels onto 640 x 200,
// clamped to its edges.
void view_pointer(const view_rect &r, int px, int py, int *x, int *y);
// Relative motion (a captured pointer): (dx, dy) drawing-area pixels move the
// position (*rx, *ry) so that a sweep across the picture sweeps the field;
// clamped to 640 x 200.
void view_relative(const view_rect &r, int dx, int dy, double *rx, double *ry);
// A captured pointer's motion (*dx, *dy) at the pointer's speed setting, in
// whole pixels: what it leaves of them is carried in (*cx, *cy) to the next.
void view_speed(double speed, int *dx, int *dy, double *cx, double *cy);
