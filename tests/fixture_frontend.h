// Helpers for the front-end screens run in-process on the machine with the
// real data set: snapshots taken by timed dumps, and checks of printed text
// by its colours and place.
#pragma once
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "drivers/adlib.h"
#include "drivers/clock.h"
#include "drivers/digfile.h"
#include "drivers/mouse.h"
#include "drivers/sb.h"
#include "game/quin.h"
#include "game/reset.h"
#include "gfx/vga256.h"
#include "platform/machine/clock.h"
#include "platform/machine/events.h"
#include "platform/machine/options.h"
#include "platform/machine/power.h"
#include "tests/test_events.h"
#include "platform/pc.h"
#include "tests/harness.h"

namespace frontfix {

// The 768 bytes of a palette file of the data set.
inline std::vector<uint8_t> palettefile(const char *name) {
  auto v = readbytes(std::string(QUIN_DATA_DIR) + "/" + name);
  v.resize(768);
  return v;
}

// The sound a slot holds, by the name of the data set's file it came from
// ("" with no card, "?" for none of them).
inline std::string slotname(uint8_t slot) {
  if (!SBpres) return "";
  static std::vector<std::pair<std::string, std::vector<uint8_t>>> sounds;  // unscrambled, read once
  if (sounds.empty())
    for (auto &e : std::filesystem::directory_iterator(QUIN_DATA_DIR)) {
      if (e.path().extension() != ".dig") continue;
      auto v = readbytes(e.path().string());
      digunscramble(v.data(), (uint32_t)v.size());
      sounds.push_back({e.path().filename().string(), v});
    }
  size_t cap = slot > 2 ? DIGSMALL : DIGMAX;
  for (auto &s : sounds) {
    size_t n = std::min(s.second.size(), cap);
    if (n == sl[slot] && memcmp(s.second.data(), aligned[slot], n) == 0) return s.first;
  }
  return "?";
}

// What the machine showed at one dump.
struct snap {
  int64_t tick;
  std::vector<uint8_t> video, coll, dac;
  std::string slot1, slot2;  // the sounds in slots 1 and 2
};
inline std::vector<snap> SNAPS;
inline void takesnap(FILE *) {
  snap s;
  s.tick = pc_now() / PC_SCRIPTTICK;
  s.video.assign(VIDEO, VIDEO + 64000);
  s.coll.assign(collscreen, collscreen + 64000);
  s.dac.assign(pc_dac(), pc_dac() + 768);
  s.slot1 = slotname(1);
  s.slot2 = slotname(2);
  SNAPS.push_back(std::move(s));
}

// The ink of a text printed at (x, y): 1 where a glyph pixel falls.
inline std::vector<uint8_t> inkof(int16_t x, int16_t y, const char *s) {
  std::vector<uint8_t> keep(VIDEO, VIDEO + 64000);
  uint8_t c = FONTCOLOR, b = FONTBACK;
  memset(VIDEO, 0, 64000);
  FONTCOLOR = 1;
  FONTBACK = 0;
  gprintxy(x, y, s);
  std::vector<uint8_t> ink(VIDEO, VIDEO + 64000);
  memcpy(VIDEO, keep.data(), 64000);
  FONTCOLOR = c;
  FONTBACK = b;
  return ink;
}

// The text stands at (x, y) in ink fg; with bg nonzero every other pixel of
// its cells is bg. skip: pixels not to look at (drawn over afterwards).
inline ::testing::AssertionResult texton(const std::vector<uint8_t> &screen, int16_t x, int16_t y,
                                         const char *s, uint8_t fg, uint8_t bg,
                                         const std::vector<uint8_t> *skip = nullptr) {
  std::vector<uint8_t> ink = inkof(x, y, s);
  int w = 6 * (int)strlen(s);
  int inked = 0;
  for (int r = 0; r < 6; r++)
    for (int c = 0; c < w; c++) {
      int o = (y + r) * 320 + x + c;
      if (skip && (*skip)[o]) continue;
      if (ink[o]) {
        inked++;
        if (screen[o] != fg)
          return ::testing::AssertionFailure() << "\"" << s << "\" ink at " << x + c << "," << y + r << " is "
                                               << (int)screen[o] << ", not " << (int)fg;
      } else if (bg && screen[o] != bg) {
        return ::testing::AssertionFailure() << "\"" << s << "\" background at " << x + c << "," << y + r
                                             << " is " << (int)screen[o] << ", not " << (int)bg;
      }
    }
  if (!inked) return ::testing::AssertionFailure() << "\"" << s << "\" has no ink to look at";
  return ::testing::AssertionSuccess();
}

// The machine with the play-field pages, the clock at 200 Hz, the data set, a
// Sound Blaster and a scratch save directory.
class Machine : public ::testing::Test {
 protected:
  std::filesystem::path save;
  void SetUp() override {
    NEEDDATA();
    pc_reset();
    program_reset();
    save = scratchdir("front");
    PCOPT.save = save.string();
    PCOPT.data = QUIN_DATA_DIR;
    PCOPT.max_ticks = 20000;  // a wait that never ends stops the run instead of hanging it
    initVGA256();
    setpages();
    setclockint(200);
    PCOPT.env.push_back("BLASTER=A220 D1 T2");
    SBstart();  // prints its lines: tests draw their screen afterwards
    SNAPS.clear();
    pc_set_dump_hook(takesnap);
  }
  void TearDown() override {
    pc_set_dump_hook(nullptr);
    PCOPT = pc_options{};
  }
};

}  // namespace frontfix
