// The dot dissolve: where the dots fly, when they land, and the notes they strike.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "drivers/adlib.h"
#include "drivers/clock.h"
#include "effects/happydot.h"
#include "fmwatch.h"
#include "game/quin.h"
#include "game/reset.h"
#include "gfx/vga256.h"
#include "platform/machine/clock.h"
#include "platform/machine/power.h"
#include "platform/pc.h"
#include "tests/fixture_gfx.h"

namespace {

struct pixel {
  int col, row;
  uint8_t colour;
};

// A 12 x 12 sprite holding only the given pixels.
std::vector<uint8_t> sprite(const std::vector<pixel> &pixels) {
  std::vector<uint8_t> s(146, 0);
  s[0] = 6;
  s[1] = 6;
  for (auto &p : pixels) s[2 + p.row * 12 + p.col] = p.colour;
  return s;
}

class HappyDot : public gfxtest {
 protected:
  void SetUp() override {
    gfxtest::SetUp();
    start();
  }
  // A fresh machine for the next case.
  void again() {
    fresh();
    start();
  }
  void start() {
    // A background with no colour above 99, so every dot colour stands out.
    for (uint32_t i = 0; i < PAGESIZE; i++) VIDEO[i] = (uint8_t)(i * 7 % 97);
    memcpy(before, VIDEO, PAGESIZE);
    fmwatch::start();
  }
  uint8_t at(int x, int y) { return VIDEO[y * 320 + x]; }
  uint8_t before[PAGESIZE];
};

TEST_F(HappyDot, EveryDotLandsOnItsPixelInOneBatch) {
  std::vector<pixel> px;
  for (int r = 0; r < 12; r++)
    for (int c = 0; c < 12; c++)
      if ((c + r) % 3) px.push_back({c, r, (uint8_t)(100 + r * 12 + c)});
  auto s = sprite(px);
  srnd(77);
  happydotspr(150, 80, s.data(), 146);
  for (auto &p : px) EXPECT_EQ(at(150 + p.col, 80 + p.row), p.colour) << p.col << "," << p.row;
  EXPECT_EQ(fmwatch::count(0), DOTSTEPS);  // one batch of 128 steps
  EXPECT_EQ((int)fmwatch::strikes.size(), DOTSTEPS);
}

// One dot: it starts at (x, y) drawn from the generator in that order, is
// never drawn at its start, moves 1/128 of the way a step and leaves the
// screen as it found it apart from its own pixel. A dot whose start is its
// target stands on that pixel from the first step on.
TEST_F(HappyDot, ASingleDotFliesStraightAndPutsBackWhatItCrossed) {
  for (bool still : {false, true}) {
    SCOPED_TRACE(still ? "start on the target" : "start elsewhere");
    again();
    srnd(4242);
    uint32_t keep = RNDSTATE;
    const int startx = rand15() * 320 / 32768, starty = rand15() * 200 / 32768;
    RNDSTATE = keep;
    const int x = still ? startx - 3 : 40, y = still ? starty - 5 : 150;
    const int tx = x + 3, ty = y + 5;
    ASSERT_EQ(startx == tx && starty == ty, still);
    auto s = sprite({{3, 5, 200}});

    int strikes = 0, wrong = 0;
    fmwatch::onstrike = [&](const fmstrike &) {
      int k = strikes++;  // steps taken so far
      int found = 0, where = -1;
      for (uint32_t i = 0; i < PAGESIZE; i++)
        if (VIDEO[i] == 200) found++, where = (int)i;
      if (k == 0) {
        wrong += found != 0;
        return;
      }
      int px = (startx * 128 + k * (tx - startx)) / 128, py = (starty * 128 + k * (ty - starty)) / 128;
      wrong += found != 1 || where != py * 320 + px;
    };
    happydotspr((int16_t)x, (int16_t)y, s.data(), 146);
    EXPECT_EQ(strikes, DOTSTEPS);
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(RNDSTATE, keep * 22695477u * 22695477u + 22695477u + 1u) << "two draws per dot";
    EXPECT_EQ(at(tx, ty), 200);
    VIDEO[ty * 320 + tx] = before[ty * 320 + tx];
    EXPECT_EQ(memcmp(VIDEO, before, PAGESIZE), 0);
  }
}

// Step k strikes voice 0 with octave 20 and note k, then pauses for nominal
// 1: at most 2 ms under the 200 Hz clock, and never nothing.
TEST_F(HappyDot, EachStepStrikesItsNoteAndPausesBriefly) {
  setclockint(200);
  std::vector<int64_t> when;
  fmwatch::onstrike = [&](const fmstrike &) { when.push_back(pc_now()); };
  auto s = sprite({{0, 0, 150}, {11, 11, 151}});
  happydotspr(60, 60, s.data(), 146);
  int64_t end = pc_now();
  clrclockint();
  std::vector<fmstrike> got = fmwatch::strikes;
  fmwatch::start();
  for (int k = 0; k < DOTSTEPS; k++) dovoice(0, 20, (uint16_t)k);
  ASSERT_EQ(got.size(), fmwatch::strikes.size());
  for (size_t k = 0; k < got.size(); k++) {
    EXPECT_EQ(got[k].voice, 0) << "step " << k;
    EXPECT_EQ(got[k].block, fmwatch::strikes[k].block) << "step " << k;
    EXPECT_EQ(got[k].fnum, fmwatch::strikes[k].fnum) << "step " << k;
  }
  when.push_back(end);
  for (size_t k = 1; k < when.size(); k++) {
    double ms = (when[k] - when[k - 1]) * 1000.0 / PC_PITHZ;
    EXPECT_GT(ms, 0.0) << "step " << k;
    EXPECT_LE(ms, 2.0) << "step " << k;
  }
}

TEST_F(HappyDot, ASpriteWithNoVisiblePixelStillStrikes128Notes) {
  auto s = sprite({});
  uint32_t keep = RNDSTATE;
  happydotspr(100, 100, s.data(), 146);
  EXPECT_EQ(fmwatch::count(0), DOTSTEPS);
  EXPECT_EQ((int)fmwatch::strikes.size(), DOTSTEPS);
  EXPECT_EQ(RNDSTATE, keep) << "no dot, no random draw";
  EXPECT_EQ(memcmp(VIDEO, before, PAGESIZE), 0);
}

// Five dots two a batch: three waves in column order (top to bottom within
// a column), each wave's dots staying put while the next one flies.
TEST_F(HappyDot, ASmallBatchComesInWavesInColumnOrder) {
  const std::vector<pixel> order = {
      {0, 4, 101}, {2, 1, 102}, {2, 9, 103}, {7, 0, 104}, {11, 11, 105}};
  auto s = sprite({order[3], order[1], order[4], order[0], order[2]});
  const int x = 200, y = 20;
  int strikes = 0;
  std::vector<std::vector<bool>> landed;  // at the first strike of each wave
  fmwatch::onstrike = [&](const fmstrike &) {
    if (strikes++ % DOTSTEPS) return;
    std::vector<bool> l;
    for (auto &p : order) l.push_back(at(x + p.col, y + p.row) == p.colour);
    landed.push_back(l);
  };
  srnd(9);
  happydotspr(x, y, s.data(), 2);
  EXPECT_EQ(strikes, 3 * DOTSTEPS);
  ASSERT_EQ(landed.size(), 3u);
  for (int wave = 0; wave < 3; wave++)
    for (int j = 0; j < 5; j++)
      EXPECT_EQ(landed[wave][j], j < 2 * wave) << "wave " << wave << " dot " << j;
  for (auto &p : order) EXPECT_EQ(at(x + p.col, y + p.row), p.colour);
}

// A batch exactly as large as the sprite's visible pixels leaves the scan
// inside the sprite, so an empty batch of 128 steps follows.
TEST_F(HappyDot, ABatchThatJustFitsIsFollowedByAnEmptyOne) {
  auto s = sprite({{1, 1, 120}, {5, 5, 121}});
  happydotspr(10, 10, s.data(), 2);
  EXPECT_EQ(fmwatch::count(0), 2 * DOTSTEPS);
  EXPECT_EQ(at(11, 11), 120);
  EXPECT_EQ(at(15, 15), 121);
}

TEST_F(HappyDot, NoMemoryForTheDotsIsFatal) {
  auto s = sprite({{1, 1, 120}});
  EXPECT_FATAL(
      {
        while (farcoreleft() >= 16) farmalloc(farcoreleft());
        happydotspr(10, 10, s.data(), 146);
      },
      "malloc failed in happydotspr\\(\\) \\[ABORTED: not enough memory!\\]");
}

}  // namespace
