// The SDL2 audio device: a small ring between the mixer (on the program's
// thread) and SDL's callback. The ring is kept at a target fill, at first
// half of 40 ms less the device's own buffer. When it runs dry the callback
// waits for it to refill to the target before playing on, and when it holds
// twice the target the oldest frames go down to it, so a late tick or a stall
// costs one gap or one skip instead of a crackle. Each time it runs dry the
// target grows (up to 70 ms less the device's buffer); after ten seconds
// without that it shrinks by 1 ms a second back towards the first: a machine
// too busy to keep the ring fed costs a little delay, not a stream of gaps.
//
// The machine's clock and the device's crystal never quite agree (a few
// dozen parts in a million), so at a fixed rate the ring would slowly run dry
// or fill up. The mixer's frames are therefore played a hair faster or slower
// (at most 0.5 %, interpolated) as the ring's fill strays from its target.
#include "platform/sdl/sdlaudio.h"

#include <SDL.h>

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

static SDL_AudioDeviceID AUDIODEV;
static int AUDIORATE;
static std::vector<int16_t> RING;  // interleaved frames
static size_t RINGHEAD, RINGFILL;  // in frames
static bool RINGWAIT;              // refilling after running dry
static bool RINGPLAYED;            // the ring has fed the device since it opened
static size_t TARGET;              // the fill kept, in frames
static size_t TARGETLOW, TARGETHIGH;  // its first value, and its most
static size_t DEVFRAMES;           // what the device takes at a call
static size_t CALM;                // frames pushed since it last ran dry (less a second a shrink)

// The rate follower, on the program's thread only.
static int16_t HIST[3][2];  // the last three frames of the previous push
static double DRCPOS;       // where the next frame falls in HIST + this push
static double FILLAVG;      // the ring's fill, smoothed over some 50 pushes
static std::vector<int16_t> DRCIN, DRCOUT;
static const double DRCMAX = 0.005;  // the most the rate is bent

static void ringpop(int16_t *out, size_t frames) {
  size_t cap = RING.size() / 2;
  for (size_t i = 0; i < frames; i++) {
    out[2 * i] = RING[2 * RINGHEAD];
    out[2 * i + 1] = RING[2 * RINGHEAD + 1];
    RINGHEAD = (RINGHEAD + 1) % cap;
  }
  RINGFILL -= frames;
}

static void lock() {
  if (AUDIODEV) SDL_LockAudioDevice(AUDIODEV);
}
static void unlock() {
  if (AUDIODEV) SDL_UnlockAudioDevice(AUDIODEV);
}

// What the device takes at each of its calls: frames from the ring, silence
// for what it lacks.
// Ran dry while playing: the target grows by half and a device buffer.
static void targetgrow() {
  TARGET += TARGET / 2 + DEVFRAMES;
  if (TARGET > TARGETHIGH) TARGET = TARGETHIGH;
  CALM = 0;
}

// Ten seconds of pushes without running dry, then 1 ms less a second (under the lock).
static void targetshrink(size_t pushed) {
  CALM += pushed;
  if (CALM < (size_t)AUDIORATE * 10) return;
  CALM -= (size_t)AUDIORATE;
  size_t step = (size_t)AUDIORATE / 1000;
  TARGET = TARGET > TARGETLOW + step ? TARGET - step : TARGETLOW;
}

static void ringtake(int16_t *out, size_t want) {
  if (RINGWAIT && RINGFILL >= TARGET) RINGWAIT = false;
  size_t n = RINGWAIT ? 0 : (RINGFILL < want ? RINGFILL : want);
  ringpop(out, n);
  if (n) RINGPLAYED = true;
  if (n < want) {
    memset(out + 2 * n, 0, (want - n) * 4);
    if (!RINGWAIT && RINGPLAYED) targetgrow();
    RINGWAIT = true;
  }
}

static void SDLCALL audiocallback(void *, Uint8 *stream, int len) { ringtake((int16_t *)stream, (size_t)len / 4); }

static void ringsetup(int rate, size_t devframes) {
  AUDIORATE = rate;
  size_t low = (size_t)rate * 40 / 1000, high = (size_t)rate * 70 / 1000;
  TARGETLOW = (low > devframes * 2 ? low - devframes : low / 2) / 2;
  TARGETHIGH = high > devframes * 2 ? high - devframes : high / 2;
  TARGET = TARGETLOW;
  DEVFRAMES = devframes;
  CALM = 0;
  RING.assign((2 * TARGETHIGH + 1) * 2, 0);
  RINGHEAD = RINGFILL = 0;
  RINGWAIT = true;
  RINGPLAYED = false;
  memset(HIST, 0, sizeof HIST);
  DRCPOS = 1;
  FILLAVG = (double)TARGET;
}

