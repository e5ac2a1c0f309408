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

// An operator's output at full attenuation: only its waveform's sign at phase.
static void quietout(opl3_slot *s, uint16_t phase) {
  uint32_t wf = s->reg_wf;
  bool neg;
  if (((phase & 0x200) && (wf == 1 || wf == 4 || wf == 5)) || ((phase & 0x100) && wf == 3)) neg = false;
  else if (wf < 4) neg = wf == 0 && (phase & 0x200);
  else if (wf == 4) neg = phase & 0x100;
  else neg = phase & 0x200;
  s->out = neg ? -1 : 0;
}

static void quietgen(opl3_slot *s) { quietout(s, (uint16_t)((uint16_t)(s->pg_phase >> 9) + *s->mod)); }

// The rhythm section's shared phase bit, from the hi-hat's and the cymbal's phases.
static uint16_t drumbit(const opl3_chip *p, uint16_t *phase14) {
  uint16_t a = (uint16_t)((p->slot[13].pg_phase >> 9) & 0x3ff), b = (uint16_t)((p->slot[17].pg_phase >> 9) & 0x3ff);
  *phase14 = a;
  return ((a & 0x08) | (((a >> 5) ^ a) & 0x04) | (((b >> 2) ^ b) & 0x08)) ? 1 : 0;
}

// Operators 12 to 14 (first half) or 15 to 17 (second): the rhythm section's
// outputs where it is on, else plain operators.
static void quietdrums(opl3_chip *p, bool second) {
  opl3_slot *s = &p->slot[second ? 15 : 12];
  if (!(p->rhy & 0x20)) {
    for (int i = 0; i < 3; i++) quietgen(&s[i]);
    return;
  }
  quietgen(&s[0]);  // bass drum
  uint16_t phase14, bit = drumbit(p, &phase14), n = (uint16_t)(p->noise & 1);
  if (!second) {
    quietout(&s[1], (uint16_t)((bit << 9) | (0x34 << ((bit ^ n) << 1))));  // hi-hat
    quietout(&s[2], (uint16_t)(s[2].pg_phase >> 9));                     // tom
  } else {
    quietout(&s[1], (uint16_t)((0x100 << ((phase14 >> 8) & 1)) ^ (n << 8)));  // snare
    quietout(&s[2], (uint16_t)(0x100 | (bit << 9)));                          // cymbal
  }
}

// The emulator's sample step for a quiet chip, in its order: the left mix is
// taken before the last three carriers move and the right one a sample late.
static void quietgenerate(opl3_chip *p, int16_t *buf) {
  buf[1] = clip(p->mixbuff[1]);
  for (int i = 0; i < 12; i++) opl2_slotstep(p, &p->slot[i]), quietgen(&p->slot[i]);
  for (int i = 12; i < 15; i++) opl2_slotstep(p, &p->slot[i]);
  quietdrums(p, false);
  int16_t acc[9];
  p->mixbuff[0] = opl2_mix(p, false, acc, 0);
  for (int i = 15; i < 18; i++) opl2_slotstep(p, &p->slot[i]);
  quietdrums(p, true);
  buf[0] = clip(p->mixbuff[0]);
  p->mixbuff[1] = opl2_mix(p, true, acc, 6);
  opl2_clocks(p);
  p->writebuf_samplecnt++;
}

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

void fm_render(fmchip &c, int16_t *stereo, int frames) {
  if (!c.chip || frames <= 0) return;
  if (c.resting) {
    for (int i = 0; i < frames; i++) frameof(c.chip, stereo + 2 * i, quietgenerate);
    c.restframes += (uint64_t)frames;
    return;
  }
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
