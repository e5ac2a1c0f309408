// GD files onto the work page and into memory, and the screen rectangle back
// out as a GD file. Pixels that a short file does not supply are 0.
#include <cstring>
#include <vector>

#include "gfx/fatal.h"
#include "gfx/gdformat.h"
#include "gfx/vga256.h"
#include "platform/pc.h"

static FILE *gdopen(const char *path) {
  FILE *f = fopen(datapath(path), "rb");
  if (!f) doERROR("Can't open GD file: ", path);
  return f;
}

void gdreadhead(FILE *f, const char *name, uint8_t &halfw, uint8_t &halfh) {
  uint8_t b[GDHEAD];
  gdinfo h;
  if (!gdhead(b, fread(b, 1, GDHEAD, f), h)) {
    fclose(f);
    doERROR("Not a valid GD (type 0) file: ", name);
  }
  halfw = h.halfw;
  halfh = h.halfh;
}

// The original read width * height bytes (counted in 16 bits) into whatever
// buffer it was given; an image that is not the buffer's size is refused.
void gdreadimage(FILE *f, const char *name, uint8_t *image, uint32_t size) {
  uint8_t hw, hh;
  gdreadhead(f, name, hw, hh);
  uint32_t pixels = 4u * hw * hh;
  if (2 + pixels != size) {
    fclose(f);
    doERROR("GD file of the wrong size for its buffer: ", name);
  }
  image[0] = hw;
  image[1] = hh;
  size_t n = fread(image + 2, 1, pixels, f);
  memset(image + 2 + n, 0, pixels - n);
}

void loadgd(const char *path, uint8_t *image, uint32_t size) {
  FILE *f = gdopen(path);
  gdreadimage(f, path, image, size);
  fclose(f);
}

// One block read per row straight into the page.
void showgd(int16_t x, int16_t y, const char *path) {
  FILE *f = gdopen(path);
  uint8_t hw, hh;
  gdreadhead(f, path, hw, hh);
  uint16_t w = (uint16_t)(2 * hw), off = (uint16_t)(y * SCRW + x);
  uint8_t row[2 * 255];
  for (int r = 0; r < 2 * hh; r++) {
    size_t n = fread(row, 1, w, f);
    memset(row + n, 0, w - n);
    pagecopyin(WORKPAGE, off, row, w);
    off = (uint16_t)(off + SCRW);
  }
  fclose(f);
}

// Colour 0 is skipped, and so are the pixels a short file does not supply.
void showspr(int16_t x, int16_t y, const char *path) {
  FILE *f = gdopen(path);
  uint8_t hw, hh;
  gdreadhead(f, path, hw, hh);
  uint16_t w = (uint16_t)(2 * hw), off = (uint16_t)(y * SCRW + x);
  uint8_t *p = SEGPTR(WORKPAGE);
  uint8_t row[2 * 255];
  for (int r = 0; r < 2 * hh; r++) {
    size_t n = fread(row, 1, w, f);
    memset(row + n, 0, w - n);
    for (uint16_t c = 0; c < w; c++, off = (uint16_t)(off + 1))
      if (row[c]) p[off] = row[c];
    off = (uint16_t)(off + SCRW - w);
  }
  fclose(f);
}

// The header's sizes are read and ignored on purpose: a full-screen file
// always supplies 64000 pixels.
void showfullgd(const char *path) {
  FILE *f = gdopen(path);
  uint8_t hw, hh;
  gdreadhead(f, path, hw, hh);
  uint8_t *p = SEGPTR(WORKPAGE);
  size_t n = fread(p, 1, PAGESIZE, f);
  memset(p + n, 0, PAGESIZE - n);
  fclose(f);
}

// Reads the display (VIDEO) whatever WORKPAGE names; an odd size is rounded
// up to the next even one. A file that cannot be created is not written.
void savegd(int16_t x, int16_t y, int16_t width, int16_t height, const char *path) {
  uint8_t hw = (uint8_t)((width + 1) / 2), hh = (uint8_t)((height + 1) / 2);
  int w = 2 * hw, h = 2 * hh;
  std::vector<uint8_t> px((size_t)w * h);
  uint16_t off = (uint16_t)(y * SCRW + x);
  for (int r = 0; r < h; r++, off = (uint16_t)(off + SCRW))
    for (int c = 0; c < w; c++) px[(size_t)r * w + c] = VIDEO[(uint16_t)(off + c)];
  std::vector<uint8_t> file = gdserialize(w, h, px.data());
  FILE *f = fopen(savepath(path), "wb");
  if (!f) return;
  fwrite(file.data(), 1, file.size(), f);
  fclose(f);
}

void putgd(int16_t x, int16_t y, const uint8_t *image) {
  uint16_t w = (uint16_t)(2 * image[0]), h = (uint16_t)(2 * image[1]);
  uint16_t off = (uint16_t)(y * SCRW + x);
  for (uint16_t r = 0; r < h; r++, off = (uint16_t)(off + SCRW))
    pagecopyin(WORKPAGE, off, image + 2 + (uint32_t)r * w, w);
}

void putspr(int16_t x, int16_t y, const uint8_t *image) {
  uint16_t w = (uint16_t)(2 * image[0]), h = (uint16_t)(2 * image[1]);
  uint16_t off = (uint16_t)(y * SCRW + x);
  uint8_t *p = SEGPTR(WORKPAGE);
  const uint8_t *s = image + 2;
  for (uint16_t r = 0; r < h; r++, off = (uint16_t)(off + SCRW - w))
    for (uint16_t c = 0; c < w; c++, s++, off = (uint16_t)(off + 1))
      if (*s) p[off] = *s;
}

// Nearest neighbour, rounding down. An empty image or size draws nothing.
void putresizegd(int16_t x, int16_t y, int16_t width, int16_t height, const uint8_t *image) {
  uint32_t sw = 2u * image[0], sh = 2u * image[1];
  if (sw == 0 || sh == 0 || width <= 0 || height <= 0) return;
  uint16_t off = (uint16_t)(y * SCRW + x);
  uint8_t *p = SEGPTR(WORKPAGE);
  for (uint32_t i = 0; i < (uint32_t)height; i++, off = (uint16_t)(off + SCRW - width)) {
    const uint8_t *src = image + 2 + (i * sh / (uint32_t)height) * sw;
    for (uint32_t j = 0; j < (uint32_t)width; j++, off = (uint16_t)(off + 1))
      p[off] = src[j * sw / (uint32_t)width];
  }
}

void putdiv4gd(int16_t x, int16_t y, const uint8_t *image) {
  uint32_t sw = 2u * image[0];
  uint16_t w = image[0] / 2, h = image[1] / 2;
  uint16_t off = (uint16_t)(y * SCRW + x);
  uint8_t *p = SEGPTR(WORKPAGE);
  for (uint32_t r = 0; r < h; r++, off = (uint16_t)(off + SCRW - w))
    for (uint32_t c = 0; c < w; c++, off = (uint16_t)(off + 1))
      p[off] = image[2 + 4 * r * sw + 4 * c];
}
