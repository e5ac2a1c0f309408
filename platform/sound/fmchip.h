// The FM emulator behind the OPL2 (adplug's Nuked OPL3 core), with a rest:
// once every operator has released to silence, the chip is rendered by a
// short path of our own that moves its clocks and phases exactly as the full
// emulator would (the released chip's output is the sign bits of its phases,
// a level of one or two units at most), so the sound is the same sample for
// sample at a small part of the cost. The next register write wakes it.
// A chip awake in OPL2 mode runs only the OPL2's 18 operator slots of the
// emulator's 36 (fmopl2.h), again sample for sample as the full emulator.
#pragma once
#include <cstdint>

typedef struct _opl3_chip opl3_chip;

struct fmchip {
  opl3_chip *chip = nullptr;
  bool resting = false;     // rendered by the short path
  bool mayrest = true;      // tests: false renders every frame in full
  bool mayopl2 = true;      // tests: false runs all 36 slots in OPL2 mode too
  uint64_t restframes = 0;  // frames the short path rendered
  uint64_t opl2frames = 0;  // frames the OPL2 path rendered (see fmopl2.h)
};

// Power-on state, rendering at the chip's own rate (OPL_RATE). Called by the
// OPL2 device at install, and by tests.
void fm_open(fmchip &c);
void fm_close(fmchip &c);
// A register write, timed as the emulator times them; wakes a resting chip.
void fm_write(fmchip &c, uint8_t reg, uint8_t value);
// frames of interleaved stereo at the chip's rate. Called by the mixer.
void fm_render(fmchip &c, int16_t *stereo, int frames);
