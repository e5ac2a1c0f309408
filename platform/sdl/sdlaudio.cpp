// The SDL2 audio device: a small ring between the mixer (on the program's
// thread) and SDL's callback. The ring holds at most 40 ms less the device's
// own buffer; when it runs dry the callback waits for it to refill halfway
// before playing on, so a late tick costs one gap instead of a crackle.
#include "platform/sdl/sdlaudio.h"

#include <SDL.h>

#include <cstring>
#include <vector>

static SDL_AudioDeviceID AUDIODEV;
static int AUDIORATE;
static std::vector<int16_t> RING;  // interleaved frames
static size_t RINGHEAD, RINGFILL;  // in frames
static size_t RINGCAP;             // frames
static bool RINGWAIT;              // refilling after running dry

static void ringpop(int16_t *out, size_t frames) {
  size_t cap = RING.size() / 2;
  for (size_t i = 0; i < frames; i++) {
    out[2 * i] = RING[2 * RINGHEAD];
    out[2 * i + 1] = RING[2 * RINGHEAD + 1];
    RINGHEAD = (RINGHEAD + 1) % cap;
  }
  RINGFILL -= frames;
}

static void SDLCALL audiocallback(void *, Uint8 *stream, int len) {
  int16_t *out = (int16_t *)stream;
  size_t want = (size_t)len / 4;
  if (RINGWAIT && RINGFILL >= RINGCAP / 2) RINGWAIT = false;
  size_t n = RINGWAIT ? 0 : (RINGFILL < want ? RINGFILL : want);
  ringpop(out, n);
  if (n < want) {
    memset(out + 2 * n, 0, (want - n) * 4);
    RINGWAIT = true;
  }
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
  AUDIORATE = rate;
  size_t devframes = have.samples ? have.samples : 256;
  size_t maxframes = (size_t)rate * 40 / 1000;
  RINGCAP = maxframes > devframes * 2 ? maxframes - devframes : maxframes / 2;
  RING.assign((RINGCAP + 1) * 2, 0);
  RINGHEAD = RINGFILL = 0;
  RINGWAIT = true;
  SDL_PauseAudioDevice(AUDIODEV, 0);
  return true;
}

void sdlaudio_push(const int16_t *stereo, int frames) {
  if (!AUDIODEV || frames <= 0) return;
  SDL_LockAudioDevice(AUDIODEV);
  size_t cap = RING.size() / 2;
  for (int i = 0; i < frames; i++) {
    if (RINGFILL == RINGCAP) {  // full: the oldest frame goes
      RINGHEAD = (RINGHEAD + 1) % cap;
      RINGFILL--;
    }
    size_t tail = (RINGHEAD + RINGFILL) % cap;
    RING[2 * tail] = stereo[2 * i];
    RING[2 * tail + 1] = stereo[2 * i + 1];
    RINGFILL++;
  }
  SDL_UnlockAudioDevice(AUDIODEV);
}

int sdlaudio_queued_ms() {
  if (!AUDIODEV) return 0;
  SDL_LockAudioDevice(AUDIODEV);
  size_t fill = RINGFILL;
  SDL_UnlockAudioDevice(AUDIODEV);
  return (int)(fill * 1000 / (size_t)AUDIORATE);
}

void sdlaudio_close() {
  if (!AUDIODEV) return;
  SDL_CloseAudioDevice(AUDIODEV);
  AUDIODEV = 0;
  RING.clear();
  RINGFILL = RINGHEAD = 0;
}
