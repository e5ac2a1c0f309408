// The OPL2 sample step (see fmopl2.h). An operator slot's sample: its
// feedback and phase move, its envelope takes a step on the chip's timer, and
// its output is the attenuation of the envelope added to the log-sine of its
// phase, turned back to a level. The rhythm section takes three slots' phases
// from the noise and from two other slots' phase bits.
#include "platform/sound/fmopl2.h"

#include <cmath>

extern "C" {
#include <adplug/nukedopl.h>
}

namespace {
// The chip's two tables, exact from their formulas: the attenuation of a
// quarter sine sampled mid-step (256 steps, in 1/256 of a factor of two) and
// the 10-bit mantissa of 2^x over one factor of two.
struct tables {
  uint16_t logsin[256], exp[256];
  tables() {
    const double pi = 3.14159265358979323846;
    for (int i = 0; i < 256; i++) {
      logsin[i] = (uint16_t)std::lround(-std::log2(std::sin((i + 0.5) * pi / 512)) * 256);
      exp[i] = (uint16_t)std::lround((std::exp2(i / 256.0) - 1) * 1024);
    }
  }
};
const tables TABLES;

const uint8_t KSLSHIFT[4] = {8, 1, 2, 0};  // key scaling of 0, 1.5, 3 and 6 dB an octave

// The envelope's step patterns over eight timer ticks: a rate's low two bits
// pick the pattern, its high four the set and how often the step comes.
const uint8_t STEPS[3][4][8] = {
    {{0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0, 0, 0}},
    {{0, 1, 0, 1, 0, 1, 0, 1}, {0, 1, 0, 1, 1, 1, 0, 1}, {0, 1, 1, 1, 0, 1, 1, 1}, {0, 1, 1, 1, 1, 1, 1, 1}},
    {{1, 1, 1, 1, 1, 1, 1, 1}, {2, 2, 1, 1, 1, 1, 1, 1}, {2, 2, 1, 1, 2, 2, 1, 1}, {2, 2, 2, 2, 2, 2, 1, 1}}};
const uint8_t STEPSET[16] = {0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2};
// A step every 2^n ticks for n > 0; every tick, doubled -n times, for n <= 0.
const int8_t STEPEVERY[16] = {0, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 0, -1, -2};

enum { EG_OFF, EG_ATTACK, EG_DECAY, EG_SUSTAIN, EG_RELEASE };

uint8_t rateof(const opl3_slot *s, uint8_t reg) {
  if (reg == 0) return 0;
  uint8_t ksv = s->channel->ksv;
  uint8_t r = (uint8_t)((reg << 2) + (s->reg_ksr ? ksv : ksv >> 2));
  return r > 0x3c ? 0x3c : r;
}

void newrate(opl3_slot *s) {
  switch (s->eg_gen) {
    case EG_OFF:
    case EG_ATTACK: s->eg_rate = rateof(s, s->reg_ar); break;
    case EG_DECAY: s->eg_rate = rateof(s, s->reg_dr); break;
    case EG_SUSTAIN:
    case EG_RELEASE: s->eg_rate = rateof(s, s->reg_rr); break;
  }
}

void release(opl3_slot *s) {
  if (s->eg_rout >= 0x1ff) {
    s->eg_gen = EG_OFF;
    s->eg_rout = 0x1ff;
    newrate(s);
    return;
  }
  s->eg_rout = (int16_t)(s->eg_rout + s->eg_inc);
}

// The envelope's step: the level it gives this sample, then its move.
inline void envelope(const opl3_chip *p, opl3_slot *s) {
  uint8_t hi = s->eg_rate >> 2, lo = s->eg_rate & 3;
  int8_t every = STEPEVERY[hi];
  uint8_t inc = 0;
  if (every > 0) {
    if ((p->timer & ((1 << every) - 1)) == 0) inc = STEPS[STEPSET[hi]][lo][(p->timer >> every) & 7];
  } else {
    inc = (uint8_t)(STEPS[STEPSET[hi]][lo][p->timer & 7] << -every);
  }
  s->eg_inc = inc;
  s->eg_out = (int16_t)(s->eg_rout + (s->reg_tl << 2) + (s->eg_ksl >> KSLSHIFT[s->reg_ksl]) + *s->trem);
  switch (s->eg_gen) {
    case EG_OFF: s->eg_rout = 0x1ff; break;
    case EG_ATTACK:
      if (s->eg_rout == 0) {
        s->eg_gen = EG_DECAY;
        newrate(s);
        break;
      }
      s->eg_rout = (int16_t)(s->eg_rout + (((~s->eg_rout) * s->eg_inc) >> 3));
      if (s->eg_rout < 0) s->eg_rout = 0;
      break;
    case EG_DECAY:
      if (s->eg_rout >= s->reg_sl << 4) {
        s->eg_gen = EG_SUSTAIN;
        newrate(s);
        break;
      }
      s->eg_rout = (int16_t)(s->eg_rout + s->eg_inc);
      break;
    case EG_SUSTAIN:
      if (!s->reg_type) release(s);
      break;
    case EG_RELEASE: release(s); break;
  }
}

// The envelope's step, but none for an envelope that is off: it would stay
// at full attenuation, and its step and level (eg_inc, eg_out) are read only
// in the step that makes them, where the level is read only as at least
// 0x180 (wave), which the last one made is too (0x1ff or more: an envelope
// goes off from 0x1ff, and the reset leaves 0x1ff). The full emulator makes
// both afresh before it reads them.
//
// The two fields are read one at a time: read as one word (as a compiler
// may merge the two tests) they would wait on the envelope's last stores to
// the fields between them, every slot and sample.
inline void moveenvelope(const opl3_chip *p, opl3_slot *s) {
  if (*(volatile const uint8_t *)&s->eg_gen != EG_OFF || *(volatile const int16_t *)&s->eg_rout != 0x1ff)
    envelope(p, s);
}

// An attenuation (log2, 1/256 steps) back to a level of up to 4084.
int16_t levelof(uint32_t att) {
  if (att > 0x1fff) att = 0x1fff;
  return (int16_t)(((TABLES.exp[(att & 0xff) ^ 0xff] | 0x400) << 1) >> (att >> 8));
}

// The OPL2's four waveforms at a phase (1024 to the period) and an envelope.
// From an envelope of 0x180 on (a slot released or nearly) every level is 0
// and only the sign of the sine remains.
inline int16_t wave(uint8_t wf, uint16_t phase, uint16_t env) {
  phase &= 0x3ff;
  if (env >= 0x180) return wf == 0 && (phase & 0x200) ? -1 : 0;
  const uint16_t *ls = TABLES.logsin;
  uint16_t half = phase & 0x100 ? ls[(phase & 0xff) ^ 0xff] : ls[phase & 0xff];
  uint32_t att;
  bool neg = false;
  switch (wf) {
    case 0: att = half, neg = phase & 0x200; break;                  // sine
    case 1: att = phase & 0x200 ? 0x1000 : half; break;              // half sine
    case 2: att = half; break;                                       // rectified sine
    default: att = phase & 0x100 ? 0x1000 : ls[phase & 0xff]; break;  // quarter pulses
  }
  int16_t v = levelof(att + ((uint32_t)env << 3));
  return neg ? (int16_t)~v : v;
}

inline void out(opl3_slot *s, uint16_t phase) { s->out = wave(s->reg_wf, phase, (uint16_t)s->eg_out); }
inline void gen(opl3_slot *s) { out(s, (uint16_t)((uint16_t)(s->pg_phase >> 9) + *s->mod)); }

// The hi-hat's and cymbal's shared phase bit, from slots 13 and 17.
uint16_t drumbit(const opl3_chip *p, uint16_t *phase13) {
  uint16_t a = (uint16_t)((p->slot[13].pg_phase >> 9) & 0x3ff), b = (uint16_t)((p->slot[17].pg_phase >> 9) & 0x3ff);
  *phase13 = a;
  return ((a & 0x08) | (((a >> 5) ^ a) & 0x04) | (((b >> 2) ^ b) & 0x08)) ? 1 : 0;
}

// Slots 12 to 14 (first) or 15 to 17: the rhythm section's where it is on.
void drums(opl3_chip *p, bool second) {
  opl3_slot *s = &p->slot[second ? 15 : 12];
  if (!(p->rhy & 0x20)) {
    for (int i = 0; i < 3; i++) gen(&s[i]);
    return;
  }
  gen(&s[0]);  // bass drum
  uint16_t phase13, bit = drumbit(p, &phase13), n = (uint16_t)(p->noise & 1);
  if (!second) {
    out(&s[1], (uint16_t)((bit << 9) | (0x34 << ((bit ^ n) << 1))));  // hi-hat
    out(&s[2], (uint16_t)(s[2].pg_phase >> 9));                     // tom
  } else {
    out(&s[1], (uint16_t)((0x100 << ((phase13 >> 8) & 1)) ^ (n << 8)));  // snare
    out(&s[2], (uint16_t)(0x100 | (bit << 9)));                          // cymbal
  }
}

int16_t clip(int32_t v) { return (int16_t)(v > 32767 ? 32767 : v < -32768 ? -32768 : v); }

// A second-bank slot as the reset left it: no pitch, no envelope, no output,
// its attenuation fixed, so the emulator's step leaves it as it is.
bool asreset(const opl3_chip *p, const opl3_slot &s) {
  return !s.out && !s.prout && !s.fbmod && !s.pg_phase && !s.channel->f_num && s.eg_gen == EG_OFF &&
         s.eg_rout == 0x1ff && !s.eg_rate && !s.eg_inc && s.trem == (const uint8_t *)&p->zeromod &&
         s.eg_out == 0x1ff + (s.reg_tl << 2) + (s.eg_ksl >> KSLSHIFT[s.reg_ksl]);
}
}  // namespace

