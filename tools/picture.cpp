// The registry of pictures drawn by code, and lookups that fail loudly.
#include "tools/picture.h"

#include <cstdio>
#include <cstdlib>

std::vector<PicDef> &picdefs() {
  static std::vector<PicDef> v;
  return v;
}

template <class M>
static const typename M::mapped_type &find(const M &m, const std::string &name, const char *what) {
  auto it = m.find(name);
  if (it == m.end()) {
    // A picture asked for a source that is not there: a mistake in the assets.
    fprintf(stderr, "quintool: build-assets: no %s called %s in the asset sources\n", what, name.c_str());
    exit(1);
  }
  return it->second;
}

const Palette &Assets::palette(const std::string &n) const { return find(pal, n, "palette"); }
const Font &Assets::font(const std::string &n) const { return find(fonts, n, "font"); }
const Canvas &Assets::grid(const std::string &n) const { return find(grids, n, "sprite grid"); }
