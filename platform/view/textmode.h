// The 80 x 25 colour text screen as a picture, for the live backends: the
// screen the program leaves in text mode (the credits) is shown as the
// player saw it on the monitor, 640 x 400, each cell 8 x 16, in the text
// mode's 16 colours. The font is our own (assets/textmode/font.txt). Nothing
// here names a host library.
#pragma once
#include <cstdint>

constexpr int TEXT_COLS = 80, TEXT_ROWS = 25, TEXT_CELLW = 8, TEXT_CELLH = 16;
constexpr int TEXT_W = TEXT_COLS * TEXT_CELLW, TEXT_H = TEXT_ROWS * TEXT_CELLH;

// The glyph of character c: 16 rows of 8 pixels, bit 7 the left one. A
// character outside 32..126 is a box. Called by text_draw and the tests.
const uint8_t *text_glyph(uint8_t c);
// The text mode's colour k (0..15) as 0xRRGGBB.
uint32_t text_colour(int k);
// Draws the screen: cells are 80 x 25 pairs (character, attribute) as they
// stand at B800h:0000 (attribute: foreground in bits 0-3, background in bits
// 4-6); cursor is the cell the cursor stands on (row * 80 + column), -1 for
// none, drawn as an underline in its cell's foreground. px gets TEXT_W x
// TEXT_H pixels, 0xRRGGBB, rows from the top. Called by the window and the
// page each time the text screen changed.
void text_draw(const uint8_t *cells, int cursor, uint32_t *px);
