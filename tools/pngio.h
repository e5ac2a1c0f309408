// PNG files for quintool: indexed pictures with a palette, true-colour
// pictures, and reading either kind back.
#pragma once
#include <string>
#include <vector>

#include "platform/machine/dac.h"
#include "tools/canvas.h"

// Writes c as an 8-bit indexed PNG whose PLTE holds the 256 palette colours
// widened from 6 to 8 bits.
bool writepngindexed(const std::string &path, const Canvas &c, const Palette &pal, std::string &err);
// Writes 8-bit RGB pixels (w * h * 3 bytes).
bool writepngrgb(const std::string &path, int w, int h, const std::vector<uint8_t> &rgb, std::string &err);
// Writes 8-bit RGBA pixels (w * h * 4 bytes), alpha 0 transparent.
bool writepngrgba(const std::string &path, int w, int h, const std::vector<uint8_t> &rgba, std::string &err);

struct PngPicture {
  int w = 0, h = 0;
  bool indexed = false;          // palette PNG of 8 bits or fewer: idx holds the indices
  std::vector<uint8_t> idx;      // w * h, when indexed
  std::vector<uint8_t> rgba;     // w * h * 4 (always filled)
};
bool readpng(const std::string &path, PngPicture &out, std::string &err);

// 8-bit colour to the nearest 6-bit DAC value: the inverse of dac8 on 0..63.
inline int dac6(int v8) { return (v8 * 63 + 127) / 255; }
