// GD pictures and PD palettes as files, through the shared format code of
// gfx/gdformat.h, with the checks a converter owes its user: a file that is
// not what it claims is refused with a message naming it.
#pragma once
#include <string>

#include "tools/canvas.h"

bool readgdfile(const std::string &path, Canvas &c, std::string &err);
// Refuses odd or oversized pictures (the format stores half sizes).
bool writegdfile(const std::string &path, const Canvas &c, std::string &err);
bool readpdfile(const std::string &path, Palette &p, std::string &err);
bool writepdfile(const std::string &path, const Palette &p, std::string &err);
