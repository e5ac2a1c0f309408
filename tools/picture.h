// The pictures drawn by code (assets/pictures/*.cpp): each registers a
// drawing function with the name of the file it makes and its palette.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "tools/canvas.h"
#include "tools/textsrc.h"

// Everything the readable sources gave: palettes, fonts and sprite grids.
struct Assets {
  std::map<std::string, Palette> pal;
  std::map<std::string, Font> fonts;
  std::map<std::string, Canvas> grids;
  const Palette &palette(const std::string &name) const;
  const Font &font(const std::string &name) const;
  const Canvas &grid(const std::string &name) const;
};

typedef Canvas (*drawfn)(const Assets &);
struct PicDef {
  std::string name;  // the GD file it makes
  drawfn draw;
};
std::vector<PicDef> &picdefs();

#define PICTURE(file, fn) \
  static Canvas fn(const Assets &); \
  [[maybe_unused]] static const int reg_##fn = (picdefs().push_back({file, fn}), 0); \
  static Canvas fn(const Assets &A)
