// The gamepad as the machine sees it: the same mapping for the live pad (SDL's
// game controllers, platform/sdl/sdlpad.cpp) and the script's `pad` and
// `padbutton` verbs, so a pad session replays exactly. The left stick and the
// d-pad move the mouse pointer with an acceleration curve; A and the right
// trigger are the left button (fire), B and the left trigger the right button
// (nuke); Start is space, Back is ESC.
#pragma once
#include <string>

#include "platform/machine/events.h"

// Axis and button names as SDL's game controller API spells them (the live
// pad's inputs are looked up by them) and the script's verbs take them; the
// index is what an EV_PAD / EV_PADBUTTON event carries. -1 for an unknown
// name. One table (padmap.cpp) for every backend.
enum { PAD_LEFTX, PAD_LEFTY, PAD_LEFTTRIGGER, PAD_RIGHTTRIGGER, PAD_AXES };
enum { PAD_A, PAD_B, PAD_START, PAD_BACK, PAD_DPLEFT, PAD_DPRIGHT, PAD_DPUP, PAD_DPDOWN, PAD_BUTTONS };
int pad_axisindex(const std::string &name);
int pad_buttonindex(const std::string &name);
const char *pad_axisname(int i);
const char *pad_buttonname(int i);
// The browser's standard gamepad (the Gamepad API's "standard" layout): its
// axis i (axis true, -1..1) or button i (its value 0..1; the triggers are
// buttons there) as the machine's pad event: kind EV_PAD or EV_PADBUTTON,
// which, and the value such an event carries (an axis -32767..32767, a
// button 1 pressed past half, else 0). False for an input the game has no use for.
bool pad_fromstandard(bool axis, int i, double value, pc_evkind *kind, int *which, int *v);

// Called when an EV_PAD / EV_PADBUTTON event reaches the machine (at a 5 ms
// boundary, like every input event).
void pad_axis(int axis, int value);
void pad_button(int button, bool down);
// Pointer speed in screen pixels a 5 ms tick for a deflection m (0..1 past
// the dead zone) held for `held` ticks: m squared for fine aim, ramping up
// over the first 0.2 s to the speed that crosses the field in about 0.6 s.
double pad_speed(double m, int held);
// Called by host_attach: the pad at rest, and its clock user, which
// moves the pointer at each 5 ms boundary the clock passes.
void pad_install();
