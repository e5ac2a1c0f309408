// The mixer: as the machine's clock moves, the DSP plays its samples, the FM
// chip renders, both are resampled to the output rate and summed, and the
// result goes to the backend's audio sink and to --audio-out.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/machine/machine.h"
#include "platform/machine/outfile.h"
#include "platform/pc.h"
#include "platform/sound/sound.h"
#include "platform/sound/sounddev.h"
#include "platform/sound/srcstream.h"

static srcstream DSPSTREAM, OPLSTREAM;
static bool MIXON;           // anything to render (not --nosound)
static bool MIXWAV;          // --audio-out is open
static bool MIXEXIT;         // the program has exited

static bool DSPPRIMED, OPLPRIMED;
static std::vector<uint8_t> DSPBUF;
// The card gave one level all through the last batch, the one before it: a
// transfer of silence, or none (the DC blocker takes any held level away).
static bool DSPSTILL = true;
static uint8_t DSPLAST = 128;
static const int PRIMEFRAMES = 64;
// The final mix goes through one DC blocker, as a card's AC-coupled output
// would: a level the card holds (the converter keeps the last byte of a
// sound) and the offset of the chip's half-wave voices die away instead of
// standing, so no thump when a note or a burst of fire starts and stops.
struct dcblock {
  float in, out;
};
static dcblock DCL, DCR;
// 20 Hz, below hearing: a slower blocker (the card's own 5 Hz) leaves each
// burst of fire a 30 ms tail of offset, heard as a thump.
static const float HPKEEP = 0.99715f;  // exp(-2 pi 20 / 44100)

static float dcpass(dcblock &f, float x) {
  f.out = x - f.in + HPKEEP * f.out;
  f.in = x;
  if (f.out > -1e-20f && f.out < 1e-20f) f.out = 0;  // no denormals in long silences
  return f.out;
}

// Silence into the converter until its output holds PRIMEFRAMES frames, so
// that its uneven output never leaves the mix short in the middle of a sound.
static void streamprime(srcstream &s, bool *primed, double ratio) {
  static const float zeros[64 * 2] = {};
  while (!*primed) {
    stream_push(s, zeros, 16, ratio);
    if (s.out.size() >= (size_t)PRIMEFRAMES * s.channels) *primed = true;
  }
}

// Gentle limit: straight up to the knee, then bending towards full scale.
int16_t mix_limit(float x) {
  const float knee = 24000.0f, room = 32767.0f - knee;
  float a = x < 0 ? -x : x;
  if (a > knee) a = knee + room * (a - knee) / ((a - knee) + room);
  float y = x < 0 ? -a : a;
  return (int16_t)(y < 0 ? y - 0.5f : y + 0.5f);
}

static int64_t frameat(int64_t t, int64_t rate) { return t / PC_PITHZ * rate + t % PC_PITHZ * rate / PC_PITHZ; }

static void mixsink(const int16_t *stereo, int frames);

static std::vector<float> FEED;
static std::vector<int16_t> OPLRAW, MIXOUT;

static void feeddsp() {
  double ratio = SOUND_RATE / dsp_rate();
  FEED.resize(DSPBUF.size());
  for (size_t i = 0; i < DSPBUF.size(); i++) FEED[i] = (DSPBUF[i] - 128) / 128.0f;
  const int64_t us = llround(1000000.0 / dsp_rate());  // the sample period, whole microseconds
  streamprime(DSPSTREAM, &DSPPRIMED, ratio);
  stream_feed(DSPSTREAM, FEED.data(), (long)FEED.size(), ratio, 1000000, SOUND_RATE * us);
}

static void feedopl(int64_t from, int64_t to) {
  const double ratio = (double)SOUND_RATE / OPL_RATE;
  int64_t n = frameat(to, OPL_RATE) - frameat(from, OPL_RATE);
  OPLRAW.assign((size_t)n * 2, 0);
  opl_render(OPLRAW.data(), (int)n);
  FEED.resize(OPLRAW.size());
  for (size_t i = 0; i < OPLRAW.size(); i++) FEED[i] = OPLRAW[i] / 32768.0f;
  streamprime(OPLSTREAM, &OPLPRIMED, ratio);
  stream_feed(OPLSTREAM, FEED.data(), (long)n, ratio, OPL_RATE, SOUND_RATE);
}

// The output frames of [from, to): the card and the chip summed, through
// the DC blocker, set to the volume, limited.
static void mixout(int64_t from, int64_t to) {
  int64_t n = frameat(to, SOUND_RATE) - frameat(from, SOUND_RATE);
  MIXOUT.resize((size_t)n * 2);
  // the volume setting (1 exactly at 100), which the window's options screen sets from its own thread
  const float gain = __atomic_load_n(&PCOPT.volume, __ATOMIC_RELAXED) / 100.0f;
  for (int64_t i = 0; i < n; i++) {
    float d = stream_take(DSPSTREAM) * 0.75f;  // the DSP at three quarters of full scale
    float l = stream_take(OPLSTREAM), r = stream_take(OPLSTREAM);
    MIXOUT[i * 2] = mix_limit(dcpass(DCL, d + l) * 32767.0f * gain);
    MIXOUT[i * 2 + 1] = mix_limit(dcpass(DCR, d + r) * 32767.0f * gain);
  }
  mixsink(MIXOUT.data(), (int)n);
}

static bool sinkwanted() {
  if (PCOPT.nosound) return false;
  const pc_backend *b = pc_get_backend();
  return MIXWAV || (b && b->audio);
}

