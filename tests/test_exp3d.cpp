// The panel burst: the number of growth steps in each phase, the blips that
// climb with them, and the panel it leaves; the ship zoom.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "drivers/adlib.h"
#include "drivers/clock.h"
#include "effects/star.h"
#include "fmwatch.h"
#include "game/quin.h"
#include "game/reset.h"
#include "gfx/vga256.h"
#include "platform/machine/clock.h"
#include "platform/machine/device.h"
#include "platform/machine/options.h"
#include "platform/machine/power.h"
#include "platform/pc.h"
#include "tests/fixture_gfx.h"

namespace {

class Exp3D : public gfxtest {
 protected:
  void SetUp() override {
    gfxtest::SetUp();
    start();
  }
  // A fresh machine for the next case.
  static void again() {
    fresh();
    start();
  }
  // The screen in colour 3, the FM chip watched.
  static void start() {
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
    again();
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

// The blips: dovoice(1, 10, m / 2) in the height phase and dovoice(1, 11,
// m / 2) in the width phase, m growing by a 32nd of the dimension plus one;
// each after a pause of nominal 75, 10 to 15 ms under the 200 Hz clock.
TEST_F(Exp3D, BlipsClimbWithTheBarAfterEachPause) {
  for (const auto &b : BURSTS) {
    if (b.heightsteps + b.widthsteps == 0) continue;
    again();
    SCOPED_TRACE(testing::Message() << b.w << " x " << b.h);
    setclockint(200);
    std::vector<int64_t> when;
    fmwatch::onstrike = [&](const fmstrike &) { when.push_back(pc_now()); };
    int64_t t0 = pc_now();
    exp3D(b.x, b.y, b.w, b.h, 28, 20, 24);
    clrclockint();
    std::vector<fmstrike> got = fmwatch::strikes;
    fmwatch::start();
    std::vector<int> ms;
    for (int m = 4; m < b.h / 2; m += b.h / 32 + 1) ms.push_back(m), dovoice(1, 10, (uint16_t)(m / 2));
    for (int m = 4; m < b.w / 2; m += b.w / 32 + 1) ms.push_back(m), dovoice(1, 11, (uint16_t)(m / 2));
    ASSERT_EQ((int)ms.size(), b.heightsteps + b.widthsteps);
    ASSERT_EQ(got.size(), fmwatch::strikes.size());
    for (size_t k = 0; k < got.size(); k++) {
      EXPECT_EQ(got[k].voice, 1);
      EXPECT_EQ(got[k].block, fmwatch::strikes[k].block) << "blip " << k << ", m = " << ms[k];
      EXPECT_EQ(got[k].fnum, fmwatch::strikes[k].fnum) << "blip " << k << ", m = " << ms[k];
    }
    ASSERT_EQ(when.size(), got.size());
    for (size_t k = 0; k < when.size(); k++) {
      double gap = (when[k] - (k ? when[k - 1] : t0)) * 1000.0 / PC_PITHZ;
      EXPECT_GE(gap, 10.0 - 0.01) << "blip " << k;
      EXPECT_LE(gap, 15.0 + 0.01) << "blip " << k;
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
    again();
    bar3D(b.x, b.y, b.w, b.h, 20, 28, 22);
    std::vector<uint8_t> plain(VIDEO, VIDEO + PAGESIZE);
    again();
    exp3D(b.x, b.y, b.w, b.h, 20, 28, 22);
    EXPECT_EQ(memcmp(VIDEO, plain.data(), PAGESIZE), 0) << b.w << " x " << b.h;
  }
}

// The zoom: the ship, a plain square here, shrinks by one pixel a frame from
// 190 to 2, centred and drifting up, among the stars; then the parked screen
// comes back under the standard palette.
struct zoomwatch {
  static inline std::set<int> sizes;
  static inline int misplaced = 0, starpixels = 0;
  static void advance(int64_t, int64_t) {
    // Rows 0 and 1 are left out: the largest frames reach past row 199 and
    // wrap into the top of the segment.
    int x0 = 320, y0 = 200, x1 = -1, y1 = -1, stars = 0;
    for (int y = 2; y < 200; y++)
      for (int x = 0; x < 320; x++) {
        uint8_t c = VIDEO[y * 320 + x];
        if (c == 51) x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
        stars += c >= 24 && c <= 31;
      }
    starpixels = std::max(starpixels, stars);
    if (x1 < 0) return;
    int n = x1 - x0 + 1;
    sizes.insert(n);
    misplaced += x0 != 160 - n / 2 || y0 != n / 16 + 5 || y1 != std::min(y0 + n - 1, 199);
  }
};

TEST_F(Exp3D, ShipZoomShrinksTheShipIntoTheStars) {
  std::vector<uint8_t> pal(768);
  for (int i = 0; i < 768; i++) pal[i] = (uint8_t)(i * 5 % 64);
  put("standard.pd", pal);
  uint8_t *ship = sprframe(shippic, 1);
  ship[0] = ship[1] = 6;
  memset(ship + 2, 51, 144);
  for (uint32_t i = 0; i < PAGESIZE; i++) workscreenraw[i] = (uint8_t)(i % 251 == 51 ? 52 : i % 251);
  setclockint(200);
  zoomwatch::sizes.clear();
  zoomwatch::misplaced = zoomwatch::starpixels = 0;
  pc_add_clockuser({zoomwatch::advance, nullptr});
  int64_t t0 = pc_now();
  shipzoomin();
  double ms = (pc_now() - t0) * 1000.0 / PC_PITHZ;
  clrclockint();
  std::set<int> all;
  for (int n = 2; n <= 190; n++) all.insert(n);
  EXPECT_EQ(zoomwatch::sizes, all) << "every frame from 190 down to 2";
  EXPECT_EQ(zoomwatch::misplaced, 0);
  EXPECT_GT(zoomwatch::starpixels, 50);
  EXPECT_GE(ms, 189 * 10.0) << "at least 2 ticks a frame";
  EXPECT_EQ(memcmp(VIDEO, workscreenraw, PAGESIZE), 0);
  EXPECT_EQ(memcmp(PALETTE, pal.data(), 768), 0);
  EXPECT_EQ(memcmp(pc_dac(), pal.data(), 768), 0) << "faded in";
}

}  // namespace
