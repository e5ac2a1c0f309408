// The SDL2 audio device: a small ring between the mixer (on the program's
// thread) and SDL's callback. The ring is kept at a target fill, at first
// half of 40 ms less the device's own buffer, or one device call if more. When it runs dry the callback
// waits for it to refill to the target before playing on, and when it holds
// twice the target the oldest frames go down to it, so a late tick or a stall
// costs one gap or one skip instead of a crackle. Each time it runs dry the
// target grows (up to 70 ms less the device's buffer); after ten seconds
// without that it shrinks by 1 ms a second back towards the first: a machine
// too busy to keep the ring fed costs a little delay, not a stream of gaps.
//
// The mixer's frames go in through the rate follower (platform/follow.h),
// which keeps the ring at its target as the device's clock drifts.
//
// A second of exact silence pushed (the mixer gives it while the sound
// rests: sound_restquiet) puts the device to sleep: it is closed, and
// neither its thread nor the sound server wakes for it; the first sound
// pushed after that (or a beep) opens it again and plays from a fresh ring.
// All opening and closing is under DEVLOCK, which every other thread's use
// of the device takes too; the ring is under RINGLOCK, which the device's
// thread takes.
//
// Where a PulseAudio server answers, the device is a stream of our own
// (sdlpulse.h) instead: each push writes at once what the server's short
// buffer has room for, and the server's requests take the rest as it
// plays, so the ring keeps only a little (2 ms) beside it and the whole
// queue is about 25 ms with the server's sink, against the 45 ms SDL's
// driver for it needs at 1024 frames a call. What the ring lacks then costs
// nothing; the server running out is a gap, and the ring's target grows by
// 2 ms, shrinking back as above.
#include "platform/sdl/sdlaudio.h"

#include <SDL.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/sdl/sdlpulse.h"
#include "platform/view/follow.h"

static std::mutex DEVLOCK;         // the device's opening, closing and every use
static std::mutex RINGLOCK;        // the ring, taken by the device's thread too
static SDL_AudioDeviceID AUDIODEV;
static bool USEPULSE;              // the stream of our own (sdlpulse.h) instead of SDL's device
static pulsedev *PULSE;
static int AUDIORATE;
static bool ASLEEP;                // closed on a long silence, opened by the next sound
static bool PAUSED;                // the window hidden (kept for a device opened again)
static size_t SILENTRUN;           // frames of exact silence pushed in a row
static size_t WAKEWAIT;            // frames of sound to push before opening it is tried again
static const int SLEEPMS = 1000;
static void devicewake();
static std::vector<int16_t> RING;  // interleaved frames
static size_t RINGHEAD, RINGFILL;  // in frames
static bool RINGWAIT;              // refilling after running dry
static bool RINGPLAYED;            // the ring has fed the device since it opened
static size_t TARGET;              // the fill kept, in frames
static size_t TARGETLOW, TARGETHIGH;  // its first value, and its most
static size_t DEVFRAMES;           // what the device takes at a call
static size_t CALM;                // frames pushed since it last ran dry (less a second a shrink)

static void ringpop(int16_t *out, size_t frames) {
  size_t cap = RING.size() / 2;
  for (size_t i = 0; i < frames; i++) {
    out[2 * i] = RING[2 * RINGHEAD];
    out[2 * i + 1] = RING[2 * RINGHEAD + 1];
    RINGHEAD = (RINGHEAD + 1) % cap;
  }
  RINGFILL -= frames;
}

// Full: the oldest go, down to the target (under the lock).
static void ringdrop() {
  size_t drop = RINGFILL - TARGET;
  RINGHEAD = (RINGHEAD + drop) % (RING.size() / 2);
  RINGFILL -= drop;
  follow_dropped(TARGET);
}

static void lock() {
  DEVLOCK.lock();
  RINGLOCK.lock();
}
static void unlock() {
  RINGLOCK.unlock();
  DEVLOCK.unlock();
}
static bool deviceon() { return AUDIODEV || PULSE; }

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

