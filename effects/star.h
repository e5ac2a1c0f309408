// The starfield: 100 single-pixel stars falling down the work page at five
// speeds, passing behind whatever the collision page marks.
#pragma once
#include <cstdint>

struct starrec {
  uint16_t position;  // row * 320 + column, 0..63999
  uint16_t step;      // 320, 640, 960, 1280 or 1600 (1 to 5 rows a move)
  uint8_t colour;     // 24..31
};

constexpr int STARS = 100;
extern starrec star[STARS];

// Every star a random position (rows 0..198), speed and colour, in index order.
void initstars();
// Moves star i, blanks its old pixel and draws it unless the collision page
// holds something there. Called by the ship zoom for every star each frame.
void dostar(int i);
// The table back to its load value (all 0), for tests.
void resetstars();
