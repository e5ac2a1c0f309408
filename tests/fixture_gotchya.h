// Test fixture for the ship-loss sequence: the machine with the play-field
// pages, frame tables of plain squares and a sampler of the screen.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "drivers/adlib.h"
#include "drivers/clock.h"
#include "drivers/mouse.h"
#include "drivers/sb.h"
#include "game/quin.h"
#include "game/sprite.h"
#include "game/reset.h"
#include "gfx/vga256.h"
#include "platform/machine/device.h"
#include "platform/machine/options.h"
#include "platform/machine/power.h"
#include "tests/test_events.h"
#include "platform/pc.h"
#include "tests/harness.h"

namespace gotchyafix {

// Every frame of a table: a full 12 x 12 square in colour c + frame.
inline void frames(uint8_t *table, int n, uint8_t c) {
  for (int k = 0; k < n; k++) {
    uint8_t *f = sprframe(table, k);
    f[0] = f[1] = 6;
    memset(f + 2, c + k, 144);
  }
}

// Face n (1 to 4) as a GD file of plain colour 110 + n, 150 x 120 like the real ones.
inline std::vector<uint8_t> plainface(int n) {
  std::vector<uint8_t> gd(3 + 150 * 120, (uint8_t)(110 + n));
  gd[0] = 0, gd[1] = 75, gd[2] = 60;
  return gd;
}

// Samples the screen and the generator each time the machine's clock moves.
struct sampler {
  static inline std::vector<uint8_t> shipcell;  // the pixel at the ship's centre
  static inline bool panel = false;             // the plain panel stood complete
  static inline int shipdots = 0;               // most ship pixels seen in place at once
  static void advance(int64_t, int64_t) {
    int n = 0;
    for (int r = 0; r < 12; r++)
      for (int c = 0; c < 12; c++) n += VIDEO[(sy + r) * 320 + sx + c] == 51;
    if (n > shipdots) shipdots = n;
    uint8_t c = VIDEO[(sy + 6) * 320 + sx + 6];
    if (shipcell.empty() || shipcell.back() != c) shipcell.push_back(c);
    // light top-left corner, dark bottom-right, title ink inside
    bool title = false;
    for (int x = 130; x < 190; x++) title |= VIDEO[44 * 320 + x] == 12 || VIDEO[43 * 320 + x] == 12;
    if (VIDEO[35 * 320 + 75] == 28 && VIDEO[51 * 320 + 150] == 20 && VIDEO[51 * 320 + 244] == 20 && title)
      panel = true;
  }
  static void start() {
    shipcell.clear();
    panel = false;
    shipdots = 0;
    pc_add_clockuser({advance, nullptr});
  }
};

class Gotchya : public ::testing::Test {
 protected:
  void SetUp() override {
    pc_reset();
    program_reset();
    save = scratchdir("gotchya");
    PCOPT.save = save.string();
    PCOPT.data = QUIN_DATA_DIR;
    initVGA256();
    setpages();
    setclockint(200);
    initvars();
    frames(exppic, 4, 40);
    frames(shippic, 3, 50);
    frames(spiderpic, 8, 60);
    frames(beepic, 3, 70);
    frames(snakepic, 10, 80);
    frames(mushpic, 9, 90);
    frames(rockpic, 9, 100);
    memset(backscreen, 9, PAGESIZE);
    memcpy(VIDEO, backscreen, PAGESIZE);
    putsprcol(sx, sy, sprframe(shippic, 1), 5);
    FONTCOLOR = 15;
    FONTBACK = 70;
    sampler::start();
  }
  void TearDown() override {
    clrclockint();
  }
  bool shipgone() {
    for (int r = 0; r < 12; r++)
      for (int c = 0; c < 12; c++) {
        uint16_t o = (uint16_t)((sy + r) * 320 + sx + c);
        if (collscreen[o] == 5 || VIDEO[o] == 51) return false;  // new mushrooms may stand there
      }
    return true;
  }
  std::filesystem::path save;
};


// The setting of a loss with ships to spare: the plain panel, the ship at
// (77, 120), spider 20 standing at (250, 150), a key arriving at 2 s.
inline void resumedloss(uint32_t seed = 1) {
  ships = 3;
  cirzo = 0;
  overloads = 0;
  levelturn = 500;
  sx = 77, sy = 120;
  memcpy(VIDEO, backscreen, PAGESIZE);
  memset(collscreen, 0, PAGESIZE);
  putsprcol(sx, sy, sprframe(shippic, 1), 5);
  inv[20].x = 250, inv[20].y = 150, inv[20].state = 1;
  putsprcol(inv[20].x, inv[20].y, sprframe(spiderpic, 0), 150);
  keyat(400, 'x', 0x2D);  // 2 s: well after the explosion and the burst
  srnd(seed);
  gotchya();
}

}  // namespace gotchyafix
