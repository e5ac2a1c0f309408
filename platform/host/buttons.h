// The buttons the player chooses (the settings fire_button, nuke_button,
// pad_fire, pad_nuke, pad_space, pad_esc), applied where a backend takes its
// input: the program still sees a PC mouse's left and right buttons and the
// pad's roles (platform/host/gamepad.h), so a recording holds what the
// program saw and replays as it always did.
#pragma once

// The mouse's buttons as the settings name them.
enum { MOUSE_LEFT, MOUSE_RIGHT, MOUSE_MIDDLE, MOUSE_BUTTONS };
extern const char *const MOUSENAMES[MOUSE_BUTTONS];
// The driver's button bit a physical mouse button gives: 1 (the program's
// left: fire) for fire_button, 2 (its right: the nuke) for nuke_button (when
// it is not fire_button too), 4 (its middle) for the other.
int buttons_mouse(int physical);

// A pad's buttons as the settings (and SDL's game controller API) name them.
enum { PADKEY_A, PADKEY_B, PADKEY_X, PADKEY_Y, PADKEY_START, PADKEY_BACK, PADKEY_LEFTSHOULDER,
       PADKEY_RIGHTSHOULDER, PADKEYS };
extern const char *const PADKEYNAMES[PADKEYS];
// The role a physical pad button plays: PAD_A (fire), PAD_B (nuke),
// PAD_START (space) or PAD_BACK (ESC) by the pad_ settings, the first of them
// that names it; -1 for none.
int buttons_pad(int physical);
