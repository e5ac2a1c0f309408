// Reading back the PNG screenshots the machine takes.
#pragma once
#include <png.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

// A PNG's pixels as RGB triples and its size; empty when it cannot be read.
inline std::vector<uint8_t> readpng(const std::string &file, int &w, int &h) {
  png_image img;
  memset(&img, 0, sizeof img);
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&img, file.c_str())) return {};
  img.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> px(PNG_IMAGE_SIZE(img));
  if (!png_image_finish_read(&img, nullptr, px.data(), 0, nullptr)) return {};
  w = (int)img.width, h = (int)img.height;
  return px;
}

typedef std::vector<uint8_t> rgbimage;  // 320 x 200 x 3, empty if unreadable

// A whole-screen shot: empty unless it is 320 x 200.
inline rgbimage readshot(const std::string &file) {
  int w = 0, h = 0;
  rgbimage px = readpng(file, w, h);
  if (w != 320 || h != 200) px.clear();
  return px;
}
