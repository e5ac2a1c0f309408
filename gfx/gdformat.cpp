// The GD and PD formats in memory: decoding, encoding, the short-file rule.
#include "gfx/gdformat.h"

#include <algorithm>
#include <cstring>

// Converts GD pictures and palettes between file bytes and memory, keeping no state. gdparse
// relies on gdhead for the sizes, then fills in the pixels; gdserialize goes the other way. Short
// input is padded with zeros instead of being rejected.
bool gdhead(const uint8_t *buf, size_t len, gdinfo &h) {
  h = gdinfo();
  if (len < 1 || buf[0] != GDTYPE) return false;
  h.halfw = len > 1 ? buf[1] : 0;
  h.halfh = len > 2 ? buf[2] : 0;
  h.width = (uint16_t)(2 * h.halfw);
  h.height = (uint16_t)(2 * h.halfh);
  // The largest picture, 510 x 510, has 260100 pixels, too many for 16 bits.
  h.pixels = (uint32_t)h.width * h.height;
  return true;
}

bool gdparse(const uint8_t *buf, size_t len, gdpicture &pic) {
  pic = gdpicture();
  if (!gdhead(buf, len, pic.info)) return false;
  pic.pixels.assign(pic.info.pixels, 0);
  if (len > GDHEAD) {
    // A 12 x 12 file cut to 100 bytes yields 97 pixels; the other 47 keep the 0 from assign.
    size_t n = std::min<size_t>(len - GDHEAD, pic.info.pixels);
    if (n) memcpy(pic.pixels.data(), buf + GDHEAD, n);
  }
  return true;
}

std::vector<uint8_t> gdserialize(int width, int height, const uint8_t *pixels) {
  // This limit also keeps both half sizes within the header's single bytes.
  if (width < 0 || height < 0 || width > GDMAXSIDE || height > GDMAXSIDE) return {};
  int hw = (width + 1) / 2, hh = (height + 1) / 2;
  int w2 = 2 * hw, h2 = 2 * hh;
  std::vector<uint8_t> out(GDHEAD + (size_t)w2 * h2, 0);
  out[0] = GDTYPE;
  out[1] = (uint8_t)hw;
  out[2] = (uint8_t)hh;
  // Rows are copied one by one because the strides can differ: width 11 is stored as 12, leaving
  // column 11 at 0.
  for (int r = 0; r < height && width > 0; r++)
    memcpy(out.data() + GDHEAD + (size_t)r * w2, pixels + (size_t)r * width, (size_t)width);
  return out;
}

std::vector<uint8_t> gdimagebytes(const gdpicture &pic) {
  std::vector<uint8_t> out;
  out.reserve(2 + pic.pixels.size());
  out.push_back(pic.info.halfw);
  out.push_back(pic.info.halfh);
  out.insert(out.end(), pic.pixels.begin(), pic.pixels.end());
  return out;
}

size_t palparse(const uint8_t *buf, size_t len, uint8_t pal[PALBYTES]) {
  size_t n = std::min(len, PALBYTES);
  memset(pal, 0, PALBYTES);
  if (n) memcpy(pal, buf, n);
  return n;
}

std::vector<uint8_t> palserialize(const uint8_t pal[PALBYTES]) {
  return std::vector<uint8_t>(pal, pal + PALBYTES);
}

bool palvalid(const uint8_t pal[PALBYTES]) {
  return std::all_of(pal, pal + PALBYTES, [](uint8_t v) { return v < 64; });
}
