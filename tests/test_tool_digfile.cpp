// The .dig scrambling: the loader's unscrambling undoes the tool's exactly.
#include <gtest/gtest.h>

#include <vector>

#include "drivers/digfile.h"

static std::vector<uint8_t> ramp(uint32_t len) {
  std::vector<uint8_t> v(len);
  for (uint32_t i = 0; i < len; i++) v[i] = (uint8_t)(i * 7 + (i >> 8));
  return v;
}

static void checkprefix(const std::vector<uint8_t> &src, const std::vector<uint8_t> &scr, uint32_t len) {
  static std::vector<uint8_t> got(DIGMAX + 1);
  std::copy(scr.begin(), scr.begin() + len, got.begin());
  got[len] = 0xEE;  // a guard byte just past the loaded length
  digunscramble(got.data(), len);
  ASSERT_TRUE(std::equal(got.begin(), got.begin() + len, src.begin())) << "length " << len;
  ASSERT_EQ(got[len], 0xEE) << "touched a byte past length " << len;
}

TEST(DigFile, UnscrambleUndoesScrambleForEveryLength) {
  // A file is scrambled whole and loaded cut to a slot's limit, so every
  // prefix of a scrambled buffer must unscramble to the prefix of the samples.
  // All short lengths, then a dense sweep (every 7th, the top and the limits).
  std::vector<uint8_t> src = ramp(DIGMAX), scr = src;
  digscramble(scr.data(), DIGMAX);
  for (uint32_t len = 0; len <= 2100; len++) checkprefix(src, scr, len);
  for (uint32_t len = 2101; len <= DIGMAX; len += 7) checkprefix(src, scr, len);
  for (uint32_t len : {DIGSMALL - 1, DIGSMALL, DIGSMALL + 1, DIGMAX - 2, DIGMAX - 1, DIGMAX})
    checkprefix(src, scr, len);
}

TEST(DigFile, ScrambleOfEachLengthIsInvertedByUnscramble) {
  for (uint32_t len : {0u, 1u, 2u, 3u, 4u, 700u, 15999u, 16000u, 63999u, 64000u}) {
    std::vector<uint8_t> src = ramp(len), buf = src;
    digscramble(buf.data(), len);
    digunscramble(buf.data(), len);
    EXPECT_EQ(buf, src) << "length " << len;
  }
}

TEST(DigFile, AltersAFixedSubsetOfPositions) {
  std::vector<uint8_t> buf(3000, DIGSILENCE);
  digscramble(buf.data(), (uint32_t)buf.size());
  uint32_t altered = 0;
  for (uint32_t p = 0; p < buf.size(); p++) {
    if (digaltered(p)) {
      altered++;
      EXPECT_EQ(buf[p], (uint8_t)(DIGSILENCE + digdelta(p))) << p;
      EXPECT_NE(buf[p], DIGSILENCE) << p;
    } else {
      EXPECT_EQ(buf[p], DIGSILENCE) << p;
    }
  }
  EXPECT_EQ(altered, 1000u);
}
