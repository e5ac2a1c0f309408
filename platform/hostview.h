// What the live backends (the SDL window, the browser page) share about the
// player's side of the screen: where the 320 x 200 picture goes in the
// drawing area, how the pointer lands on the mouse driver's 640 x 200 space,
// and how host keys become BIOS keys. One copy of each, so both hosts feel
// the same. Nothing here names a host library.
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
// A six-bit DAC value as the eight bits a VGA's converter gives. The one
// conversion: used for the window, the shots (pc_screen_rgb) and quintool's
// pictures and palettes.
inline uint8_t view_dac8(uint8_t v) { return (uint8_t)((v * 255 + 31) / 63); }

// ---- the pointer ------------------------------------------------------------------
// An absolute pointer at (px, py) in the drawing area's pixels onto 640 x 200,
// clamped to its edges.
void view_pointer(const view_rect &r, int px, int py, int *x, int *y);
// Relative motion (a captured pointer): (dx, dy) drawing-area pixels move the
// position (*rx, *ry) so that a sweep across the picture sweeps the field;
// clamped to 640 x 200.
void view_relative(const view_rect &r, int dx, int dy, double *rx, double *ry);

// ---- keys -------------------------------------------------------------------------
enum view_host { VIEW_SDL, VIEW_WEB };
// A key that gives no character (Escape, Enter, the arrows, F1 to F12 ...),
// by the name the host gives it (SDL_GetKeyName; the browser's
// KeyboardEvent.key): the BIOS key it makes, 0 plus the scan code for an
// extended key. False for any other key.
bool view_key(view_host host, const char *name, int *ascii, int *scan);
// Typed text (UTF-8): each character the BIOS buffer knows, with the scan
// code of its US key, through post; others are passed over.
void view_text(const char *utf8, void (*post)(int ascii, int scan));
