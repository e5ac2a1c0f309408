/*
 * Writes the emulated screen to PNG files. screenshot_take picks a directory and a free name and
 * enlarges the picture, while png_write_screen writes it at its own size to a given file. Both
 * fetch the pixels with pc_screen_rgb and end in shot_write_rgb, which opens, encodes and closes
 * the output.
 */
#include "platform/host/screenshot.h"

#include <cstdio>
#include <ctime>
#include <vector>

#include "platform/machine/backend.h"
#include "platform/machine/clock.h"
#include "platform/machine/options.h"
#include "platform/machine/outfile.h"
#include "platform/machine/power.h"
#include "platform/os/os.h"
#include "platform/host/places.h"
#include "platform/host/png.h"

// A free name: quintrel-YYYYMMDD-HHMMSS.png, then -2, -3 ... within a second.
static std::string freename(const std::string &dir) {
  // the backend's calendar: the headless one moves --seed's moment on by the
  // virtual clock, so a replay names its shots alike
  struct tm tm {};
  const pc_backend *b = pc_get_backend();
  if (b && b->calendar) b->calendar(&tm);
  else os_utctime((time_t)(PCOPT.seed + pc_now() / PC_PITHZ), &tm);  // a bare machine: as headless
  char stamp[32];
  strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
  for (int n = 1;; n++) {
    std::string f = dir + "/quintrel-" + stamp + (n > 1 ? "-" + std::to_string(n) : "") + ".png";
    // The count bounds the loop: the name ending in -1000 is returned without regard to whether it
    // exists.
    if (!os_exists(f) || n > 999) return f;
  }
}

std::string screenshot_take() {
  const int K = 3;
  // Without a save directory the data directory serves, and without either the current one.
  std::string save = PCOPT.save.empty() ? PCOPT.data : PCOPT.save;
  std::string dir = (save.empty() ? std::string(".") : save) + "/screenshots";
  fflush(stdout);
  if (!os_mkdirs(dir)) {
    fprintf(stderr, "quintrel: no screenshot: cannot make the directory %s\n", dir.c_str());
    return "";
  }
  std::vector<uint8_t> rgb(320 * 200 * 3), big((size_t)320 * K * 200 * K * 3);
  pc_screen_rgb(rgb.data());
  // Integer division repeats each source pixel in a 3 x 3 block: x = 3, 4 and 5 all read source
  // column 1.
  for (int y = 0; y < 200 * K; y++)
    for (int x = 0; x < 320 * K; x++)
      for (int c = 0; c < 3; c++) big[((size_t)y * 320 * K + x) * 3 + c] = rgb[((y / K) * 320 + x / K) * 3 + c];
  std::string f = freename(dir);
  if (!shot_write_rgb(f, big.data(), 320 * K, 200 * K, "the screenshot")) return "";
  printf("screenshot %s\n", f.c_str());
  fflush(stdout);
  return f;
}

bool shot_write_rgb(const std::string &file, const uint8_t *rgb, int w, int h, const char *what) {
  FILE *f = pc_out_open(file, what);
  if (!f) return false;
  std::string why;
  // A failed encode ends in pc_out_fail with the reason, and pc_out_close is then not called.
  if (!png_write_stream(f, w, h, 3, rgb, nullptr, why)) {
    pc_out_fail(f, why);
    return false;
  }
  return pc_out_close(f);
}

void png_write_screen(const char *file) {
  std::vector<uint8_t> rgb(320 * 200 * 3);
  pc_screen_rgb(rgb.data());
  shot_write_rgb(file, rgb.data(), 320, 200, "the shot");
}
