// loadscreen on arbitrary file contents, onto a work page anywhere in memory:
// it replaces as many bytes as the file holds, at most 64000.
#include <cstring>

#include "gfx/vga256.h"
#include "platform/pc.h"
#include "tests/fuzz/fuzzpc.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzzreset();
  if (size < 2) return 0;
  WORKPAGE = (uint16_t)(data[0] << 8 | data[1]);  // any segment, up to FFFFh
  data += 2, size -= 2;
  if (!fuzzwrite("f.swp", data, size)) return 0;
  memset(SEGPTR(WORKPAGE), 0xEE, PAGESIZE);
  try {
    loadscreen("f.swp");
  } catch (const fuzzfatal &) {
    __builtin_trap();
  }
  size_t n = size < PAGESIZE ? size : PAGESIZE;
  const uint8_t *p = SEGPTR(WORKPAGE);
  if (memcmp(p, data, n) != 0) __builtin_trap();
  for (size_t i = n; i < PAGESIZE; i++)
    if (p[i] != 0xEE) __builtin_trap();
  return 0;
}
