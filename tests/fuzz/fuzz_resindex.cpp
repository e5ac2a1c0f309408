// The resource index on arbitrary text: openres, then look-ups of a few names
// and both archive loaders, against a fixed data file.
#include <vector>

#include "gfx/vga256.h"
#include "tests/fuzz/fuzzpc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzzreset();
  static bool once = false;
  if (!once) {
    std::vector<uint8_t> res(4096, 7);
    res[0] = 0, res[1] = 6, res[2] = 6;
    once = fuzzwrite("arc.res", res.data(), res.size());
  }
  if (!fuzzwrite("arc.rd", data, size)) return 0;
  const char *names[] = {"a", "pic", "pal", "A", ""};
  try {
    openres("arc");
    for (const char *n : names) {
      FILE *f = ropen(n);
      if (f) fclose(f);
    }
    try {
      rloadpalette("pal");
    } catch (const fuzzfatal &) {
    }
    uint8_t frame[GDFRAME];
    rloadgd("pic", frame);
  } catch (const fuzzfatal &) {
  }
  resetres();
  return 0;
}
