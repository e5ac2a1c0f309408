// The .dig sound file: raw unsigned 8-bit mono samples at 11111 Hz, no header,
// lightly scrambled by position. One implementation for the game's loader
// (SBload unscrambles in place right after reading) and for quintool (which
// scrambles when it writes a .dig and unscrambles when it reads one).
//
// The rule: every position p with p % 3 != 1 holds its sample as it is; a
// position with p % 3 == 1 holds (sample + digdelta(p)) mod 256. The altered
// amount follows from the position alone, so any prefix of a scrambled file
// unscrambles to the same prefix of samples (a file cut to a slot's limit
// still loads right).
#pragma once
#include <cstdint>

constexpr uint32_t DIGRATE = 11111;   // samples per second
constexpr uint32_t DIGMAX = 64000;    // the longest sound a slot holds
constexpr uint32_t DIGSMALL = 16000;  // the limit of slots 3 to 9
constexpr uint8_t DIGSILENCE = 128;   // the sample value of silence

// Whether position p is one of the altered ones.
bool digaltered(uint32_t p);
// The amount added (mod 256) at an altered position p.
uint8_t digdelta(uint32_t p);
// In place over buf[0 .. len-1]. Called by quintool before writing a .dig.
void digscramble(uint8_t *buf, uint32_t len);
// In place over buf[0 .. len-1], the exact inverse of digscramble for every
// length. Called by SBload on the loaded bytes and by quintool after reading.
void digunscramble(uint8_t *buf, uint32_t len);
