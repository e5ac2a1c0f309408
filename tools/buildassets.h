// build-assets SRCDIR OUTDIR: makes every file of the data set from the
// readable sources (palettes, sprite grids, fonts, pictures drawn by code,
// sound, tune and speech descriptions), then checks the set is complete.
#pragma once
#include <string>

bool buildassets(const std::string &src, const std::string &out, std::string &err);
