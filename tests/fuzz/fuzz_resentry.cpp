// Archive entries on arbitrary data: a fixed index whose entries point into
// the fuzzed data file at several offsets, read by both archive loaders.
#include <vector>

#include "gfx/gdformat.h"
#include "gfx/vga256.h"
#include "tests/fuzz/fuzzpc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzzreset();
  static bool once = false;
  if (!once) {
    const char idx[] = "146 0 pic\n768 0 pal\n9 7 mid\n1 -5 neg\n5 99999999 far";
    once = fuzzwrite("arc.rd", (const uint8_t *)idx, sizeof idx - 1);
  }
  if (!fuzzwrite("arc.res", data, size)) return 0;
  const char *names[] = {"pic", "pal", "mid", "neg", "far"};
  openres("arc");
  for (const char *n : names) {
    try {
      rloadpalette(n);
    } catch (const fuzzfatal &) {
      __builtin_trap();  // every name is in the index
    }
    try {
      uint8_t frame[GDFRAME];
      rloadgd(n, frame);
    } catch (const fuzzfatal &) {
    }
    try {
      gdinfo h;
      if (gdhead(data, size, h)) {
        std::vector<uint8_t> img(2 + h.pixels);
        rloadgd(n, img.data(), (uint32_t)img.size());
      }
    } catch (const fuzzfatal &) {
    }
  }
  resetres();
  return 0;
}
