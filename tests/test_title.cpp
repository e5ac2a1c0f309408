// The title screen's keys and its crawling spiders.
#include <gtest/gtest.h>

#include <cstring>

#include "game/front.h"
#include "game/quin.h"
#include "game/sprite.h"
#include "game/reset.h"
#include "gfx/vga256.h"
#include "platform/machine/power.h"
#include "platform/pc.h"
#include "tests/fixture_gfx.h"

class Title : public gfxtest {
 protected:
  // What "Speed: <name>" looks like when drawn on a clean screen.
  static void speedpicture(const char *nm, uint8_t *out) {
    uint8_t keep[64000];
    memcpy(keep, VIDEO, 64000);
    memset(VIDEO, 0, 64000);
    FONTCOLOR = 2;
    FONTBACK = 24;
    gprintfxy(121, 110, "Speed: %s", nm);
    memcpy(out, VIDEO, 64000);
    memcpy(VIDEO, keep, 64000);
  }
};

TEST_F(Title, SpeedKeys) {
  struct {
    int key;
    uint8_t speed;
    uint8_t play;
  } cases[] = {
      {'4', 2, 0}, {'0', 2, 0}, {'9', 2, 0}, {'x', 2, 0},
      {'1', 1, 0}, {'3', 3, 0}, {'2', 2, 0}, {' ', 2, 1},
  };
  for (auto c : cases) {
    resetstate();
    EXPECT_EQ(titlekey(c.key), c.play) << (char)c.key;
    EXPECT_EQ(speed, c.speed) << (char)c.key;
  }
}

TEST_F(Title, OneShowsFast) {
  memset(VIDEO, 0, 64000);
  EXPECT_EQ(titlekey('4'), 0);
  uint8_t blank[64000] = {0};
  EXPECT_EQ(memcmp(VIDEO, blank, 64000), 0);  // an ignored key draws nothing
  titlekey('1');
  EXPECT_EQ(speed, 1);
  EXPECT_STREQ(speedname[speed], "Fast! ");
  static uint8_t want[64000];
  speedpicture("Fast! ", want);
  EXPECT_EQ(memcmp(VIDEO, want, 64000), 0);
}

TEST(TitleNames, AllSixCharacters) {
  for (int i = 0; i < 5; i++) EXPECT_EQ(strlen(speedname[i]), 6u) << i;
  EXPECT_EQ(speedname[1][0], 'F');
  EXPECT_EQ(speedname[2][0], 'N');
  EXPECT_EQ(speedname[3][0], 'S');
}

// A spider frame: a filled 12 x 12 block of one colour.
static void solidframes() {
  for (int f = 0; f < 8; f++) {
    uint8_t *p = sprframe(spiderpic, f);
    p[0] = 6;
    p[1] = 6;
    memset(p + 2, 40 + f, 144);
  }
}

TEST_F(Title, SpiderStepsTowardsItsTargetAndCyclesFrames) {
  solidframes();
  memset(collscreen, 0, 64000);
  ts[1] = {100, 100, 103, 98, 0, 5};
  const int wantx[] = {101, 102, 103, 103};
  const int wanty[] = {99, 98, 98, 98};
  for (int k = 0; k < 4; k++) {
    dotitlespider(1);
    if (k < 3) {
      EXPECT_EQ(ts[1].x, wantx[k]) << k;
      EXPECT_EQ(ts[1].y, wanty[k]) << k;
    }
    EXPECT_EQ(ts[1].count, k + 1);
  }
  // On its target at the fourth step: a new target was drawn and one step taken.
  EXPECT_LE(abs(ts[1].x - 103), 1);
  EXPECT_LE(abs(ts[1].y - 98), 1);
  // The fourth step drew frame 5 + 3 mod 3 = 5; only the spider's own cell is marked.
  EXPECT_EQ(VIDEO[ts[1].y * 320 + ts[1].x], 45);
  EXPECT_EQ(collscreen[ts[1].y * 320 + ts[1].x], 151);
  int marked = 0;
  for (int i = 0; i < 64000; i++) marked += collscreen[i] == 151;
  EXPECT_EQ(marked, 144);
}

TEST_F(Title, SpiderPassesBehindThePanel) {
  solidframes();
  memset(collscreen, 0, 64000);
  memset(backscreen, 3, 64000);
  memset(VIDEO, 3, 64000);
  uint16_t page = WORKPAGE;
  WORKPAGE = COLLPAGE;
  bar(110, 50, 100, 100, 1);
  WORKPAGE = page;
  ts[0] = {104, 60, 200, 60, 0, 0};  // walks right into the panel
  for (int k = 0; k < 40; k++) dotitlespider(0);
  for (int y = 50; y < 150; y++)
    for (int x = 110; x < 210; x++) {
      ASSERT_EQ(collscreen[y * 320 + x], 1) << x << "," << y;
      ASSERT_EQ(VIDEO[y * 320 + x], 3) << x << "," << y;
    }
  // Left of the panel the old images are erased back to the background.
  for (int y = 60; y < 72; y++)
    for (int x = 104; x < 110; x++) ASSERT_EQ(VIDEO[y * 320 + x], 3) << x << "," << y;
}
