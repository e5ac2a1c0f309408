// Screen swap files: the work page to disk and back.
#include "tests/fixture_gfx.h"

using gfxswap = gfxtest;

TEST_F(gfxswap, SaveThenLoadGivesThePageBack) {
  // The pattern changes from byte to byte and row to row, so a shifted or misaligned page would
  // not compare equal.
  for (int i = 0; i < 64000; i++) screen()[i] = (uint8_t)(i * 13 / 7);
  std::vector<uint8_t> page(screen(), screen() + 64000);
  savescreen("screen.swp");
  std::vector<uint8_t> f = get("screen.swp");
  ASSERT_EQ(f.size(), 64000u);
  // The file is the bare page without a header: pixel (201, 57) sits at byte 18441.
  EXPECT_EQ(f[57 * 320 + 201], pix(201, 57));
  EXPECT_EQ(f, page);
  // Overwriting the screen ensures that the match below comes from the file.
  bar(0, 0, 320, 200, 3);
  loadscreen("screen.swp");
  EXPECT_EQ(std::vector<uint8_t>(screen(), screen() + 64000), page);
}

TEST_F(gfxswap, ShortFileReplacesOnlyWhatItHolds) {
  put("part.swp", std::vector<uint8_t>(1000, 9));
  memset(screen(), 4, 64000);
  loadscreen("part.swp");
  // Offset 999 is the last byte the file supplies; from 1000 on the old 4 stays.
  EXPECT_EQ(screen()[999], 9);
  EXPECT_EQ(screen()[1000], 4);
  EXPECT_EQ(screen()[63999], 4);
}

TEST_F(gfxswap, SaveAndLoadTheWorkPageWhereverItIs) {
  WORKPAGE = BACKPAGE;
  memset(backscreen, 6, 64000);
  savescreen("b.swp");
  // Switching pages between the calls shows that each uses the WORKPAGE current at that moment.
  WORKPAGE = COLLPAGE;
  loadscreen("b.swp");
  EXPECT_EQ(collscreen[63999], 6);
  EXPECT_EQ(pix(0, 0), 0) << "the display was not touched";
}

TEST_F(gfxswap, MissingFileIsFatal) {
  EXPECT_FATAL(loadscreen("never.swp"),
               "^Can't open screen swap file \\(Drive maybe full!\\): never\\.swp\n$");
}