void sdlaudio_ring(int rate, int devframes) {
  sdlaudio_close();
  ringsetup(rate, (size_t)devframes);
}

void sdlaudio_pull(int16_t *stereo, int frames) {
  lock();
  ringtake(stereo, (size_t)frames);
  unlock();
}

bool sdlaudio_open(int rate) {
  SDL_AudioSpec want{}, have{};
  want.freq = rate;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = 256;
  want.callback = audiocallback;
  AUDIODEV = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (!AUDIODEV) return false;
  ringsetup(rate, have.samples ? have.samples : 256);
  SDL_PauseAudioDevice(AUDIODEV, 0);
  return true;
}

// Without a device the sound libraries under SDL (ALSA above all) print
// their own errors, eight lines or so, to stderr; the game says it in one.
// Their stderr goes to /dev/null while the device is looked for. Called once
// by the backend's start, before the machine's thread runs.
bool sdlaudio_start(int rate) {
  fflush(stderr);
  int keep = dup(2), null = open("/dev/null", O_WRONLY);
  if (keep >= 0 && null >= 0) dup2(null, 2);
  bool ok = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0 && sdlaudio_open(rate);
  fflush(stderr);
  if (keep >= 0 && null >= 0) dup2(keep, 2);
  if (keep >= 0) close(keep);
  if (null >= 0) close(null);
  return ok;
}

// Catmull-Rom through p[-1], p[0], p[1], p[2] (stride 2: one channel of
// interleaved frames) at f between p[0] and p[1].
static int16_t cubic(const int16_t *p, double f) {
  double a = p[-2], b = p[0], c = p[2], d = p[4];
  double v = b + 0.5 * f * (c - a + f * (2 * a - 5 * b + 4 * c - d + f * (3 * (b - c) + d - a)));
  return (int16_t)lrint(v < -32768 ? -32768 : v > 32767 ? 32767 : v);
}

// The pushed frames at the rate that brings the ring back to its middle:
// step input frames per output frame, into DRCOUT.
static void follow(const int16_t *stereo, int frames, double step) {
  DRCIN.assign(&HIST[0][0], &HIST[0][0] + 6);
  DRCIN.insert(DRCIN.end(), stereo, stereo + 2 * frames);
  DRCOUT.clear();
  const int n = 3 + frames;
  for (; DRCPOS < n - 2; DRCPOS += step) {
    int i = (int)DRCPOS;
    double f = DRCPOS - i;
    DRCOUT.push_back(cubic(&DRCIN[2 * i], f));
    DRCOUT.push_back(cubic(&DRCIN[2 * i + 1], f));
  }
  DRCPOS -= frames;
  memcpy(HIST, &DRCIN[2 * frames], sizeof HIST);
}

void sdlaudio_push(const int16_t *stereo, int frames) {
  if (RING.empty() || frames <= 0) return;
  lock();
  size_t fill = RINGFILL;
  const double target = (double)TARGET;
  unlock();
  FILLAVG += ((double)fill - FILLAVG) * 0.02;
  double bend = DRCMAX * (FILLAVG - target) / target;
  follow(stereo, frames, 1 + (bend < -DRCMAX ? -DRCMAX : bend > DRCMAX ? DRCMAX : bend));
  lock();
  targetshrink((size_t)frames);
  size_t cap = RING.size() / 2;
  for (size_t i = 0; i < DRCOUT.size() / 2; i++) {
    if (RINGFILL >= 2 * TARGET) {  // full: the oldest go, down to the target
      size_t drop = RINGFILL - TARGET;
      RINGHEAD = (RINGHEAD + drop) % cap;
      RINGFILL -= drop;
      FILLAVG = (double)TARGET;
    }
    size_t tail = (RINGHEAD + RINGFILL) % cap;
    RING[2 * tail] = DRCOUT[2 * i];
    RING[2 * tail + 1] = DRCOUT[2 * i + 1];
    RINGFILL++;
  }
  unlock();
}

int sdlaudio_queued_ms() {
  if (RING.empty()) return 0;
  lock();
  size_t fill = RINGFILL;
  unlock();
  return (int)(fill * 1000 / (size_t)AUDIORATE);
}

int sdlaudio_queued_frames() {
  if (RING.empty()) return 0;
  lock();
  size_t fill = RINGFILL;
  unlock();
  return (int)fill;
}

void sdlaudio_close() {
  if (AUDIODEV) SDL_CloseAudioDevice(AUDIODEV);
  AUDIODEV = 0;
  RING.clear();
  RINGFILL = RINGHEAD = 0;
}
