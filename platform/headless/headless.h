// The headless backend: no window, no audio device, a virtual clock.
#pragma once
#include <string>

#include "platform/machine/backend.h"

// Its table: what main() looks at before the machine starts (no save or
// config folder of the player's) and what headless_start attaches.
const pc_backend &headless_backend();
// Attaches the headless backend and queues the script's events. Returns false
// with a message for a script that cannot be read or has a malformed line.
bool headless_start(std::string &err);
