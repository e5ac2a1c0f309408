// The FM emulator's sample step for a chip in OPL2 mode (fmopl2.cpp), used
// by fmchip.cpp: the emulator runs all 36 operator slots of an OPL3, but a
// chip whose second register bank was never written has 18 slots that stay
// as the reset left them (no key, no pitch, silent) and give nothing to the
// mix. This step runs the first 18 only, in the emulator's order and with
// its arithmetic, so the output and every state it moves are the same.
#pragma once
#include <cstdint>

extern "C" {
#include <adplug/nukedopl.h>
}

// Whether opl2_generate renders this chip exactly: the OPL2 register set (the
// OPL3 mode off, waveforms 0 to 3) and every second-bank slot as reset left it.
bool opl2_mode(const opl3_chip *p);

// One sample at the chip's rate into buf (left, right), then the register
// writes that fall due. Returns false once a write to the second bank was
// applied: the chip may have left OPL2 mode, and opl2_mode tells.
bool opl2_generate(opl3_chip *p, int16_t *buf);

// Parts of the step that the chip's rest (fmchip.cpp) shares, inline for
// both: one slot's feedback and phase, the sum of the first bank's channels
// for one side (the second bank's give nothing), and the noise, tremolo,
// vibrato and timer clocks at the end of a sample.
inline void opl2_slotstep(const opl3_chip *p, opl3_slot *s) {
  static const uint8_t MULT[16] = {1, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 20, 24, 24, 30, 30};
  const opl3_channel *ch = s->channel;
  s->fbmod = ch->fb ? (int16_t)((s->prout + s->out) >> (9 - ch->fb)) : 0;
  s->prout = s->out;
  uint16_t f = ch->f_num;
  if (s->reg_vib) {
    int8_t range = (int8_t)((f >> 7) & 7);
    uint8_t pos = p->vibpos;
    if (!(pos & 3)) range = 0;
    else if (pos & 1) range >>= 1;
    range >>= p->vibshift;
    if (pos & 4) range = (int8_t)-range;
    f = (uint16_t)(f + range);
  }
  uint32_t base = ((uint32_t)f << ch->block) >> 1;
  s->pg_phase += (base * MULT[s->reg_mult]) >> 1;
}

// The sum of channels [from, 9) into acc, one channel each (its outputs
// added with the emulator's 16-bit wrap), and the side's mix of all nine
// from acc. Channels 0 to 5 take their outputs from slots 0 to 11, which do
// not move between the left mix and the right one: the right one sums only
// channels 6 to 8 anew.
inline int32_t opl2_mix(const opl3_chip *p, bool right, int16_t *acc, int from) {
  for (int i = from; i < 9; i++) {
    const opl3_channel &ch = p->channel[i];
    acc[i] = (int16_t)(*ch.out[0] + *ch.out[1] + *ch.out[2] + *ch.out[3]);
  }
  int32_t m = 0;
  for (int i = 0; i < 9; i++) m += (int16_t)(acc[i] & (right ? p->channel[i].chb : p->channel[i].cha));
  return m;
}

inline void opl2_clocks(opl3_chip *p) {
  if (p->noise & 1) p->noise ^= 0x800302;
  p->noise >>= 1;
  if ((p->timer & 0x3f) == 0x3f) p->tremolopos = (uint8_t)((p->tremolopos + 1) % 210);
  p->tremolo = (uint8_t)((p->tremolopos < 105 ? p->tremolopos : 210 - p->tremolopos) >> p->tremoloshift);
  if ((p->timer & 0x3ff) == 0x3ff) p->vibpos = (p->vibpos + 1) & 7;
  p->timer++;
}
