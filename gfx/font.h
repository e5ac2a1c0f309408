// The game's 6 x 6 bitmap font: the glyph table (font.cpp), shared by the
// text routines (text.cpp) and by quintool, which letters pictures and labels
// its contact sheet with the same glyphs.
#pragma once
#include <cstdint>

constexpr uint8_t FONTXS = 6, FONTYS = 6;
extern const uint8_t *const FONT;  // 65 * 36 bytes: glyphs of codes 32..96, 6 x 6 bytes, 1 = ink
