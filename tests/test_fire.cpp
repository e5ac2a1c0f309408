// The fire's generator and its frame step.
#include <gtest/gtest.h>

#include <cstring>

#include "effects/fire.h"
#include "gfx/vga256.h"
#include "platform/host.h"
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
