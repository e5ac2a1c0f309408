// Gamepads through SDL's game controller API and its mapping database,
// plugged in and out while the game runs: their sticks, triggers and buttons
// go to the machine as EV_PAD / EV_PADBUTTON events (platform/gamepad.h
// maps them), so a recorded pad session replays headless.
#pragma once
#include <SDL.h>

#include "platform/machine/events.h"

// Called by the live backend's start on the main thread (and by the tests):
// opens the game controller subsystem unless the gamepad setting is off;
// post queues an event for the machine. False when there is no pad support.
bool sdlpad_start(void (*post)(pc_evkind kind, int a, int b));
// Called by the display thread with every SDL event; true when it was a pad's.
bool sdlpad_event(const SDL_Event &e);
// The gamepad setting turned on while the game runs (the options screen):
// the subsystem opened when it is not yet. Off, the pads' input goes nowhere.
void sdlpad_enable();
// The pad in use left with nothing pushed or held (the options screen opened
// over the game, which then has the pad's input).
void sdlpad_letgo();
// How many pads are open now (tests).
int sdlpad_count();
void sdlpad_close();
