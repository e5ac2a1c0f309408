/*
 * Enlarges ship1.gd in the colours of standard.pd and writes it as an RGBA PNG. Both files come
 * through the checked readers, whose message in err goes back to the caller unchanged.
 */
#include "tools/icon.h"

#include <vector>

#include "tools/gdfiles.h"
#include "tools/pngio.h"
#include "tools/refuse.h"
#include "platform/machine/dac.h"

bool makeicon(const std::string &datadir, int size, const std::string &outpng, std::string &err) {
  if (size < 12 || size > 1024) return refuse(err, "an icon is 12 to 1024 pixels");
  Canvas ship;
  Palette pal;
  if (!readgdfile(datadir + "/ship1.gd", ship, err) || !readpdfile(datadir + "/standard.pd", pal, err)) return false;
  // Whole division rounds down: a 12 x 12 ship at size 64 gets k = 5, is 60 pixels wide and starts
  // at 2.
  int k = size / ship.w < size / ship.h ? size / ship.w : size / ship.h;
  if (k < 1) return refuse(err, "the ship is larger than the icon");
  int x0 = (size - ship.w * k) / 2, y0 = (size - ship.h * k) / 2;
  // Zero alpha makes the whole ground clear until ink is set.
  std::vector<uint8_t> rgba((size_t)size * size * 4, 0);
  for (int y = 0; y < ship.h * k; y++)
    for (int x = 0; x < ship.w * k; x++) {
      int c = ship.get(x / k, y / k);
      if (!c) continue;  // colour 0 is the field: clear
      uint8_t *p = &rgba[((size_t)(y0 + y) * size + x0 + x) * 4];
      p[0] = dac8(pal.r(c)), p[1] = dac8(pal.g(c)), p[2] = dac8(pal.b(c)), p[3] = 255;
    }
  return writepngrgba(outpng, size, size, rgba, err);
}
