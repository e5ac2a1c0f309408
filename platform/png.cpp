/*
 * Encodes RGB pixels into a PNG file through libpng; the screen writer fetches a 320 x 200 picture
 * and hands it to the same encoder.
 */
#include "platform/png.h"

#include <png.h>

#include <cstdio>
#include <vector>

#include "platform/host.h"
#include "platform/machine.h"

bool png_write_rgb(const char *file, const uint8_t *rgb, int w, int h) {
  FILE *f = fopen(file, "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // libpng reports errors by jumping back to this setjmp, so a failure in a later png call also
  // frees the structs and closes the file here.
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < h; y++) png_write_row(png, (png_const_bytep)(rgb + (size_t)y * w * 3));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // Buffered bytes may reach the disk only at fclose, so its result decides success.
  return fclose(f) == 0;
}

void png_write_screen(const char *file) {
  std::vector<uint8_t> rgb(320 * 200 * 3);
  pc_screen_rgb(rgb.data());
  if (!png_write_rgb(file, rgb.data(), 320, 200)) fprintf(stderr, "cannot write shot %s\n", file);
}
