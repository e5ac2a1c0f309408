// The pad's inputs in one table for every backend: each of the machine's pad
// axes and buttons (gamepad.h) with its name, which is SDL's game controller
// name for it (the SDL window looks its pads' inputs up by it) and the
// script's, and where the browser's standard gamepad (the Gamepad API's
// "standard" layout) has it.
#include <cmath>

#include "platform/host/gamepad.h"

namespace {
struct padinput {
  const char *name;
  bool axis;      // the machine's: an EV_PAD axis, else an EV_PADBUTTON button
  int index;      // PAD_...
  bool webaxis;   // the standard gamepad's: one of its axes, else one of its buttons
  int web;        // its index there
};
const padinput INPUTS[] = {
    {"leftx", true, PAD_LEFTX, true, 0},
    {"lefty", true, PAD_LEFTY, true, 1},
    {"lefttrigger", true, PAD_LEFTTRIGGER, false, 6},    // a button there, with a value 0..1
    {"righttrigger", true, PAD_RIGHTTRIGGER, false, 7},
    {"a", false, PAD_A, false, 0},
    {"b", false, PAD_B, false, 1},
    {"start", false, PAD_START, false, 9},
    {"back", false, PAD_BACK, false, 8},
    {"dpleft", false, PAD_DPLEFT, false, 14},
    {"dpright", false, PAD_DPRIGHT, false, 15},
    {"dpup", false, PAD_DPUP, false, 12},
    {"dpdown", false, PAD_DPDOWN, false, 13},
};

const padinput *find(bool axis, int i) {
  for (auto &p : INPUTS)
    if (p.axis == axis && p.index == i) return &p;
  return nullptr;
}

int byname(bool axis, const std::string &n) {
  for (auto &p : INPUTS)
    if (p.axis == axis && n == p.name) return p.index;
  return -1;
}
}  // namespace

int pad_axisindex(const std::string &n) { return byname(true, n); }
int pad_buttonindex(const std::string &n) { return byname(false, n); }
const char *pad_axisname(int i) {
  const padinput *p = find(true, i);
  return p ? p->name : "?";
}
const char *pad_buttonname(int i) {
  const padinput *p = find(false, i);
  return p ? p->name : "?";
}

bool pad_fromstandard(bool axis, int i, double value, pc_evkind *kind, int *which, int *v) {
  for (auto &p : INPUTS) {
    if (p.webaxis != axis || p.web != i) continue;
    *kind = p.axis ? EV_PAD : EV_PADBUTTON;
    *which = p.index;
    if (!p.axis) *v = value >= 0.5;
    else {
      double x = std::round(value * 32767);
      *v = x < -32767 ? -32767 : x > 32767 ? 32767 : (int)x;
    }
    return true;
  }
  return false;
}
