// The one PNG writer: the screenshots of the `shot` verb, the window's shots
// and quintool's pictures all go through it.
#pragma once
#include <cstdint>
#include <string>

// Writes a w x h picture, 8 bits a sample, rows top to bottom: channels 3
// (RGB), 4 (RGBA, alpha 0 transparent) or 1 (indices into plte, 256 colours of
// 8-bit RGB). Returns false with the reason in err when the file cannot be
// written. Called by png_write_rgb and by quintool.
bool png_write(const char *file, int w, int h, int channels, const uint8_t *px, const uint8_t *plte,
               std::string &err);
// An RGB picture, the reason dropped. Called by the shot verb (through
// png_write_screen) and by the SDL window's shots.
bool png_write_rgb(const char *file, const uint8_t *rgb, int w, int h);