// The options screen's: the ring held as it is (the machine stands still),
// and its beep at the volume being set, heard over whatever plays.
static bool HOLD;
static size_t BEEPLEFT, BEEPAT;  // frames of the beep to come, and played
static int BEEPAMP;
static const int BEEPHZ = 440, BEEPMS = 120;

static void beepadd(int16_t *out, size_t want) {
  size_t fade = (size_t)AUDIORATE / 200;  // 5 ms in and out, no click
  for (size_t i = 0; i < want && BEEPLEFT; i++, BEEPAT++, BEEPLEFT--) {
    double edge = std::min({1.0, (double)BEEPAT / fade, (double)BEEPLEFT / fade});
    int v = (int)std::lround(BEEPAMP * edge * std::sin(6.283185307179586 * BEEPHZ * (double)BEEPAT / AUDIORATE));
    for (int c = 0; c < 2; c++) out[2 * i + c] = (int16_t)std::max(-32768, std::min(32767, out[2 * i + c] + v));
  }
}

// What one call of the device takes (under the lock).
static void devicetake(int16_t *out, size_t want) {
  if (HOLD) memset(out, 0, want * 4);
  else ringtake(out, want);
  beepadd(out, want);
}

static void SDLCALL audiocallback(void *, Uint8 *stream, int len) {
  std::lock_guard<std::mutex> g(RINGLOCK);
  devicetake((int16_t *)stream, (size_t)len / 4);
}

// The stream of our own takes what the ring has (the server's buffer holds
// the rest); no silence goes in for what it lacks, but while the options
// screen holds the ring or a beep plays, as much as is asked.
static size_t pulsetake(int16_t *out, size_t want) {
  std::lock_guard<std::mutex> g(RINGLOCK);
  size_t n = HOLD || BEEPLEFT ? want : std::min(RINGFILL, want);
  if (HOLD) memset(out, 0, want * 4);
  else {
    size_t k = std::min(RINGFILL, n);
    ringpop(out, k);
    if (k) RINGPLAYED = true;
    memset(out + 2 * k, 0, (n - k) * 4);
  }
  beepadd(out, n);
  return n;
}

// The server ran out: a gap was heard, as when the ring runs dry. Its
// buffer is most of what is kept in hand, so the ring grows by a call's
// worth (2 ms) a time, not by half.
static void pulseran() {
  std::lock_guard<std::mutex> g(RINGLOCK);
  if (!RINGPLAYED) return;
  TARGET = std::min(TARGET + DEVFRAMES, TARGETHIGH);
  CALM = 0;
}

void sdlaudio_hold(bool held) {
  lock();
  HOLD = held;
  unlock();
}

void sdlaudio_beep(int volume) {
  {
    std::lock_guard<std::mutex> g(DEVLOCK);
    devicewake();
    SILENTRUN = 0;
  }
  DEVLOCK.lock();
  RINGLOCK.lock();
  BEEPLEFT = (size_t)AUDIORATE * BEEPMS / 1000;
  BEEPAT = 0;
  BEEPAMP = BEEPFULL * volume / 100;
  RINGLOCK.unlock();
  if (PULSE) pulse_kick(PULSE);  // at once, even to a stream that ran out and waits
  DEVLOCK.unlock();
}

// The stream of our own: what the server holds (with its sink's latency),
// and what the ring keeps besides at first (its target grows each time the
// server runs out, up to 70 ms with the server's buffer).
static const int PULSEMS = 28, PULSERINGMS = 2;

static void ringsetup(int rate, size_t devframes) {
  AUDIORATE = rate;
  size_t low = (size_t)rate * 40 / 1000, high = (size_t)rate * 70 / 1000;
  if (USEPULSE) {
    TARGETLOW = (size_t)rate * PULSERINGMS / 1000;
    TARGETHIGH = (size_t)rate * (70 - PULSEMS) / 1000;
  } else {
    // at least a device call's worth, or every call would find the ring short
    TARGETLOW = std::max((low > devframes * 2 ? low - devframes : low / 2) / 2, devframes);
    TARGETHIGH = std::max(high > devframes * 2 ? high - devframes : high / 2, 2 * TARGETLOW);
  }
  TARGET = TARGETLOW;
  DEVFRAMES = devframes;
  CALM = 0;
  RING.assign((2 * TARGETHIGH + 1) * 2, 0);
  RINGHEAD = RINGFILL = 0;
  HOLD = false;
  BEEPLEFT = BEEPAT = 0;
  RINGWAIT = true;
  RINGPLAYED = false;
  follow_reset(TARGET);
}

