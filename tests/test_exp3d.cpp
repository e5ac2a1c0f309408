// The panel burst: the number of growth steps in each phase, the blips that
// climb with them, and the panel it leaves; the ship zoom.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "drivers/adlib.h"
#include "drivers/clock.h"
#include "effects/star.h"
#include "fmwatch.h"
#include "game/quin.h"
#include "gfx/vga256.h"
#include "platform/host.h"
#include "platform/pc.h"

namespace {

class Exp3D : public ::testing::Test {
 protected:
  void SetUp() override {
    pc_reset();
    vga256reset();
    resetstate();
    resetadlib();
    initVGA256();
    setpages();
    memset(VIDEO, 3, PAGESIZE);
    fmwatch::start();
  }
};

struct burst {
  int16_t x, y, w, h;
  int heightsteps, widthsteps;
};

// Every panel the front end opens, and the small ones around the threshold.
const burst BURSTS[] = {
    {75, 35, 170, 17, 4, 14},   {75, 35, 170, 150, 15, 14}, {110, 50, 100, 100, 12, 12},
    {120, 55, 80, 21, 6, 12},   {80, 30, 160, 130, 13, 13}, {90, 35, 140, 15, 3, 14},
    {100, 50, 120, 100, 12, 14}, {115, 55, 90, 90, 14, 14}, {10, 10, 9, 9, 0, 0},
    {10, 10, 8, 3, 0, 0},       {10, 10, 10, 10, 1, 1},     {10, 10, 170, 9, 0, 14},
};

// Each blip sounds after its bar: at a height-phase blip the centre column is
// still untouched (the strip lies just left of it), at a width-phase blip the
// band covers it.
TEST_F(Exp3D, StepsOfEachPhase) {
  for (const auto &b : BURSTS) {
    SetUp();
    const int cx = b.x + b.w / 2, cy = b.y + b.h / 2;
    int hsteps = 0, wsteps = 0, late = 0;
    std::vector<fmstrike> hs, ws;
    fmwatch::onstrike = [&](const fmstrike &s) {
      if (s.voice != 1) return;
      if (VIDEO[cy * 320 + cx] == 24) {
        wsteps++;
        ws.push_back(s);
      } else {
        hsteps++;
        late += wsteps > 0;
        hs.push_back(s);
      }
    };
    exp3D(b.x, b.y, b.w, b.h, 28, 20, 24);
    SCOPED_TRACE(testing::Message() << b.w << " x " << b.h);
    EXPECT_EQ(hsteps, b.heightsteps);
    EXPECT_EQ(wsteps, b.widthsteps);
    EXPECT_EQ(late, 0) << "the height phase comes first";
    EXPECT_EQ((int)fmwatch::strikes.size(), b.heightsteps + b.widthsteps) << "voice 1 only";
    // The first note of each phase is 2 (m = 4); the width phase sounds a
    // block higher (octave argument 11 against 10).
    if (!hs.empty()) {
      EXPECT_EQ(hs[0].block, 2);
    }
    if (!ws.empty()) {
      EXPECT_EQ(ws[0].block, 3);
    }
    if (!hs.empty() && !ws.empty()) {
      EXPECT_EQ(hs[0].fnum, ws[0].fnum);
    }
  }
}

TEST_F(Exp3D, HeightStepsOf17AreFourStripsOfGrowingHeight) {
  const int cx = 75 + 85, cy = 35 + 8;
  std::vector<int> heights;
  fmwatch::onstrike = [&](const fmstrike &s) {
    if (VIDEO[cy * 320 + cx] == 24) return;  // width phase
    int top = cy, bottom = cy;
    while (VIDEO[(top - 1) * 320 + cx - 1] == 24) top--;
    while (VIDEO[(bottom + 1) * 320 + cx - 1] == 24) bottom++;
    heights.push_back(bottom - top + 1);
    EXPECT_EQ(VIDEO[cy * 320 + cx - 5], 3) << "4 pixels wide";
    EXPECT_EQ(VIDEO[cy * 320 + cx - 4], 24);
  };
  exp3D(75, 35, 170, 17, 28, 20, 24);
  EXPECT_EQ(heights, (std::vector<int>{8, 10, 12, 14}));  // 2m for m = 4, 5, 6, 7
}

TEST_F(Exp3D, EndsAsAPlainBar3D) {
  for (const auto &b : BURSTS) {
    if (b.w < 8) continue;
    SetUp();
    bar3D(b.x, b.y, b.w, b.h, 20, 28, 22);
    std::vector<uint8_t> plain(VIDEO, VIDEO + PAGESIZE);
    SetUp();
    exp3D(b.x, b.y, b.w, b.h, 20, 28, 22);
    EXPECT_EQ(memcmp(VIDEO, plain.data(), PAGESIZE), 0) << b.w << " x " << b.h;
  }
}

}  // namespace
