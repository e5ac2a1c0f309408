#include "platform/host/png.h"
#include "platform/host/refuse.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <vector>


static void pngerr(png_structp p, png_const_charp msg) {
  auto *why = (std::string *)png_get_error_ptr(p);
  if (why) *why = msg;
  longjmp(png_jmpbuf(p), 1);
}
static void pngwarn(png_structp, png_const_charp) {}

bool png_write(const char *file, int w, int h, int channels, const uint8_t *px, const uint8_t *plte,
               std::string &err) {
  int type = channels == 1 ? PNG_COLOR_TYPE_PALETTE : channels == 4 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB;
  if ((channels != 1 && channels != 3 && channels != 4) || (channels == 1 && !plte))
    return refuse(err, std::string(file) + ": no such kind of picture");
  FILE *f = fopen(file, "wb");
  if (!f) return refuse(err, std::string(file) + ": cannot create");
  std::string why;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &why, pngerr, pngwarn);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    fclose(f);
    err = std::string(file) + ": " + (why.empty() ? "cannot write" : why);
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, w, h, 8, type, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color pal[256];
  if (channels == 1) {
    for (int i = 0; i < 256; i++) pal[i] = {plte[3 * i], plte[3 * i + 1], plte[3 * i + 2]};
    png_set_PLTE(png, info, pal, 256);
  }
  png_write_info(png, info);
  for (int y = 0; y < h; y++) png_write_row(png, (png_const_bytep)(px + (size_t)y * w * channels));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  if (fclose(f) != 0) return refuse(err, std::string(file) + ": cannot write");
  return true;
}

bool png_write_rgb(const char *file, const uint8_t *rgb, int w, int h) {
  std::string err;
  return png_write(file, w, h, 3, rgb, nullptr, err);
}
