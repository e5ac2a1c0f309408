// --record: a live session's input as a script that a headless run replays.
#pragma once
#include <cstdint>

#include "platform/machine/events.h"

// Called for every event as it reaches the machine, at that tick: written
// as a script line when --record names a file (opened at the first event,
// with a header saying how to replay it).
void record_event(const pc_event &e, int64_t tick);
