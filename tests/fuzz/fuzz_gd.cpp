// GD readers on arbitrary file contents: loadgd into a frame and into a buffer
// of the header's size, showgd, showspr and showfullgd at places that reach
// the end of the segment, and the in-memory parser.
#include <vector>

#include "gfx/gdformat.h"
#include "gfx/vga256.h"
#include "tests/fuzz/fuzzpc.h"

static void guarded(void (*f)(const uint8_t *, size_t), const uint8_t *d, size_t n) {
  try {
    f(d, n);
  } catch (const fuzzfatal &) {
  }
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzzreset();
  if (!fuzzwrite("f.gd", data, size)) return 0;
  guarded([](const uint8_t *, size_t) {
    uint8_t frame[GDFRAME + 16];
    loadgd("f.gd", frame);
  }, data, size);
  guarded([](const uint8_t *d, size_t n) {
    gdinfo h;
    if (!gdhead(d, n, h)) return;
    std::vector<uint8_t> img(2 + h.pixels);
    loadgd("f.gd", img.data(), (uint32_t)img.size());
    putgd(300, 190, img.data());
    putspr(0, 0, img.data());
    putresizegd(10, 10, 37, 23, img.data());
    putdiv4gd(319, 199, img.data());
  }, data, size);
  guarded([](const uint8_t *, size_t) { showgd(319, 199, "f.gd"); }, data, size);
  guarded([](const uint8_t *, size_t) { showspr(-5, 180, "f.gd"); }, data, size);
  guarded([](const uint8_t *, size_t) { showfullgd("f.gd"); }, data, size);
  gdpicture pic;
  if (gdparse(data, size, pic)) {
    std::vector<uint8_t> back = gdserialize(pic.info.width, pic.info.height, pic.pixels.data());
    gdpicture again;
    if (!gdparse(back.data(), back.size(), again) || again.pixels != pic.pixels) __builtin_trap();
  }
  return 0;
}
