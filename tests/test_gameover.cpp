// The statistics panel's lines and the inspection keys that do nothing.
#include <gtest/gtest.h>

#include <cstring>

#include "game/front.h"
#include "game/quin.h"
#include "game/reset.h"
#include "gfx/vga256.h"
#include "platform/machine/events.h"
#include "platform/machine/power.h"
#include "tests/test_events.h"
#include "platform/pc.h"

TEST(GameOverStats, Lines) {
  struct {
    uint16_t shots, hits;
    const char *s, *k, *r;
  } cases[] = {
      {0, 0, "SHOTS: 0000", "KILLS: 0000", "RATIO: 000%"},  // divisor 1
      {1000, 700, "SHOTS: 1000", "KILLS: 0700", "RATIO: 070%"},
      {7, 3, "SHOTS: 0007", "KILLS: 0003", "RATIO: 042%"},   // truncated
      {0, 5, "SHOTS: 0000", "KILLS: 0005", "RATIO: 500%"},
      {40000, 40000, "SHOTS: 40000", "KILLS: 40000", "RATIO: 100%"},  // no 16-bit overflow
  };
  for (auto c : cases) {
    resetstate();
    shots = c.shots;
    hits = c.hits;
    char s[32], k[32], r[32];
    statlines(s, k, r, sizeof s);
    EXPECT_STREQ(s, c.s);
    EXPECT_STREQ(k, c.k);
    EXPECT_STREQ(r, c.r);
  }
}

// Upper-case letters and other keys show nothing: the screen stays as it was.
TEST(GameOverKeys, OnlyLowerCaseCommandsShowAScreen) {
  pc_reset();
  program_reset();
  initVGA256();
  for (int i = 0; i < 64000; i++) VIDEO[i] = (uint8_t)(i * 7);
  uint8_t before[64000];
  memcpy(before, VIDEO, 64000);
  const uint8_t keys[] = {'D', 'C', 'S', 'H', 'M', 'Q', 'R', 'x', 1, 2, 27, 32, 0xC5};
  for (uint8_t k : keys) {
    dokeys(k);
    EXPECT_EQ(memcmp(before, VIDEO, 64000), 0) << (int)k;
  }
}

// While an inspection screen is up, the dump hook takes a look at the display.
static uint8_t SEEN[64000];
static void look(FILE *) { memcpy(SEEN, VIDEO, 64000); }

// 'c' shows the collision page and gives the screen back after a key.
TEST(GameOverKeys, CollisionPageScreen) {
  pc_reset();
  program_reset();
  initVGA256();
  setpages();
  memset(VIDEO, 9, 64000);
  memset(collscreen, 0, 64000);
  collscreen[50 * 320 + 60] = 150;
  pc_set_dump_hook(look);
  dumpat(10);
  keyat(20, ' ', 57);
  dokeys('c');
  pc_set_dump_hook(nullptr);
  EXPECT_EQ(memcmp(SEEN, collscreen, 64000), 0);
  for (int i = 0; i < 64000; i++) ASSERT_EQ(VIDEO[i], 9) << i;
  EXPECT_FALSE(kbhit());
}
