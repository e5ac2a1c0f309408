/*
 * Saves the machine's 320x200 screen as a PNG, three times as large each way, in a screenshots
 * directory under the save directory, else the data directory, else the current one. Success
 * prints the path and returns it; a failure goes to stderr and returns an empty string.
 */
#include "platform/screenshot.h"

#include <sys/stat.h>

#include <cstdio>
#include <ctime>
#include <vector>

#include "platform/machine.h"
#include "platform/places.h"
#include "platform/png.h"

// A free name: quintrel-YYYYMMDD-HHMMSS.png, then -2, -3 ... within a second.
static std::string freename(const std::string &dir) {
  // headless, the date is the seed's time of day moved on by the virtual clock,
  // so a replay names its shots alike
  time_t t = PCOPT.headless ? (time_t)(PCOPT.seed + NOW / PC_PITHZ) : time(nullptr);
  struct tm tm;
  // UTC, so the host's time zone cannot change a headless run's names.
  if (PCOPT.headless) gmtime_r(&t, &tm);
  else localtime_r(&t, &tm);
  char stamp[32];
  strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
  for (int n = 1;; n++) {
    std::string f = dir + "/quintrel-" + stamp + (n > 1 ? "-" + std::to_string(n) : "") + ".png";
    struct stat st;
    // lstat does not follow links, so even a dangling one counts as taken; at -1000 the search
    // ends, taken or not.
    if (lstat(f.c_str(), &st) != 0 || n > 999) return f;
  }
}

std::string screenshot_take() {
  const int K = 3;
  std::string save = PCOPT.save.empty() ? PCOPT.data : PCOPT.save;
  std::string dir = (save.empty() ? std::string(".") : save) + "/screenshots";
  fflush(stdout);
  if (!places_mkdirs(dir)) {
    fprintf(stderr, "quintrel: no screenshot: cannot make the directory %s\n", dir.c_str());
    return "";
  }
  std::vector<uint8_t> rgb(320 * 200 * 3), big((size_t)320 * K * 200 * K * 3);
  pc_screen_rgb(rgb.data());
  // Each source pixel becomes a K by K block: x 7, y 4 reads source pixel 2, 1.
  for (int y = 0; y < 200 * K; y++)
    for (int x = 0; x < 320 * K; x++)
      for (int c = 0; c < 3; c++) big[((size_t)y * 320 * K + x) * 3 + c] = rgb[((y / K) * 320 + x / K) * 3 + c];
  std::string f = freename(dir);
  if (!png_write_rgb(f.c_str(), big.data(), 320 * K, 200 * K)) {
    fprintf(stderr, "quintrel: no screenshot: cannot write %s\n", f.c_str());
    return "";
  }
  printf("screenshot %s\n", f.c_str());
  fflush(stdout);
  return f;
}
