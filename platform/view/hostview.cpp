/*
 * Fits the picture into a drawing area and maps pointer positions and motion onto 640 x 200;
 * callers hold all state.
 */
#include "platform/view/hostview.h"


view_rect view_fit(int w, int h) {
  int rw = w, rh = w * 3 / 4;
  // At 1000 x 600, 750 rows would not fit, so the height rules: 800 x 600.
  if (rh > h) rh = h, rw = h * 4 / 3;
  return view_rect{(w - rw) / 2, (h - rh) / 2, rw, rh};
}

int view_sharp(const view_rect &r) {
  int k = r.h / 200 < r.w / 320 ? r.h / 200 : r.w / 320;
  return k < 1 ? 1 : k;
}

void view_pointer(const view_rect &r, int px, int py, int *x, int *y) {
  int mx = (px - r.x) * 640 / (r.w ? r.w : 1), my = (py - r.y) * 200 / (r.h ? r.h : 1);
  *x = mx < 0 ? 0 : mx > 639 ? 639 : mx;
  *y = my < 0 ? 0 : my > 199 ? 199 : my;
}

void view_relative(const view_rect &r, int dx, int dy, double *rx, double *ry) {
  double x = *rx + dx * 640.0 / (r.w ? r.w : 640);
  double y = *ry + dy * 200.0 / (r.h ? r.h : 200);
  *rx = x < 0 ? 0 : x > 639 ? 639 : x;
  *ry = y < 0 ? 0 : y > 199 ? 199 : y;
}

// The casts truncate towards zero, so a carry keeps its sign: at speed 0.5, two motions of 1 give
// 0, then 1.
void view_speed(double speed, int *dx, int *dy, double *cx, double *cy) {
  *cx += *dx * speed, *cy += *dy * speed;
  *dx = (int)*cx, *dy = (int)*cy;
  *cx -= *dx, *cy -= *dy;
}
