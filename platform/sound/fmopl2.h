// The FM emulator's sample step for a chip in OPL2 mode (fmopl2.cpp), used
// by fmchip.cpp: the emulator runs all 36 operator slots of an OPL3, but a
// chip whose second register bank was never written has 18 slots that stay
// as the reset left them (no key, no pitch, silent) and give nothing to the
// mix. This step runs the first 18 only, in the emulator's order and with
// its arithmetic, so the output and every state it moves are the same.
#pragma once
#include <cstdint>

typedef struct _opl3_chip opl3_chip;
typedef struct _opl3_slot opl3_slot;

// Whether opl2_generate renders this chip exactly: the OPL2 register set (the
// OPL3 mode off, waveforms 0 to 3) and every second-bank slot as reset left it.
bool opl2_mode(const opl3_chip *p);

// One sample at the chip's rate into buf (left, right), then the register
// writes that fall due. Returns false once a write to the second bank was
// applied: the chip may have left OPL2 mode, and opl2_mode tells.
bool opl2_generate(opl3_chip *p, int16_t *buf);

// Parts of the step that the chip's rest (fmchip.cpp) shares: one slot's
// feedback and phase, the sum of the first bank's channels for one side (the
// second bank's give nothing), and the noise, tremolo, vibrato and timer
// clocks at the end of a sample.
void opl2_slotstep(opl3_chip *p, opl3_slot *s);
int32_t opl2_mix(const opl3_chip *p, bool right);
void opl2_clocks(opl3_chip *p);
