// The FM emulator with its rest (see fmchip.h). The short path follows the
// emulator's own sample step for a chip whose every operator is off: each
// operator's envelope then sits at full attenuation, so its output is only
// the sign of its waveform at its phase; phases, feedback, the vibrato,
// tremolo and noise generators and the timer move on as they would.
#include "platform/sound/fmchip.h"

extern "C" {
#include <adplug/nukedopl.h>
}

#include "platform/sound/fmopl2.h"
#include "platform/sound/sounddev.h"

static const int FRAC = 10;  // the emulator's fixed point between its rate and ours

void fm_open(fmchip &c) {
  if (!c.chip) c.chip = new opl3_chip();
  OPL3_Reset(c.chip, OPL_RATE);
  c.resting = false;
  c.restframes = 0;
  c.opl2frames = 0;
}

void fm_close(fmchip &c) {
  delete c.chip;
  c.chip = nullptr;
}

void fm_write(fmchip &c, uint8_t reg, uint8_t value) {
  if (!c.chip) return;
  OPL3_WriteRegBuffered(c.chip, reg, value);
  c.resting = false;
}

// Whether the short path renders this chip exactly: the OPL2 register set
// (the second bank untouched), every operator's envelope off at full
// attenuation (a held drum key whose envelope has run out counts), no write
// waiting.
static bool quiet(const opl3_chip *p) {
  if (p->newm || (p->writebuf[p->writebuf_cur].reg & 0x200)) return false;
  for (int i = 0; i < 36; i++) {
    const opl3_slot &s = p->slot[i];
    if (s.eg_gen != 0 || s.eg_rout != 0x1ff) return false;
    if (i >= 18 && (s.pg_phase || s.out || s.prout || s.fbmod || s.channel->f_num)) return false;
  }
  return true;
}

static int16_t clip(int32_t v) { return (int16_t)(v > 32767 ? 32767 : v < -32768 ? -32768 : v); }

// The emulator's step from its rate to ours, around a sample step of ours.
template <class G>
static void frameof(opl3_chip *p, int16_t *buf, G generate) {
  while (p->samplecnt >= p->rateratio) {
    p->oldsamples[0] = p->samples[0];
    p->oldsamples[1] = p->samples[1];
    generate(p, p->samples);
    p->samplecnt -= p->rateratio;
  }
  // (at the chip's own rate the count is always back to 0 here: the last sample, no division)
  if (p->samplecnt == 0) {
    buf[0] = p->oldsamples[0], buf[1] = p->oldsamples[1];
  } else {
    for (int k = 0; k < 2; k++)
      buf[k] = (int16_t)((p->oldsamples[k] * (p->rateratio - p->samplecnt) + p->samples[k] * p->samplecnt) /
                         p->rateratio);
  }
  p->samplecnt += 1 << FRAC;
}