bool opl2_mode(const opl3_chip *p) {
  if (p->newm) return false;
  for (int i = 0; i < 18; i++)
    if (p->slot[i].reg_wf > 3) return false;
  for (int i = 18; i < 36; i++)
    if (!asreset(p, p->slot[i])) return false;
  return true;
}

// The emulator's sample step in its order, the second bank left out: the left
// mix is taken before the last three slots move and the right one a sample late.
bool opl2_generate(opl3_chip *p, int16_t *buf) {
  buf[1] = clip(p->mixbuff[1]);
  for (int i = 0; i < 12; i++) {
    opl3_slot *s = &p->slot[i];
    opl2_slotstep(p, s), moveenvelope(p, s), gen(s);
  }
  for (int i = 12; i < 15; i++) opl2_slotstep(p, &p->slot[i]), moveenvelope(p, &p->slot[i]);
  drums(p, false);
  int16_t acc[9];
  p->mixbuff[0] = opl2_mix(p, false, acc, 0);
  for (int i = 15; i < 18; i++) opl2_slotstep(p, &p->slot[i]), moveenvelope(p, &p->slot[i]);
  drums(p, true);
  buf[0] = clip(p->mixbuff[0]);
  p->mixbuff[1] = opl2_mix(p, true, acc, 6);
  opl2_clocks(p);
  bool first = true;
  for (;;) {
    opl3_writebuf &w = p->writebuf[p->writebuf_cur];
    if (w.time > p->writebuf_samplecnt || !(w.reg & 0x200)) break;
    w.reg &= 0x1ff;
    if (w.reg & 0x100) first = false;
    OPL3_WriteReg(p, w.reg, w.data);
    p->writebuf_cur = (p->writebuf_cur + 1) % OPL_WRITEBUF_SIZE;
  }
  p->writebuf_samplecnt++;
  return first;
}
