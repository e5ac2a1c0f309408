// A small play field for the actor tests: the machine and every module the
// actors touch at their load values, a plain background, an empty collision
// page, and sprites built in memory (11 x 11 opaque squares inside their
// 12 x 12 frames, one colour per frame) so that neighbouring grid cells
// never overlap.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "drivers/adlib.h"
#include "drivers/mouse.h"
#include "drivers/sb.h"
#include "game/field.h"
#include "game/quin.h"
#include "game/sprite.h"
#include "game/reset.h"
#include "gfx/vga256.h"
#include "platform/machine/options.h"
#include "platform/machine/power.h"
#include "platform/pc.h"
#include "tests/harness.h"

namespace fieldtest {

constexpr uint8_t BACKCOLOUR = 7;

// Colour of frame k of each table.
constexpr uint8_t WALLC = 20, SHOTC = 30, SHIPC = 40, ROCKC = 50, MUSHC = 60, SNAKEC = 70,
                  EXPC = 80, SPIDERC = 90, BEEC = 110;

inline void makeframe(uint8_t *f, uint8_t colour) {
  f[0] = 6;
  f[1] = 6;
  for (int r = 0; r < 12; r++)
    for (int c = 0; c < 12; c++) f[2 + r * 12 + c] = (r < 11 && c < 11) ? colour : 0;
}

inline void maketable(uint8_t *table, int frames, uint8_t colour) {
  for (int k = 0; k < frames; k++) makeframe(sprframe(table, k), (uint8_t)(colour + k));
}

inline void makesprites() {
  maketable(wallpic, 1, WALLC);
  maketable(shotpic, 1, SHOTC);
  maketable(shippic, 3, SHIPC);
  maketable(rockpic, 9, ROCKC);
  maketable(mushpic, 9, MUSHC);
  maketable(snakepic, 10, SNAKEC);
  maketable(exppic, 4, EXPC);
  maketable(spiderpic, 8, SPIDERC);
  maketable(beepic, 3, BEEC);
}

inline uint8_t &coll(int x, int y) { return collscreen[y * 320 + x]; }
inline uint8_t &work(int x, int y) { return VIDEO[y * 320 + x]; }

// An 11 x 11 patch of id in the collision page, shown in colour `colour`.
inline void placeid(int x, int y, uint8_t id, uint8_t colour = 200, int w = 11, int h = 11) {
  for (int r = 0; r < h; r++)
    for (int c = 0; c < w; c++) {
      coll(x + c, y + r) = id;
      work(x + c, y + r) = colour;
    }
}

// Pixels of the rectangle whose collision byte is id.
inline int countid(uint8_t id, int x, int y, int w = 12, int h = 12) {
  int n = 0;
  for (int r = 0; r < h; r++)
    for (int c = 0; c < w; c++) n += coll(x + c, y + r) == id;
  return n;
}

// Pixels of the whole collision page (200 rows and the spare one) holding id.
inline int countpage(uint8_t id) {
  int n = 0;
  for (int k = 0; k < 64320; k++) n += collscreen[k] == id;
  return n;
}

// A copy of the shared generator, started from a saved state: replays what
// the routine under test should have drawn, in order, without disturbing it.
struct rndcopy {
  uint32_t st;
  int16_t rnd(int16_t n) {
    uint32_t keep = RNDSTATE;
    RNDSTATE = st;
    int16_t v = ::rnd(n);
    st = RNDSTATE;
    RNDSTATE = keep;
    return v;
  }
};

// Every segment dead with no remains, so that a test can bring in just the
// ones it wants.
inline void nosnake() {
  for (int i = 0; i < 20; i++) {
    inv[i] = actor{};
  }
}

inline actor &segment(int i, int16_t x, int16_t y, int16_t dir, int16_t dy = 11) {
  actor &s = inv[i];
  s = actor{};
  s.x = x;
  s.y = y;
  s.dir = dir;
  s.dx = 11 * dir;
  s.dy = dy;
  s.state = 1;
  return s;
}

class Field : public ::testing::Test {
 protected:
  // The virtual card found, so that SBplay takes effect: SBcurr and SBprio
  // then tell the slot and priority of the latest sound that started. The
  // card's boot lines are wiped off the display again.
  void withcard() {
    SBinit();
    ASSERT_EQ(SBpres, 1);
    memset(VIDEO, BACKCOLOUR, PAGESIZE);
    FONTCOLOR = 15;
    FONTBACK = 70;
  }
  // Forgets the latest sound: the next one starts whatever its priority.
  void quiet() {
    SBcurr = 0;
    SBprio = 0;
  }
  // The card, and the slot-1 sounds in a data directory of the test's, each
  // of a length of its own: sl[1] then tells which file slot 1 was last
  // loaded from.
  std::string sounddir, olddatadir;
  void withsounds() {
    withcard();
    sounddir = scratchdir("fieldsnd");
    olddatadir = PCOPT.data;
    PCOPT.data = sounddir;
    for (int k = 0; k < 17; k++) {
      FILE *f = fopen((sounddir + "/" + soundname(k)).c_str(), "wb");
      ASSERT_NE(f, nullptr);
      for (int n = 0; n < soundlength(k); n++) fputc(0x80, f);
      fclose(f);
    }
  }
  static std::string soundname(int k) {
    static const char *named[] = {"tele.dig", "energy.dig", "bonus.dig"};
    return k < 3 ? named[k] : "level" + std::to_string(k - 3) + ".dig";
  }
  static int soundlength(int k) { return 500 + 10 * k; }
  // Length of the sound file name in the test's set, -1 if it is not one.
  static int lengthof(const std::string &name) {
    for (int k = 0; k < 17; k++)
      if (soundname(k) == name) return soundlength(k);
    return -1;
  }
  void TearDown() override {
    if (sounddir.empty()) return;
    PCOPT.data = olddatadir;
  }

  void SetUp() override {
    pc_reset();
    program_reset();
    initVGA256();
    setpages();
    memset(backscreen, BACKCOLOUR, 64320);
    memset(VIDEO, BACKCOLOUR, PAGESIZE);
    memset(collscreen, 0, 64320);
    makesprites();
    FONTCOLOR = 15;
    FONTBACK = 70;
    srnd(12345);
  }
};

}  // namespace fieldtest
