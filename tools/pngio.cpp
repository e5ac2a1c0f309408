// PNG reading through libpng; writing through the machine's one PNG writer.
#include "tools/pngio.h"
#include "tools/refuse.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <memory>

#include "platform/machine/dac.h"
#include "platform/host/png.h"

namespace {
// Closes the file on whichever return readpng takes, the one after a libpng error included.
struct File {
  FILE *f;
  ~File() {
    if (f) fclose(f);
  }
};
// libpng does not allow an error handler to return. This one stores the message in readpng's why
// string and jumps back to its setjmp.
void pngerr(png_structp p, png_const_charp msg) {
  auto *why = (std::string *)png_get_error_ptr(p);
  if (why) *why = msg;
  longjmp(png_jmpbuf(p), 1);
}
// Warnings are dropped, and reading goes on.
void pngwarn(png_structp, png_const_charp) {}
}  // namespace

bool writepngindexed(const std::string &path, const Canvas &c, const Palette &pal, std::string &err) {
  uint8_t plte[768];
  for (int i = 0; i < 768; i++) plte[i] = dac8(pal.rgb[i]);
  return png_write(path.c_str(), c.w, c.h, 1, c.px.data(), plte, err);
}

bool writepngrgb(const std::string &path, int w, int h, const std::vector<uint8_t> &rgb, std::string &err) {
  return png_write(path.c_str(), w, h, 3, rgb.data(), nullptr, err);
}

bool writepngrgba(const std::string &path, int w, int h, const std::vector<uint8_t> &rgba, std::string &err) {
  return png_write(path.c_str(), w, h, 4, rgba.data(), nullptr, err);
}

bool readpng(const std::string &path, PngPicture &out, std::string &err) {
  File f{fopen(path.c_str(), "rb")};
  if (!f.f) return refuse(err, path + ": cannot open");
  uint8_t sig[8];
  // These eight bytes are gone from the stream once read, so png_set_sig_bytes below has to tell
  // libpng about them.
  if (fread(sig, 1, 8, f.f) != 8 || png_sig_cmp(sig, 0, 8)) return refuse(err, path + ": not a PNG file");
  std::string why;
  png_structp p = png_create_read_struct(PNG_LIBPNG_VER_STRING, &why, pngerr, pngwarn);
  png_infop info = png_create_info_struct(p);
  // Buffers live outside the setjmp scope so a longjmp leaks nothing.
  std::vector<uint8_t> raw;
  // Holds pointers into raw, so raw must have its final size before they are set.
  std::vector<png_bytep> rows;
  // Errors in the libpng calls below come back here. Size and kind may already be in out by then,
  // so a caller must not use it after false.
  if (setjmp(png_jmpbuf(p))) {
    png_destroy_read_struct(&p, &info, nullptr);
    err = path + ": bad PNG (" + why + ")";
    return false;
  }
  png_init_io(p, f.f);
  png_set_sig_bytes(p, 8);
  png_set_user_limits(p, 4096, 4096);  // far beyond any GD picture, small enough to hold
  png_read_info(p, info);
  int w = (int)png_get_image_width(p, info), h = (int)png_get_image_height(p, info);
  int type = png_get_color_type(p, info), depth = png_get_bit_depth(p, info);
  out.w = w, out.h = h;
  out.indexed = type == PNG_COLOR_TYPE_PALETTE;
  if (out.indexed) {
    // Spreads indices of 1, 2 or 4 bits to a byte apiece, which the row spacing of w bytes counts
    // on.
    if (depth < 8) png_set_packing(p);
    raw.resize((size_t)w * h);
    rows.resize(h);
    for (int y = 0; y < h; y++) rows[y] = raw.data() + (size_t)y * w;
    png_read_image(p, rows.data());
    out.idx = raw;
    png_colorp pc = nullptr;
    int n = 0;
    png_get_PLTE(p, info, &pc, &n);
    out.rgba.resize((size_t)w * h * 4);
    for (size_t i = 0; i < raw.size(); i++) {
      int k = raw[i];
      uint8_t *d = &out.rgba[4 * i];
      // A pixel may name a colour past the end of a short palette: with 16 entries, index 20 turns
      // black in rgba while idx keeps the 20.
      if (k < n) d[0] = pc[k].red, d[1] = pc[k].green, d[2] = pc[k].blue;
      else d[0] = d[1] = d[2] = 0;
      // Indexed pictures come out fully opaque; tRNS is looked at only in the other branch.
      d[3] = 255;
    }
  } else {
    // These settings turn grey, RGB, deep and transparent pictures alike into 8-bit RGBA, the four
    // bytes a pixel that raw is sized for. They must be made before png_read_update_info, which
    // puts them into effect.
    if (depth == 16) png_set_strip_16(p);
    if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_GRAY_ALPHA) png_set_gray_to_rgb(p);
    if (depth < 8 && type == PNG_COLOR_TYPE_GRAY) png_set_expand_gray_1_2_4_to_8(p);
    if (png_get_valid(p, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(p);
    // Gives alpha 255 to pictures that have no alpha of their own.
    png_set_filler(p, 0xFF, PNG_FILLER_AFTER);
    png_read_update_info(p, info);
    raw.resize((size_t)w * h * 4);
    rows.resize(h);
    for (int y = 0; y < h; y++) rows[y] = raw.data() + (size_t)y * w * 4;
    png_read_image(p, rows.data());
    out.rgba = raw;
  }
  // Reads on to the end of the file, so an error after the pixels still refuses the picture.
  png_read_end(p, nullptr);
  png_destroy_read_struct(&p, &info, nullptr);
  return true;
}