// The emulator's sample step for a quiet chip, on a compact copy of the
// first bank's slots held for a run of samples (phases, outputs, feedback,
// each slot's phase step at every vibrato position, where its modulation and
// each channel's outputs come from), put back at the end. Each operator's
// envelope sits at full attenuation, so its output is only the sign of its
// waveform at its phase; the left mix is taken before the last three slots
// move and the right one a sample late, as the emulator does. A chip whose
// modulation or outputs come from anywhere else (no OPL2 layout) does not rest.
namespace {
struct restrun {
  // V: the slots' outputs (0-17), their feedback (18-35) and a zero (36)
  int16_t v[37];
  int16_t prout[18];
  uint32_t phase[18];
  uint32_t inc[8][18];  // the phase step at each vibrato position
  uint8_t fbshift[18];  // 9 - feedback, or 0 for none
  uint16_t negmask[18], negbits[18];  // the waveform is below zero where phase & mask == bits
  uint8_t mod[18];      // index in v of the slot's modulation
  uint8_t chout[9][4];  // index in v of each of a channel's four outputs
  uint16_t cha[9], chb[9];
};

const int VFB = 18, VZERO = 36;

int vindex(const opl3_chip *p, const int16_t *ptr) {
  if (ptr == &p->zeromod) return VZERO;
  for (int i = 0; i < 18; i++) {
    if (ptr == &p->slot[i].out) return i;
    if (ptr == &p->slot[i].fbmod) return VFB + i;
  }
  return -1;
}

uint32_t phasestep(const opl3_chip *p, const opl3_slot *s, uint8_t vibpos) {
  static const uint8_t MULT[16] = {1, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 20, 24, 24, 30, 30};
  const opl3_channel *ch = s->channel;
  uint16_t f = ch->f_num;
  if (s->reg_vib) {
    int8_t range = (int8_t)((f >> 7) & 7);
    if (!(vibpos & 3)) range = 0;
    else if (vibpos & 1) range >>= 1;
    range >>= p->vibshift;
    if (vibpos & 4) range = (int8_t)-range;
    f = (uint16_t)(f + range);
  }
  uint32_t base = ((uint32_t)f << ch->block) >> 1;
  return (base * MULT[s->reg_mult]) >> 1;
}

// Where a waveform at full attenuation gives -1 rather than 0, as a mask and bits: the sine and the last two waveforms
// below zero in the period's second half, waveform 4 in the second quarter,
// the rest never.
void signrule(uint8_t wf, uint16_t *mask, uint16_t *bits) {
  if (wf == 0 || wf == 6 || wf == 7) *mask = 0x200, *bits = 0x200;
  else if (wf == 4) *mask = 0x300, *bits = 0x100;
  else *mask = 0, *bits = 1;
}

bool restopen(const opl3_chip *p, restrun &r) {
  for (int i = 0; i < 18; i++) {
    const opl3_slot &s = p->slot[i];
    int m = vindex(p, s.mod);
    if (m < 0) return false;
    r.mod[i] = (uint8_t)m;
    r.v[i] = s.out, r.v[VFB + i] = s.fbmod;
    r.prout[i] = s.prout;
    r.phase[i] = s.pg_phase;
    r.fbshift[i] = s.channel->fb ? (uint8_t)(9 - s.channel->fb) : 0;
    signrule(s.reg_wf, &r.negmask[i], &r.negbits[i]);
    for (uint8_t pos = 0; pos < 8; pos++) r.inc[pos][i] = phasestep(p, &s, pos);
  }
  r.v[VZERO] = 0;
  for (int c = 0; c < 9; c++) {
    const opl3_channel &ch = p->channel[c];
    for (int k = 0; k < 4; k++) {
      int m = vindex(p, ch.out[k]);
      if (m < 0) return false;
      r.chout[c][k] = (uint8_t)m;
    }
    r.cha[c] = ch.cha, r.chb[c] = ch.chb;
  }
  return true;
}

void restclose(opl3_chip *p, const restrun &r) {
  for (int i = 0; i < 18; i++) {
    opl3_slot &s = p->slot[i];
    s.out = r.v[i], s.fbmod = r.v[VFB + i], s.prout = r.prout[i], s.pg_phase = r.phase[i];
  }
}

// An operator's output at full attenuation: only its waveform's sign at phase.
inline int16_t signat(const restrun &r, int i, uint16_t phase) {
  return (int16_t)-(int16_t)((phase & r.negmask[i]) == r.negbits[i]);
}

inline void runstep(restrun &r, int i, const uint32_t *inc) {
  int16_t o = r.v[i];
  r.v[VFB + i] = r.fbshift[i] ? (int16_t)((r.prout[i] + o) >> r.fbshift[i]) : 0;
  r.prout[i] = o;
  r.phase[i] += inc[i];
}

inline void rungen(restrun &r, int i) {
  r.v[i] = signat(r, i, (uint16_t)((uint16_t)(r.phase[i] >> 9) + r.v[r.mod[i]]));
}

void rundrums(const opl3_chip *p, restrun &r, bool second) {
  int s = second ? 15 : 12;
  if (!(p->rhy & 0x20)) {
    for (int i = 0; i < 3; i++) rungen(r, s + i);
    return;
  }
  rungen(r, s);  // bass drum
  uint16_t a = (uint16_t)((r.phase[13] >> 9) & 0x3ff), b = (uint16_t)((r.phase[17] >> 9) & 0x3ff);
  uint16_t bit = ((a & 0x08) | (((a >> 5) ^ a) & 0x04) | (((b >> 2) ^ b) & 0x08)) ? 1 : 0;
  uint16_t n = (uint16_t)(p->noise & 1);
  if (!second) {
    r.v[13] = signat(r, 13, (uint16_t)((bit << 9) | (0x34 << ((bit ^ n) << 1))));  // hi-hat
    r.v[14] = signat(r, 14, (uint16_t)(r.phase[14] >> 9));                         // tom
  } else {
    r.v[16] = signat(r, 16, (uint16_t)((0x100 << ((a >> 8) & 1)) ^ (n << 8)));  // snare
    r.v[17] = signat(r, 17, (uint16_t)(0x100 | (bit << 9)));                    // cymbal
  }
}

inline int32_t runmix(const restrun &r, const uint16_t *mask, int16_t *acc, int from) {
  for (int c = from; c < 9; c++) {
    const uint8_t *o = r.chout[c];
    acc[c] = (int16_t)(r.v[o[0]] + r.v[o[1]] + r.v[o[2]] + r.v[o[3]]);
  }
  int32_t m = 0;
  for (int c = 0; c < 9; c++) m += (int16_t)(acc[c] & mask[c]);
  return m;
}

void rungenerate(opl3_chip *p, restrun &r, int16_t *buf) {
  const uint32_t *inc = r.inc[p->vibpos & 7];
  buf[1] = clip(p->mixbuff[1]);
  for (int i = 0; i < 12; i++) runstep(r, i, inc), rungen(r, i);
  for (int i = 12; i < 15; i++) runstep(r, i, inc);
  rundrums(p, r, false);
  int16_t acc[9];
  p->mixbuff[0] = runmix(r, r.cha, acc, 0);
  for (int i = 15; i < 18; i++) runstep(r, i, inc);
  rundrums(p, r, true);
  buf[0] = clip(p->mixbuff[0]);
  p->mixbuff[1] = runmix(r, r.chb, acc, 6);
  opl2_clocks(p);
  p->writebuf_samplecnt++;
}
}  // namespace

void fm_render(fmchip &c, int16_t *stereo, int frames) {
  if (!c.chip || frames <= 0) return;
  restrun r;
  if (c.resting && restopen(c.chip, r)) {
    auto step = [&r](opl3_chip *p, int16_t *buf) { rungenerate(p, r, buf); };
    for (int i = 0; i < frames; i++) frameof(c.chip, stereo + 2 * i, step);
    restclose(c.chip, r);
    c.restframes += (uint64_t)frames;
    return;
  }
  c.resting = false;
  int done = 0;
  if (c.mayopl2 && opl2_mode(c.chip)) {
    // The OPL2 step until a write to the second bank is applied; the full
    // emulator from the next sample on.
    bool opl2 = true;
    auto step = [&opl2](opl3_chip *p, int16_t *buf) {
      if (opl2) opl2 = opl2_generate(p, buf);
      else OPL3_Generate(p, buf);
    };
    for (; done < frames && opl2; done++) frameof(c.chip, stereo + 2 * done, step);
    c.opl2frames += (uint64_t)done;
  }
  if (done < frames) OPL3_GenerateStream(c.chip, stereo + 2 * done, (uint32_t)(frames - done));
  c.resting = c.mayrest && quiet(c.chip);
}