void sdlaudio_ring(int rate, int devframes) {
  sdlaudio_close();
  USEPULSE = false;
  ringsetup(rate, (size_t)devframes);
}

void sdlaudio_pull(int16_t *stereo, int frames) {
  lock();
  devicetake(stereo, (size_t)frames);
  unlock();
}

// The device for the ring (under DEVLOCK): a fresh ring for the device's call.
static bool deviceopen(int rate) {
  if (USEPULSE) {
    {
      std::lock_guard<std::mutex> g(RINGLOCK);  // before the stream's thread asks
      ringsetup(rate, (size_t)rate * 2 / 1000);
    }
    PULSE = pulse_open(rate, PULSEMS, pulsetake, pulseran);
    if (!PULSE) return false;
    ASLEEP = false;
    SILENTRUN = WAKEWAIT = 0;
    if (PAUSED) pulse_pause(PULSE, true);
    return true;
  }
  SDL_AudioSpec want{}, have{};
  want.freq = rate;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  // 23 ms a call: a sound server fed 5.8 ms at a time (256 frames) runs dry
  // whenever a busy machine is late by that much.
  want.samples = 1024;
  want.callback = audiocallback;
  AUDIODEV = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (!AUDIODEV) return false;
  ringsetup(rate, have.samples ? have.samples : 1024);
  ASLEEP = false;
  SILENTRUN = WAKEWAIT = 0;
  SDL_PauseAudioDevice(AUDIODEV, PAUSED ? 1 : 0);
  return true;
}

bool sdlaudio_open(int rate) {
  std::lock_guard<std::mutex> g(DEVLOCK);
  PAUSED = false;
  USEPULSE = false;
  return deviceopen(rate);
}

// Asleep: opened again, at the rate it had (under DEVLOCK). A device that
// will not open stays asleep; a second of sound later it is tried again.
static void devicewake() {
  if (ASLEEP) deviceopen(AUDIORATE);
}

bool sdlaudio_asleep() {
  std::lock_guard<std::mutex> g(DEVLOCK);
  return ASLEEP;
}

// SDL's own lines about its audio drivers (the disk driver's notice, say)
// come at every opening of the device, and it is opened again after each
// sleep, while the game's stderr is its own: they are not passed on.
static SDL_LogOutputFunction SDLLOG;  // SDL's own output, given the rest

static void logfilter(void *data, int category, SDL_LogPriority priority, const char *message) {
  if (category == SDL_LOG_CATEGORY_AUDIO) return;
  if (SDLLOG) SDLLOG(data, category, priority, message);
}

static void logquiet() {
  SDL_LogOutputFunction now;
  void *data;
  SDL_LogGetOutputFunction(&now, &data);
  if (now == logfilter) return;
  SDLLOG = now;
  SDL_LogSetOutputFunction(logfilter, data);
}

