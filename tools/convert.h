// The converter's commands, one function each; false with a message in err.
#pragma once
#include <string>
#include <vector>

#include "tools/canvas.h"

bool gd2png(const std::string &gd, const std::string &pd, const std::string &png, std::string &err);
bool png2gd(const std::string &png, const std::string &pd, const std::string &gd, std::string &err);
bool pd2gpl(const std::string &pd, const std::string &gpl, std::string &err);
bool gpl2pd(const std::string &gpl, const std::string &pd, std::string &err);
bool pd2png(const std::string &pd, const std::string &png, std::string &err);
bool wav2dig(const std::string &wav, const std::string &dig, std::string &err);
bool dig2wav(const std::string &dig, const std::string &wav, std::string &err);
bool reslistprint(const std::string &base, std::string &err);
bool resextractfile(const std::string &base, const std::string &name, const std::string &out, std::string &err);

// GIMP palette text to and from a palette (8-bit colours, 6-bit DAC values).
std::string gpltext(const Palette &p, const std::string &name);
bool gplparse(const std::string &text, Palette &p, std::string &why);
