// The GD picture and PD palette formats, as bytes in memory. The one
// description of both formats: the game's loaders decode headers and short
// files with it, and the converter tool reads and writes files with it.
//
// GD file: type byte 0, half-width, half-height (one unsigned byte each), then
// width x height palette indices row by row from the top. Bytes after the
// pixels are ignored; pixels a short file does not supply are 0.
// PD file: 256 x (red, green, blue), 6-bit values, 768 bytes; bytes after the
// 768th are ignored; entries a short file does not supply are 0.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

constexpr size_t GDHEAD = 3;       // type, half-width, half-height
constexpr uint8_t GDTYPE = 0;      // the only type there is
constexpr uint16_t GDMAXSIDE = 510;
constexpr size_t PALBYTES = 768;

struct gdinfo {
  uint8_t halfw = 0, halfh = 0;
  uint16_t width = 0, height = 0;  // 2 * halfw, 2 * halfh
  uint32_t pixels = 0;             // width * height
};

// Decodes a header from the first len bytes of buf. False when there is no
// type byte or it is not 0 (the file is not a GD file). Half sizes the bytes
// do not reach are 0.
bool gdhead(const uint8_t *buf, size_t len, gdinfo &h);

// A whole GD file: header and pixels (width * height of them, missing ones 0).
struct gdpicture {
  gdinfo info;
  std::vector<uint8_t> pixels;
};
bool gdparse(const uint8_t *buf, size_t len, gdpicture &pic);

// The file for a width x height picture. An odd size is rounded up to the
// next even one (the extra column or row is 0), as the game's own writer does.
// Empty when a side is above 510 or below 0 (not storable).
std::vector<uint8_t> gdserialize(int width, int height, const uint8_t *pixels);

// The in-memory image the game's blitters take (the file without its type
// byte): half-width, half-height, pixels.
std::vector<uint8_t> gdimagebytes(const gdpicture &pic);

// Palette file bytes into pal (768 bytes); entries past the end of buf are 0.
// Returns how many of the 768 bytes came from buf.
size_t palparse(const uint8_t *buf, size_t len, uint8_t pal[PALBYTES]);
std::vector<uint8_t> palserialize(const uint8_t pal[PALBYTES]);
// True when every component is a 6-bit value (0..63), as the DAC takes them.
bool palvalid(const uint8_t pal[PALBYTES]);
