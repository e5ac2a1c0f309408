/*
 * Places the picture by the scaling and aspect settings, then derives from that rectangle its
 * whole multiples.
 */
#include "platform/view/viewscale.h"

static int rows(int k, int aspect) { return aspect ? k : (k * 6 + 2) / 5; }  // 200 x 1.2k, rounded

view_rect view_place(int w, int h, int scaling, int aspect) {
  if (scaling == 1) {
    // Starting at 1 lets a small area give negative offsets; 1920 x 1080 with aspect 0 stops at k
    // = 4, 1280 x 1000.
    int k = 1;
    while (320 * (k + 1) <= w && 200 * rows(k + 1, aspect) <= h) k++;
    int rw = 320 * k, rh = 200 * rows(k, aspect);
    return view_rect{(w - rw) / 2, (h - rh) / 2, rw, rh};
  }
  if (!aspect) return view_fit(w, h);
  int rw = w, rh = w * 5 / 8;  // square pixels: 320 x 200 is 8:5
  if (rh > h) rh = h, rw = h * 8 / 5;
  return view_rect{(w - rw) / 2, (h - rh) / 2, rw, rh};
}

void view_factors(const view_rect &r, int scaling, int *kx, int *ky) {
  // Exact for a rectangle view_place made with scaling 1.
  if (scaling == 1) {
    *kx = r.w / 320 < 1 ? 1 : r.w / 320;
    *ky = r.h / 200 < 1 ? 1 : r.h / 200;
  } else {
    *kx = *ky = scaling == 2 ? 1 : view_sharp(r);
  }
}
