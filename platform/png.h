// PNG output for screenshots (the `shot` verb) and the tools.
#pragma once
#include <cstdint>

// 8-bit RGB, w x h, rows top to bottom. Returns false when the file cannot be written.
bool png_write_rgb(const char *file, const uint8_t *rgb, int w, int h);
