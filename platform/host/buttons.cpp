/*
 * Turns a physical mouse or pad button into the bit or role the program sees, reading the settings
 * afresh at each call.
 */
#include "platform/host/buttons.h"

#include "platform/host/gamepad.h"
#include "platform/machine/options.h"

const char *const MOUSENAMES[MOUSE_BUTTONS] = {"left", "right", "middle"};
const char *const PADKEYNAMES[PADKEYS] = {"a", "b", "x", "y", "start", "back", "leftshoulder", "rightshoulder"};

int buttons_mouse(int physical) {
  if (physical == PCOPT.fire_button) return 1;
  if (physical == PCOPT.nuke_button) return 2;
  return 4;
}

int buttons_pad(int physical) {
  // In the order of PCOPT.padmap: a match in slot 1 gives PAD_B.
  static const int ROLES[4] = {PAD_A, PAD_B, PAD_START, PAD_BACK};
  for (int r = 0; r < 4; r++)
    if (PCOPT.padmap[r] == physical) return ROLES[r];
  return -1;
}
