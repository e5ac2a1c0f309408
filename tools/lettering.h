// Lettering for the pictures: words set in a font, scaled, filled with a
// vertical ramp and outlined, ready to be pasted onto a picture.
#pragma once
#include <string>

#include "tools/canvas.h"
#include "tools/textsrc.h"

struct Lettering {
  int sx = 1, sy = 1;     // scale of the font
  int height = 0;         // letter height in pixels instead of sy (rows repeated evenly)
  int gap = 1;            // blank font columns between letters
  int first = 0, last = 0;  // the ramp filling the letters, top to bottom
  int outline = 0;        // outline colour, 0 for none
  int thick = 1;          // outline thickness in pixels
  int shadow = 0;         // drop-shadow colour, 0 for none
  int shadowdx = 1, shadowdy = 1;
  int bevel = 0;          // a light colour on the top-left edge of each stroke, 0 for none
};

// The word as a picture of its own (colour 0 around it).
Canvas letter(const Font &f, const std::string &text, const Lettering &l);
// Pastes the word centred on x (or with its left edge at x when centred is false).
void paste(Canvas &c, const Canvas &word, int x, int y, bool centred = true);
// Text in the game's own 6 x 6 font (capitals), ink only.
void fonttext(Canvas &c, int x, int y, const std::string &text, uint8_t col);
