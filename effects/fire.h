// The fire: heat rising from a flickering line of roots at the bottom of the
// visible screen, drawn straight onto the display until a key or a click.
#pragma once
#include <cstdint>

// Settings (module-wide).
extern int16_t &XStart, &XEnd;  // left and right columns of the fire area
extern int16_t &MinY;         // top row the heat is read from; flames reach one higher
extern int16_t &Decay;        // heat below this dies; otherwise up to Decay-1 is lost per row
extern int16_t &MinFire;      // roots at or above this jitter, below it they warm up
extern int16_t &RootRand;     // jitter of a hot root: +-RootRand
extern uint8_t &FireIncrease; // a cool root warms by 0..FireIncrease-1 per frame
extern uint32_t &SEED;        // the fire's own generator; never reseeded

// One generator step, then SEED mod n (0..n-1, n >= 1).
uint16_t fastrand(uint16_t n);
// One generator step, then SEED mod (2n+1) - n (-n..n).
int16_t fastintrand(int16_t n);

// The steps of a run, apart so that they can be watched one at a time.
// root is the line of 320 roots indexed by screen column.
void fireroots(uint8_t *root);  // fresh roots for a run
void fireframe(uint8_t *root);  // one frame: edges, feed, rise, flare, roots, cold spots, smooth

// Discards waiting keys and burns until a key is waiting (left there) or a
// mouse button is newly pressed. Called by the game-over sequence.
void dofire();

// Settings and SEED back to their load values; called by program_reset.
void resetfire();