// Where a PulseAudio server answers (and SDL_AUDIODRIVER, if set, names
// it), the stream of our own plays and SDL's audio is not started. Else,
// without a device the sound libraries under SDL (ALSA above all) print
// their own errors, eight lines or so, to stderr; the game says it in one.
// Their stderr goes to /dev/null while the device is looked for. Called once
// by the backend's start, before the machine's thread runs.
bool sdlaudio_start(int rate) {
  logquiet();
  const char *driver = getenv("SDL_AUDIODRIVER");
  if (!driver || !*driver || !strcmp(driver, "pulseaudio") || !strcmp(driver, "pulse")) {
    std::lock_guard<std::mutex> g(DEVLOCK);
    PAUSED = false;
    USEPULSE = true;
    if (deviceopen(rate)) return true;
    USEPULSE = false;
  }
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

static bool silent(const int16_t *s, size_t n) {
  for (size_t i = 0; i < n; i++)
    if (s[i]) return false;
  return true;
}

// A second of silence pushed, nothing held or beeping: the device goes to
// sleep (under DEVLOCK; what the ring holds is silence). Paused first, so
// that its callback is not called again, then closed on a thread of its
// own: SDL lets a closing device play out twice its buffer (46 ms), which
// the machine's thread does not wait for.
static std::thread CLOSER;

static void devicesleep() {
  if (!deviceon() || ASLEEP || HOLD || BEEPLEFT || SILENTRUN < (size_t)AUDIORATE * SLEEPMS / 1000) return;
  if (CLOSER.joinable()) CLOSER.join();  // the last sleep's, done long since
  if (PULSE) {
    pulse_detach(PULSE);
    pulsedev *old = PULSE;
    CLOSER = std::thread([old] { pulse_close(old); });
    PULSE = nullptr;
  } else {
    SDL_PauseAudioDevice(AUDIODEV, 1);
    SDL_AudioDeviceID old = AUDIODEV;
    CLOSER = std::thread([old] { SDL_CloseAudioDevice(old); });
    AUDIODEV = 0;
  }
  ASLEEP = true;
  std::lock_guard<std::mutex> g(RINGLOCK);
  RINGHEAD = RINGFILL = 0;
}

void sdlaudio_push(const int16_t *stereo, int frames) {
  if (frames <= 0) return;
  {
    std::lock_guard<std::mutex> g(DEVLOCK);
    bool quiet = silent(stereo, 2 * (size_t)frames);
    SILENTRUN = quiet ? SILENTRUN + (size_t)frames : 0;
    if (ASLEEP && quiet) return;
    if (ASLEEP && WAKEWAIT > (size_t)frames) {  // a device that would not open: a second between tries
      WAKEWAIT -= (size_t)frames;
      return;
    }
    devicewake();
    if (ASLEEP) {
      WAKEWAIT = (size_t)AUDIORATE;
      return;
    }
  }
  if (RING.empty()) return;
  lock();
  size_t fill = RINGFILL;
  size_t target = TARGET;
  unlock();
  const std::vector<int16_t> &out = follow_push(stereo, frames, fill, target);
  lock();
  targetshrink((size_t)frames);
  size_t cap = RING.size() / 2;
  // The stream of our own is written what it has room for before the ring
  // counts as full: the ring is what the server's buffer has no room for.
  size_t full = PULSE ? cap : 2 * TARGET;
  for (size_t i = 0; i < out.size() / 2; i++) {
    if (RINGFILL >= full) ringdrop();
    size_t tail = (RINGHEAD + RINGFILL) % cap;
    RING[2 * tail] = out[2 * i];
    RING[2 * tail + 1] = out[2 * i + 1];
    RINGFILL++;
  }
  RINGLOCK.unlock();
  if (PULSE) {
    // Full when it holds as much again as the server's buffer besides twice
    // its target: the server's requests come a little unevenly, and what it
    // has no room for now it takes a few milliseconds later.
    pulse_kick(PULSE);
    std::lock_guard<std::mutex> g(RINGLOCK);
    if (RINGFILL >= 2 * TARGET + (size_t)AUDIORATE * PULSEMS / 1000) ringdrop();
  }
  devicesleep();
  DEVLOCK.unlock();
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

void sdlaudio_pause(bool paused) {
  std::lock_guard<std::mutex> g(DEVLOCK);
  PAUSED = paused;
  if (AUDIODEV) SDL_PauseAudioDevice(AUDIODEV, paused ? 1 : 0);
  if (PULSE) pulse_pause(PULSE, paused);
}

void sdlaudio_close() {
  std::lock_guard<std::mutex> g(DEVLOCK);
  if (CLOSER.joinable()) CLOSER.join();
  if (AUDIODEV) SDL_CloseAudioDevice(AUDIODEV);
  AUDIODEV = 0;
  pulse_close(PULSE);
  PULSE = nullptr;
  USEPULSE = false;
  ASLEEP = false;
  RING.clear();
  RINGFILL = RINGHEAD = 0;
}
