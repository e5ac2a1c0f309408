// The machine's clock, as the devices, the host and the backends count it.
#pragma once
#include <cstdint>

// The machine's clock counts PIT input periods (1193181 per second) from
// power-on. One script tick is 5965 of them (5 ms at the 200 Hz rate).
constexpr int64_t PC_PITHZ = 1193181;
constexpr int64_t PC_SCRIPTTICK = 5965;
// The last tick a script or --max-ticks may name: about 158 years of play,
// and far enough below the 64-bit range that every time computed from it
// (ticks * PC_SCRIPTTICK, and so on) stays inside it.
constexpr int64_t PC_MAXTICKS = 1000000000000LL;
// The machine's time now. Called by the devices that keep time (the FM chip as
// it is written), by the live input when it stamps an event, and by the tests.
int64_t pc_now();
