// The play-field actors' own helpers: what the field modules share beyond
// game/quin.h, and the reset that tests start from.
#pragma once
#include <cstdint>

#include "game/sprite.h"  // the sprite ids

// Actor table entries.
constexpr int SEGMENTS = 20;            // snake segments 0..19
constexpr uint8_t SPIDER1 = 20, SPIDER2 = 21, BEE = 30;

// Puts the frame tables back to their load values (all zero).
void resetsprites();

// The status-bar numbers, printed in the colours the caller has set.
void printscore();
void printships();
void printnukes();
void printlevel();
