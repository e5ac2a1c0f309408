// The SDL2 audio device the live backend feeds with the mixed output.
#pragma once
#include <cstdint>

// Opens SDL's default device for 16-bit stereo at rate (the audio subsystem
// is initialised by the caller). False when there is none.
bool sdlaudio_open(int rate);
// The device: a PulseAudio stream of our own where a server answers and
// SDL_AUDIODRIVER names no other driver (SDL's audio is then not started),
// else the audio subsystem and SDL's device, with the sound libraries' own
// error lines kept off the terminal; called once by the live backend's start.
bool sdlaudio_start(int rate);
// Queues frames of interleaved stereo. About 17 ms stay queued for SDL's
// device (2 ms beside the server's buffer for the stream of our own), more
// (up to 70 ms) for a while after the device ran dry; past twice that the
// oldest are dropped, so the sound keeps up with the action. A second of
// exact silence in a row closes the device until the next sound (or beep)
// opens it again.
void sdlaudio_push(const int16_t *stereo, int frames);
// The device is closed for a long silence (tests, the benchmark's notes).
bool sdlaudio_asleep();
int sdlaudio_queued_ms();
int sdlaudio_queued_frames();  // the same in frames (the frame log)
// The window hidden (true) or back: the device stops and plays on.
void sdlaudio_pause(bool paused);
// The options screen open (true) or closed: the device plays nothing of the
// ring, kept as it is, until it closes; the beep is heard all the same.
void sdlaudio_hold(bool held);
// A beep of 120 ms at 440 Hz, as loud as the volume setting volume makes a
// sound of BEEPFULL's amplitude: the options screen's at each step of the volume.
constexpr int BEEPFULL = 8192;
void sdlaudio_beep(int volume);
void sdlaudio_close();

// Tests: the ring as a device taking devframes at a call would have it, with
// no device behind it; sdlaudio_pull takes what one such call would.
void sdlaudio_ring(int rate, int devframes);
void sdlaudio_pull(int16_t *stereo, int frames);
