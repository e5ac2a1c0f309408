// Readers of the readable asset sources: palettes written as ramps and
// sprites written as character grids with a palette legend.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "tools/canvas.h"

// Reads a whole text file; false (and err) when it cannot be read.
bool readtext(const std::string &path, std::string &out, std::string &err);
// Splits text into lines (without their line ends).
std::vector<std::string> splitlines(const std::string &text);
// Splits a line into white-space separated words, dropping a comment (a '#'
// at the start of the line or after a blank).
std::vector<std::string> words(const std::string &line);

// A palette source: one or more "palette NAME.pd" blocks of
//   set I R G B                      one entry (6-bit values)
//   ramp FIRST LAST R G B : R G B ... evenly spread stops, linear between
//   copy FIRST LAST TO               entries FIRST..LAST copied to TO..
// Entries not given are black.
bool parsepalettes(const std::string &path, std::map<std::string, Palette> &out, std::string &err);

// A sprite source: "legend" lines "CHAR INDEX [comment]" (a legend stays in
// force for the sprites after it, and later lines redefine characters), then
// "sprite NAME.gd" followed by the rows of the grid, all the same width.
// '.' is colour 0 unless the legend says otherwise.
bool parsesprites(const std::string &path, std::map<std::string, Canvas> &out, std::string &err);

// A bitmap font source: "glyph C" followed by rows of '#' and '.'; every glyph
// has the font's height ("height N" first). Glyph width is the row width.
struct Font {
  int height = 0;
  std::map<char, std::vector<std::string>> glyphs;
};
bool parsefont(const std::string &path, Font &out, std::string &err);
// Width in pixels of text in the font with `gap` blank columns between glyphs.
int textwidth(const Font &f, const std::string &text, int gap = 1);
// Draws text with its top-left at (x, y) in colour col (a mask: ink only).
void drawtext(Canvas &c, const Font &f, const std::string &text, int x, int y, uint8_t col, int gap = 1,
              int scale = 1);
