// Palette readers on arbitrary file contents: loadpalette, fadeinpalette and
// the in-memory parser, which must agree with each other.
#include <cstring>

#include "gfx/gdformat.h"
#include "gfx/vga256.h"
#include "tests/fuzz/fuzzpc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzzreset();
  if (!fuzzwrite("f.pd", data, size)) return 0;
  uint8_t pal[PALBYTES];
  palparse(data, size, pal);
  try {
    memset(PALETTE, 0xAA, sizeof PALETTE);
    loadpalette("f.pd");
    if (memcmp(PALETTE, pal, PALBYTES) != 0) __builtin_trap();
    memset(PALETTE, 0x55, sizeof PALETTE);
    fadeinpalette("f.pd");
    if (memcmp(PALETTE, pal, PALBYTES) != 0) __builtin_trap();
  } catch (const fuzzfatal &) {
    __builtin_trap();  // the file exists: nothing here is fatal
  }
  return 0;
}
