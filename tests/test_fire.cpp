// The fire's generator and its frame step.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "game/reset.h"
#include "effects/fire.h"
#include "gfx/vga256.h"
#include "platform/machine/clock.h"
#include "platform/machine/device.h"
#include "platform/machine/events.h"
#include "platform/machine/power.h"
#include "tests/test_events.h"
#include "platform/pc.h"

TEST(FireRandom, FirstStatesFromTheLoadSeed) {
  resetfire();
  ASSERT_EQ(SEED, 0x92485AF6u);
  const uint32_t want[] = {0xFD242D7Bu, 0x7E9216BDu, 0x3F490B5Eu};
  for (uint32_t w : want) {
    fastrand(1);
    EXPECT_EQ(SEED, w);
  }
}

TEST(FireRandom, FirstResults) {
  resetfire();
  const int r128[] = {123, 61, 94, 47, 87, 107, 53, 90};
  for (int w : r128) EXPECT_EQ(fastrand(128), w);
  resetfire();
  const int i20[] = {1, -10, 5, -2, 9, -6, 7, -7};
  for (int w : i20) EXPECT_EQ(fastintrand(20), w);
}

TEST(FireRandom, RangesHold) {
  resetfire();
  for (int k = 0; k < 5000; k++) {
    EXPECT_LT(fastrand(3), 3);
    int16_t v = fastintrand(20);
    EXPECT_GE(v, -20);
    EXPECT_LE(v, 20);
  }
}

// The frame step on the display, with a known screen and root line.
class FireFrame : public ::testing::Test {
 protected:
  uint8_t root[320];
  void SetUp() override {
    pc_reset();
    program_reset();
    WORKPAGE = VGASEG;
    VIDEO = SEGPTR(VGASEG);
    memset(VIDEO, 0, 64000);
    memset(root, 0, sizeof root);
  }
  uint8_t &px(int y, int x) { return VIDEO[y * 320 + x]; }
  void rootsat(uint8_t v) {
    for (int x = XStart; x <= XEnd; x++) root[x] = v;
  }
  void fillrow(int y, uint8_t v) { memset(VIDEO + y * 320, v, 320); }
};

TEST_F(FireFrame, HeatBelowDecayClearsStraightAbove) {
  MinY = 199;  // only the fed bottom row is read
  rootsat(6);
  for (int y = 190; y < 199; y++) fillrow(y, 99);
  fireframe(root);
  for (int x = XStart; x < XEnd; x++) {
    EXPECT_EQ(px(199, x), 6) << x;
    EXPECT_EQ(px(198, x), 0) << x;
    EXPECT_EQ(px(197, x), 99) << x;
  }
  EXPECT_EQ(px(198, XStart - 1), 99);
  EXPECT_EQ(px(198, XEnd), 99);
}

TEST_F(FireFrame, HeatAtDecayRisesOneColumnEitherWay) {
  MinY = 199;
  rootsat(7);
  fillrow(198, 99);
  fireframe(root);
  bool seen[8] = {false};
  int moved = 0;
  for (int x = 0; x < 320; x++) {
    uint8_t v = px(198, x);
    if (x < XStart - 1 || x > XEnd) {
      EXPECT_EQ(v, 99) << x;
      continue;
    }
    if (v == 99) continue;
    ASSERT_GE(v, 1) << x;
    ASSERT_LE(v, 7) << x;
    seen[v] = true;
    moved++;
  }
  for (int v = 1; v <= 7; v++) EXPECT_TRUE(seen[v]) << "no pixel lost " << 7 - v;
  // Heat reaches the column left of the area and the column XEnd, both only by drift.
  EXPECT_GT(moved, (XEnd - XStart) / 2);
}

