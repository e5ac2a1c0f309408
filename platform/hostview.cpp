/*
 * Fits the game's picture into a window and turns the host's pointer and keyboard input into the
 * game's own terms. view_fit gives the rectangle that the scaling and pointer functions work from,
 * and both key functions end in script_keyname for the codes.
 */
#include "platform/hostview.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/script.h"

view_rect view_fit(int w, int h) {
  int rw = w, rh = w * 3 / 4;
  // A 1000x600 window first gives 1000x750, too high, so it becomes 800x600 with 100 pixels free
  // on each side.
  if (rh > h) rh = h, rw = h * 4 / 3;
  return view_rect{(w - rw) / 2, (h - rh) / 2, rw, rh};
}

// For 800x600 the height allows 3 and the width 2, so the answer is 2.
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
  // The fraction is kept between calls, so slow movements add up.
  double x = *rx + dx * 640.0 / (r.w ? r.w : 640);
  double y = *ry + dy * 200.0 / (r.h ? r.h : 200);
  *rx = x < 0 ? 0 : x > 639 ? 639 : x;
  *ry = y < 0 ? 0 : y > 199 ? 199 : y;
}

bool view_key(view_host host, const char *name, int *ascii, int *scan) {
  // each row: SDL's name, the browser's name, the script's name for the key
  static const char *keys[][3] = {
      {"Escape", "Escape", "esc"},     {"Return", "Enter", "enter"},       {"Keypad Enter", "", "enter"},
      {"Backspace", "Backspace", "backspace"}, {"Tab", "Tab", "tab"},      {"Up", "ArrowUp", "up"},
      {"Down", "ArrowDown", "down"},   {"Left", "ArrowLeft", "left"},      {"Right", "ArrowRight", "right"},
      {"Home", "Home", "home"},        {"End", "End", "end"},              {"PageUp", "PageUp", "pgup"},
      {"PageDown", "PageDown", "pgdn"}, {"Insert", "Insert", "ins"},       {"Delete", "Delete", "del"}};
  std::string script;
  for (auto &k : keys)
    if (*k[host] && !strcmp(name, k[host])) script = k[2];
  // F1 to F12 have the same names on both hosts
  if (script.empty() && name[0] == 'F' && name[1] >= '1' && name[1] <= '9' && strlen(name) <= 3) {
    // Printing the number back refuses names such as "F1x", which atoi reads as 1.
    int f = atoi(name + 1);
    if (f >= 1 && f <= 12 && std::to_string(f) == name + 1) script = "f" + std::to_string(f);
  }
  return !script.empty() && script_keyname(script, *ascii, *scan);
}

void view_text(const char *t, void (*post)(int ascii, int scan)) {
  for (; *t; t++) {
    unsigned char c = (unsigned char)*t;
    // Drops each byte of a UTF-8 character beyond ASCII.
    if (c >= 0x80) continue;
    int ascii, scan;
    std::string n(1, (char)c);
    if (c == ' ') n = "space";
    if (script_keyname(n, ascii, scan)) post(ascii, scan);
  }
}
