// The runtime's random generator (the C library's srand/rand), shared by the
// game, the background music and the effects. The fire has one of its own.
#pragma once
#include <cstdint>

// The generator's state; 1 at load, as the runtime leaves it.
extern uint32_t RNDSTATE;
// Seeds the generator. Called once by the boot sequence with the time of day.
void srnd(uint32_t seed);
// The state back to its load value; called by program_reset.
void resetrnd();
// The next value 0..32767: state * 22695477 + 1, bits 16-30. Called wherever a
// random number is drawn; the order of the calls is part of the game.
int16_t rand15();
// 0 .. n-1 as r * n / 32768 from a fresh rand15(). Called by the play-field actors.
int16_t rnd(int16_t n);