TEST_F(FireFrame, EdgesAreDarkAndOnlyTheAreaIsRead) {
  for (int y = MinY; y <= 199; y++) {
    px(y, XEnd) = 200;
    px(y, XStart - 1) = 200;  // never read: nothing drifts out of it
  }
  fillrow(MinY - 1, 200);  // written, never read
  fillrow(MinY - 2, 77);
  fireframe(root);  // cold roots, cold screen
  for (int y = MinY; y <= 198; y++) {
    EXPECT_EQ(px(y, XEnd), 0) << y;
    EXPECT_EQ(px(y, XStart - 2), 0) << y;
    EXPECT_EQ(px(y, XStart - 1), 200) << y;
  }
  EXPECT_EQ(px(199, XEnd), 200);  // the feed stops short of XEnd
  for (int x = XStart; x < XEnd; x++) {
    EXPECT_EQ(px(MinY - 1, x), 0) << x;
    EXPECT_EQ(px(MinY - 2, x), 77) << x;
  }
}

TEST_F(FireFrame, CoolRootsNeverWarmByThemselves) {
  rootsat(10);
  for (int f = 0; f < 3; f++) {
    fireframe(root);
    for (int x = XStart; x <= XEnd; x++) ASSERT_LE(root[x], 10) << "frame " << f << " x " << x;
  }
  EXPECT_EQ(root[XStart], 0);
  EXPECT_EQ(root[XEnd], 0);
}

TEST_F(FireFrame, WarmRootsGrowAndHotRootsJitter) {
  rootsat(20);
  uint8_t before[320];
  memcpy(before, root, sizeof root);
  fireframe(root);
  int grown = 0;
  for (int x = XStart + 2; x < XEnd - 2; x++) {
    EXPECT_LE(root[x], 29) << x;
    grown += root[x] > 20;
  }
  EXPECT_GT(grown, 0);
  rootsat(250);  // capped at 255, jitter -19..+21
  fireframe(root);
  for (int x = XStart + 3; x < XEnd - 3; x++) EXPECT_GE(root[x], 80) << x;  // smoothing can halve
}

TEST_F(FireFrame, FreshRootsAreBelow128AndSeedCarriesOn) {
  fireroots(root);
  for (int x = XStart; x <= XEnd; x++) EXPECT_LT(root[x], 128);
  uint32_t s = SEED;
  EXPECT_NE(s, 0x92485AF6u);
  fireroots(root);
  EXPECT_NE(SEED, s);  // a second run continues the sequence
}

// The whole effect on the machine: keys typed before it are dropped, a key
// typed during it ends it and is still waiting, and time passes frame by frame.
TEST_F(FireFrame, RunsUntilAKeyAndLeavesItWaiting) {
  initVGA256();
  pc_key('a', 30);  // typed before the fire: discarded
  keyat(40, 'x', 45);
  uint32_t s0 = SEED;
  dofire();
  EXPECT_GE(pc_now(), 40 * PC_SCRIPTTICK);
  ASSERT_TRUE(kbhit());
  EXPECT_EQ(getch(), 'x');
  EXPECT_FALSE(kbhit());
  EXPECT_NE(SEED, s0);
  // The heat has risen above the bottom row.
  int warm = 0;
  for (int x = XStart; x < XEnd; x++) warm += px(190, x) > 0;
  EXPECT_GT(warm, 0);
}

TEST_F(FireFrame, AClickEndsIt) {
  initVGA256();
  postat(20, EV_DOWN, 1);
  dofire();
  EXPECT_GE(pc_now(), 20 * PC_SCRIPTTICK);
  EXPECT_FALSE(kbhit());
}

// One frame per 70 Hz retrace: the fed bottom row, new every frame, changes
// about 70 times in a second.
namespace {
std::vector<uint8_t> FEED;
int FEEDS;
void watchfeed(int64_t, int64_t) {
  if (memcmp(FEED.data(), VIDEO + 199 * 320, 320) != 0) {
    FEED.assign(VIDEO + 199 * 320, VIDEO + 200 * 320);
    FEEDS++;
  }
}
}  // namespace

TEST_F(FireFrame, OneFramePerRetrace) {
  initVGA256();
  FEED.assign(320, 0);
  FEEDS = 0;
  pc_add_clockuser({watchfeed, nullptr});
  keyat(200, 'x', 45);  // one second
  dofire();
  double secs = (double)pc_now() / PC_PITHZ;
  EXPECT_GE(secs, 1.0);
  EXPECT_NEAR(FEEDS, 70.0 * secs, 3.0);
}
