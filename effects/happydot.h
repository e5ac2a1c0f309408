// The dot dissolve: a sprite's pixels fly in from random points of the screen.
#pragma once
#include <cstdint>

// One dot of a batch. Positions are pixels in fixed point with 7 fraction bits.
struct flydot {
  int16_t stepx, stepy;  // target minus start, added each of the 128 steps
  uint16_t xpos, ypos;   // pixel * 128
  uint8_t colour;        // the sprite pixel; 0 marks an empty record
  uint16_t offset;       // (ypos / 128) * 320 + xpos / 128
  uint8_t saved;         // the screen pixel the dot covers
};

constexpr int DOTSTEPS = 128;

// Brings sprite in at (x, y) on the display, n dots a batch (n >= 1), one FM
// strike on voice 0 and a pause of nominal 1 per step. Called at every game
// start and after every lost ship that resumes play.
void happydotspr(int16_t x, int16_t y, uint8_t *sprite, uint16_t n);
