// A PulseAudio playback stream of the window's own, for its sound where a
// PulseAudio server (or one that speaks its protocol) runs: SDL2's driver
// for it keeps a device buffer as long as its callback (23 ms at the 1024
// frames a call that a busy machine needs), this one a short buffer fed a
// few milliseconds at a time. Built where libpulse is (not the browser's or
// the Windows build: there pulse_open finds no server).
#pragma once
#include <cstddef>
#include <cstdint>

struct pulsedev;
// Fills up to frames of interleaved stereo; returns how many it gave (fewer
// when it has no more yet). Called on the stream's own thread, and by
// pulse_kick on the caller's.
using pulsefill = size_t (*)(int16_t *stereo, size_t frames);
// The server ran out of what was written (a gap was heard); the stream's thread.
using pulsedry = void (*)();
// A stream at rate, 16-bit stereo, to the default sink (PULSE_SINK, or the
// server's), the server holding about bufferms of what was written and
// asking for more every few milliseconds; playback starts once that much is
// written and, after running dry, again once it is. Null when no server
// answers (none is started for it).
pulsedev *pulse_open(int rate, int bufferms, pulsefill fill, pulsedry dry);
// Writes what fill gives now, as much as the server's buffer has room for.
void pulse_kick(pulsedev *d);
// Stops the stream's playback, keeping what it holds, or plays on.
void pulse_pause(pulsedev *d, bool paused);
// fill and dry are not called again (at once: the closing may come later).
void pulse_detach(pulsedev *d);
// The stream, its connection and its thread gone.
void pulse_close(pulsedev *d);
