// The rate follower of the live audio sinks (the SDL device, the browser's
// audio worklet or script processor). The machine's clock and the device's
// crystal never quite agree (a few dozen parts in a million), so at a fixed
// rate a sink's ring would slowly run dry or fill up. The mixer's frames are
// therefore played a hair faster or slower (at most 0.5 %, interpolated) as
// the ring's fill strays from the sink's target. Runs on the program's thread only.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// Called by a sink when it opens, with the fill (frames) it keeps.
void follow_reset(size_t target);
// The pushed frames (interleaved stereo) at the rate that brings a ring now
// holding fill frames to target: the frames to queue. target > 0.
const std::vector<int16_t> &follow_push(const int16_t *stereo, int frames, size_t fill, size_t target);
// The sink's ring overflowed and dropped back to target: the smoothed fill
// starts again from there.
void follow_dropped(size_t target);
