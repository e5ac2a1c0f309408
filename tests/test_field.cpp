// The play-field screen and the sprite set, from small GD files written by
// the test.
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/fixture_field.h"

using namespace fieldtest;

namespace {

class Screen : public Field {
 protected:
  std::string dir, olddata;
  void SetUp() override {
    Field::SetUp();
    dir = scratchdir("field");
    olddata = PCOPT.data;
    PCOPT.data = dir;
  }
  void TearDown() override {
    PCOPT.data = olddata;
    Field::TearDown();
  }
  // A w x h GD file whose every pixel is `colour` (0 leaves it transparent).
  void writegd(const char *name, int w, int h, uint8_t colour) {
    FILE *f = fopen((dir + "/" + name).c_str(), "wb");
    ASSERT_NE(f, nullptr);
    fputc(0, f);
    fputc(w / 2, f);
    fputc(h / 2, f);
    std::vector<uint8_t> px((size_t)w * h, colour);
    fwrite(px.data(), 1, px.size(), f);
    fclose(f);
  }
};

// The 48 frames, each from its own file in the table's order.
TEST_F(Screen, LoadsFortyEightFramesInOrder) {
  struct set {
    const char *stem;
    int frames;
    uint8_t *table;
  } sets[] = {{"mwall", 1, wallpic},  {"shot", 1, shotpic},   {"ship", 3, shippic},
              {"rock", 9, rockpic},   {"mush", 9, mushpic},   {"snake", 10, snakepic},
              {"exp", 4, exppic},     {"spider", 8, spiderpic}, {"bee", 3, beepic}};
  uint8_t n = 1;
  for (const set &s : sets)
    for (int k = 0; k < s.frames; k++) {
      std::string name = s.frames == 1 ? std::string(s.stem) + ".gd"
                                       : std::string(s.stem) + std::to_string(k) + ".gd";
      writegd(name.c_str(), 12, 12, n++);
    }
  ASSERT_EQ(n, 49);
  resetsprites();
  loadgds();
  n = 1;
  for (const set &s : sets)
    for (int k = 0; k < s.frames; k++, n++) {
      const uint8_t *f = sprframe(s.table, k);
      EXPECT_EQ(f[0], 6);
      EXPECT_EQ(f[1], 6);
      EXPECT_EQ(f[2], n) << s.stem << " " << k;
      EXPECT_EQ(f[145], n) << s.stem << " " << k;
    }
}

TEST_F(Screen, WallsAreSolid) {
  nukes = 12;
  doleftwall();
  dorightwall();
  // Tiles from y = 189 up to 2, id 1: x 0..10 and 309..319 from row 2 to 199.
  for (int y = 2; y < 200; y++) {
    EXPECT_EQ(coll(5, y), 1) << y;
    EXPECT_EQ(coll(315, y), 1) << y;
  }
  EXPECT_EQ(coll(5, 1), 0);
  EXPECT_EQ(coll(11, 100), 0);
  EXPECT_EQ(coll(308, 100), 0);
  EXPECT_EQ(work(0, 1), 9) << "outline";
  EXPECT_EQ(work(10, 100), 70);
  EXPECT_EQ(work(5, 100), WALLC);
  EXPECT_EQ(work(312, 10), 22) << "gauge";
  EXPECT_EQ(work(314, 100), 38);
  EXPECT_EQ(work(316, 196), 26);
  EXPECT_EQ(nukes, 9) << "clamped";
  EXPECT_EQ(FONTCOLOR, 15);
  EXPECT_EQ(FONTBACK, 70);
}

// Drawn again during play, the left wall covers the spider tally.
TEST_F(Screen, LeftWallCoversTheTally) {
  doleftwall();
  for (int k = 1; k <= 10; k++) putspr(0, 192 - 4 * k, sprframe(spiderpic, 0));
  placeid(3, 100, 0, SPIDERC, 4, 4);  // and something wiped the ids there
  doleftwall();
  for (int y = 2; y < 199; y++) {
    EXPECT_NE(work(5, y), SPIDERC) << y;
    EXPECT_EQ(coll(5, y), 1) << y;
  }
}

// The back page holds the background alone; everything else is drawn on the
// display after the copy, all still black.
TEST_F(Screen, SetupScreen) {
  writegd("backgnd0.gd", 320, 200, 33);
  for (const char *n : {"quin.gd", "score0.gd", "score1.gd", "level0.gd", "level1.gd",
                        "ship-icn.gd"})
    writegd(n, 10, 8, 44);
  score = 1234;
  level = 7;
  ships = 3;
  setupscreen();
  for (int k = 0; k < 64000; k++) ASSERT_EQ(backscreen[k], 33) << k;
  EXPECT_EQ(work(100, 5), 70) << "status bar";
  EXPECT_EQ(work(0, 0), 74);
  EXPECT_EQ(work(200, 12), 66);
  EXPECT_EQ(work(23, 3), 44) << "logo";
  EXPECT_EQ(work(162, 2), 44) << "score label";
  EXPECT_EQ(work(160, 100), 33) << "field shows the background";
  EXPECT_EQ(coll(5, 100), 1);
  EXPECT_EQ(coll(160, 100), 0);
  // Inks inside a 6-pixel-high line of text starting at (x, y), w wide.
  auto inks = [&](int x, int y, int w, uint8_t colour) {
    int n = 0;
    for (int r = y; r < y + 6; r++)
      for (int c = x; c < x + w; c++) n += work(c, r) == colour;
    return n;
  };
  EXPECT_GT(inks(187, 3, 36, 15), 0) << "score";
  EXPECT_GT(inks(257, 3, 12, 15), 0) << "level";
  EXPECT_GT(inks(290, 3, 12, 15), 0) << "ships";
  EXPECT_GT(inks(312, 3, 6, 15), 0) << "nukes";
  EXPECT_EQ(inks(223, 3, 8, 15), 0) << "six digits of score, no more";
  // "'95": colour 12 at (57, 3) over a copy in colour 4 one pixel down and right.
  EXPECT_GT(inks(57, 3, 18, 12), 0);
  EXPECT_GT(inks(58, 4, 18, 4), 0);
  EXPECT_EQ(inks(57, 3, 18, 15), 0);
  int stray = 0;  // every shadow pixel has its text pixel one up and left
  for (int r = 4; r < 10; r++)
    for (int c = 58; c < 76; c++)
      if (work(c, r) == 4) stray += work(c - 1, r - 1) != 12;
  EXPECT_EQ(stray, 0) << "a copy one pixel off";
  const uint8_t *dac = pc_dac();
  for (int k = 0; k < 768; k++) ASSERT_EQ(dac[k], 0) << k;
}

}  // namespace
