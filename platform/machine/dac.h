// The VGA's digital-to-analogue converter, as the eye sees it.
#pragma once
#include <cstdint>

// A six-bit DAC value as the eight bits a VGA's converter gives. The one
// conversion: used for the screen's shots (pc_screen_rgb), the window's and
// the page's pictures, and quintool's pictures and palettes.
inline uint8_t dac8(uint8_t v) { return (uint8_t)((v * 255 + 31) / 63); }