static void mixsink(const int16_t *stereo, int frames) {
  if (frames <= 0) return;
  const pc_backend *b = pc_get_backend();
  if (b && b->audio && !MIXEXIT) b->audio(stereo, frames, SOUND_RATE);
  if (MIXWAV) wavout_write(stereo, frames);
}

// The card plays on every move of the clock, so its count is exact at every
// port read; the rest is done a millisecond or more at a time (a live clock
// moves by microseconds at each port access).
static const int64_t MIXBATCH = PC_PITHZ / 1000;
static int64_t MIXFROM, MIXTO;  // time the card has played and not yet mixed

// A live sink may take a resting sound as silence (sound_restquiet): once
// the card has held one level and the chip has rested for RESTQUIET frames
// of output (the converters' tails are out) and the DC blocker has taken
// the held level down to under half a unit, the batch is exact silence, and
// neither the converters nor the chip run until the card or the chip moves
// again. What the chip gives at rest is a few units of noise (its phases'
// sign bits), 70 dB under full scale; its phases, which nobody hears, stand
// still meanwhile. The converters keep their history (one level, and the
// chip's units), so the sound that ends the rest starts from where it was.
static bool QUIETREST;
static int64_t RESTFRAMES;  // output frames the sound has rested for
static const int64_t RESTQUIET = SOUND_RATE / 50;

static bool settled(const dcblock &f) { return f.out > -0.5f / 32767 && f.out < 0.5f / 32767; }

static bool quietbatch(int64_t from, int64_t to) {
  if (!QUIETREST || MIXWAV || !DSPSTILL || !opl_resting()) {
    RESTFRAMES = 0;
    return false;
  }
  bool quiet = RESTFRAMES >= RESTQUIET && settled(DCL) && settled(DCR);
  RESTFRAMES += frameat(to, SOUND_RATE) - frameat(from, SOUND_RATE);
  return quiet;
}

static void mixsilence(int64_t from, int64_t to) {
  int64_t n = frameat(to, SOUND_RATE) - frameat(from, SOUND_RATE);
  MIXOUT.assign((size_t)n * 2, 0);
  mixsink(MIXOUT.data(), (int)n);
}

static void mixbatch() {
  MIXON = sinkwanted();
  if (MIXON) {  // (without a sink nothing is heard: sound_resting says so first)
    bool still = true;
    for (uint8_t v : DSPBUF) still = still && v == DSPLAST;
    DSPSTILL = still;
    if (!DSPBUF.empty()) DSPLAST = DSPBUF.back();
  }
  if (MIXON && MIXTO > MIXFROM) {
    if (quietbatch(MIXFROM, MIXTO)) {
      mixsilence(MIXFROM, MIXTO);
    } else {
      feeddsp();
      feedopl(MIXFROM, MIXTO);
      mixout(MIXFROM, MIXTO);
    }
  }
  DSPBUF.clear();
  MIXFROM = MIXTO;
}

void sound_restquiet(bool on) { QUIETREST = on; }

static void mixclock(int64_t from, int64_t to) {
  if (to <= from) return;
  if (from != MIXTO) {  // the clock was set anew (a backend attached)
    DSPBUF.clear();
    MIXFROM = from;
  }
  dsp_advance(from, to, DSPBUF);
  MIXTO = to;
  if (to - MIXFROM >= MIXBATCH) mixbatch();
}

static int64_t mixnext(int64_t) { return INT64_MAX; }

bool pc_audio_ok() {
  if (PCOPT.nosound || !pc_live()) return true;
  const pc_backend *b = pc_get_backend();
  return b && b->audio;
}

// A transfer is still running (the exit lets it play out).
bool sound_busy() { return dsp_busy(); }

bool sound_resting() { return !sinkwanted() || (DSPSTILL && opl_resting()); }

static void closeatexit() {
  MIXEXIT = true;  // the backend is gone; only the file takes the rest
  mixbatch();
  wavout_close();
}

void sound_devices_close() {
  mixbatch();
  wavout_close();
  MIXWAV = false;
}

// The card's settings as its jumpers would have them: what BLASTER says.
static void blaster(uint16_t *base, int *dma) {
  *base = 0x220;
  *dma = 1;
  const char *env = getenv_dos("BLASTER");
  int v;
  if (!env) return;
  if (envfield(env, 'A', true, &v)) *base = (uint16_t)v;
  if (envfield(env, 'D', false, &v) && v >= 0 && v <= 3) *dma = v;
}

void sound_devices_install() {
  static bool hooked;
  if (!hooked) {
    hooked = true;
    atexit(closeatexit);       // however the process ends
    pc_out_atend(closeatexit);  // and before pc_exit settles the exit code by the file
  }
  static bool told;
  if (PCOPT.nosound && !PCOPT.audio_out.empty() && !told) {
    told = true;
    fprintf(stderr, "quintrel: --audio-out %s has no effect with --nosound: no sound is made\n",
            PCOPT.audio_out.c_str());
  }
  sound_devices_close();  // the last session's file, whole
  uint16_t base;
  int dma;
  blaster(&base, &dma);
  dma_install();
  opl_install(!PCOPT.nosound);
  dsp_install(base, dma);
  stream_open(DSPSTREAM, 1);
  stream_open(OPLSTREAM, 2);
  DSPPRIMED = OPLPRIMED = false;
  DSPBUF.clear();
  DSPSTILL = true;
  DSPLAST = 128;
  MIXFROM = MIXTO = 0;
  RESTFRAMES = 0;
  DCL = DCR = dcblock{};
  if (!PCOPT.nosound && !PCOPT.audio_out.empty())
    MIXWAV = wavout_open(PCOPT.audio_out.c_str(), SOUND_RATE);  // a file refused says so
  pc_add_clockuser({mixclock, mixnext, sound_busy});
}
