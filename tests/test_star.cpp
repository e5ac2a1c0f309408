// The starfield: the 16-bit wrap, the fresh column past the page, and stars
// passing behind the collision page.
#include <gtest/gtest.h>

#include <set>

#include "effects/star.h"
#include "game/quin.h"
#include "game/reset.h"
#include "gfx/vga256.h"
#include "platform/machine/power.h"

namespace {

class Star : public ::testing::Test {
 protected:
  void SetUp() override {
    pc_reset();
    program_reset();
    setpages();
    for (uint32_t i = 0; i < PAGESIZE; i++) workscreen[i] = 7;
  }
  // The value the next draw of the shared generator will give, without drawing it.
  static int peek() {
    uint32_t keep = RNDSTATE;
    int r = rand15();
    RNDSTATE = keep;
    return r;
  }
};

struct wrapcase {
  uint16_t position, step;
  bool fresh;       // past the page: a new random column in row 0
  uint16_t landed;  // where it ends when not fresh
};

TEST_F(Star, MovesWrapsAndRestartsInRowZero) {
  const wrapcase cases[] = {
      {63700, 320, true, 0},     // 64020: past the page
      {63680, 320, true, 0},     // exactly 64000 is past it too
      {63990, 1600, false, 54},  // 65590 wraps to 54: row 0, column 54, no draw
      {63679, 320, false, 63999},
      {100, 1280, false, 1380},
  };
  srnd(31337);
  for (const auto &c : cases) {
    star[5] = {c.position, c.step, 29};
    uint32_t keep = RNDSTATE;
    uint16_t expect = c.fresh ? (uint16_t)(peek() * 320 / 32768) : c.landed;
    workscreen[c.position] = 99;
    dostar(5);
    EXPECT_EQ(star[5].position, expect) << c.position << "+" << c.step;
    EXPECT_EQ(RNDSTATE != keep, c.fresh) << "a random column only past the page";
    EXPECT_EQ(workscreen[c.position], 0) << "the old pixel is blanked";
    EXPECT_EQ(workscreen[expect], 29);
    EXPECT_EQ(star[5].step, c.step);
  }
}

TEST_F(Star, PassesBehindTheCollisionPageButStillBlanksItsOldPixel) {
  star[0] = {3200, 640, 27};
  collscreen[3840] = 3;
  workscreen[3840] = 44;
  dostar(0);
  EXPECT_EQ(star[0].position, 3840);
  EXPECT_EQ(workscreen[3200], 0);
  EXPECT_EQ(workscreen[3840], 44);
  collscreen[3840] = 0;
  dostar(0);  // the next move is drawn again
  EXPECT_EQ(workscreen[3840], 0);
  EXPECT_EQ(workscreen[4480], 27);
}

// Three draws per star in index order (position, step, colour), each scaled
// into its range.
TEST_F(Star, InitGivesEveryStarARowAboveTheLastASpeedAndAColour) {
  srnd(2024);
  uint32_t keep = RNDSTATE;
  initstars();
  std::set<uint16_t> steps;
  for (auto &s : star) {
    EXPECT_LT(s.position, 63680);
    EXPECT_EQ(s.step % 320, 0);
    EXPECT_GE(s.step, 320);
    EXPECT_LE(s.step, 1600);
    EXPECT_GE(s.colour, 24);
    EXPECT_LE(s.colour, 31);
    steps.insert(s.step);
  }
  EXPECT_EQ(steps.size(), 5u);
  RNDSTATE = keep;
  int r0 = rand15(), r1 = rand15(), r2 = rand15();
  EXPECT_EQ(star[0].position, r0 * 63680 / 32768);
  EXPECT_EQ(star[0].step, (r1 * 5 / 32768) * 320 + 320);
  EXPECT_EQ(star[0].colour, r2 * 8 / 32768 + 24);
  for (int i = 3; i < 3 * STARS; i++) rand15();
  uint32_t after = RNDSTATE;
  RNDSTATE = keep;
  initstars();
  EXPECT_EQ(RNDSTATE, after) << "300 draws in all";
}

}  // namespace
