/*
 * Turns rows of 8-bit samples into a PNG through libpng, onto a stream or into a named file. The
 * file functions open and close the file around the stream writer, which does the encoding. A
 * libpng error or a failed write leaves its reason in a sink, then jumps back to the stream
 * writer, which frees libpng's structures and returns false. The file functions put the file's
 * name before that reason and remove what was half written.
 */
#include "platform/host/png.h"
#include "platform/host/refuse.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

namespace {
// What a write failed with: libpng's message, or the system's reason for a
// write to the stream that failed.
struct sink {
  FILE *f;
  std::string why;
};

// libpng requires that an error handler not return, hence the jump to the setjmp in
// png_write_stream. The first reason is kept: after a failed write pngput has filled why already,
// and msg then points into that same string.
void pngerr(png_structp p, png_const_charp msg) {
  auto *s = (sink *)png_get_error_ptr(p);
  if (s && s->why.empty()) s->why = msg;
  longjmp(png_jmpbuf(p), 1);
}
void pngwarn(png_structp, png_const_charp) {}

void pngput(png_structp p, png_bytep data, png_size_t n) {
  auto *s = (sink *)png_get_io_ptr(p);
  // Cleared so that a short write that sets no errno is not reported with the reason of some
  // earlier call.
  errno = 0;
  if (fwrite(data, 1, n, s->f) != n) {
    s->why = errno ? strerror(errno) : "a write failed";
    png_error(p, s->why.c_str());
  }
}
void pngflush(png_structp p) {
  auto *s = (sink *)png_get_io_ptr(p);
  fflush(s->f);
}
}  // namespace

bool png_write_stream(FILE *f, int w, int h, int channels, const uint8_t *px, const uint8_t *plte,
                      std::string &why) {
  int type = channels == 1 ? PNG_COLOR_TYPE_PALETTE : channels == 4 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB;
  if ((channels != 1 && channels != 3 && channels != 4) || (channels == 1 && !plte))
    return refuse(why, "no such kind of picture");
  sink s{f, ""};
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &s, pngerr, pngwarn);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // Errors raised by the calls below land here a second time, with png and info still set for the
  // destroy. The tests before setjmp keep png_jmpbuf from being given a null png.
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return refuse(why, s.why.empty() ? "cannot write" : s.why);
  }
  png_set_write_fn(png, &s, pngput, pngflush);
  png_set_IHDR(png, info, w, h, 8, type, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color pal[256];
  if (channels == 1) {
    // Entry i takes three bytes from 3 * i: entry 2 is bytes 6, 7 and 8. All 256 are read, so plte
    // must hold 768 bytes.
    for (int i = 0; i < 256; i++) pal[i] = {plte[3 * i], plte[3 * i + 1], plte[3 * i + 2]};
    png_set_PLTE(png, info, pal, 256);
  }
  png_write_info(png, info);
  // The size_t cast comes first so that the offset of a large picture is not worked out in int.
  // Rows are packed with no padding: 320 wide in RGB, row 2 starts at byte 1920.
  for (int y = 0; y < h; y++) png_write_row(png, (png_const_bytep)(px + (size_t)y * w * channels));
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

bool png_write(const char *file, int w, int h, int channels, const uint8_t *px, const uint8_t *plte,
               std::string &err) {
  // what is there and no regular file (a FIFO would hold the open) is refused
  std::error_code ec;
  auto st = std::filesystem::status(file, ec);
  if (!ec && std::filesystem::exists(st) && !std::filesystem::is_regular_file(st))
    return refuse(err, std::string(file) + ": not a regular file");
  FILE *f = fopen(file, "wb");
  if (!f) return refuse(err, std::string(file) + ": cannot create (" + strerror(errno) + ")");
  std::string why;
  bool ok = png_write_stream(f, w, h, channels, px, plte, why) || refuse(err, std::string(file) + ": " + why);
  errno = 0;
  // Buffered bytes may reach the disk only at the close, so a full disk can show first here. The
  // file is closed either way, but an earlier reason is not replaced.
  if (fclose(f) != 0 && ok) ok = refuse(err, std::string(file) + ": " + (errno ? strerror(errno) : "cannot write"));
  if (!ok) remove(file);  // nothing half written is left
  return ok;
}

bool png_write_rgb(const char *file, const uint8_t *rgb, int w, int h) {
  std::string err;
  return png_write(file, w, h, 3, rgb, nullptr, err);
}
