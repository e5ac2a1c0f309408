// The resource archive: index look-up, the archive loaders and their errors.
#include "tests/fixture_gfx.h"

struct gfxres : gfxtest {
  std::vector<uint8_t> data;
  void SetUp() override {
    gfxtest::SetUp();
    data.resize(2000);
    for (size_t i = 0; i < data.size(); i++) data[i] = (uint8_t)(i % 64);
    // a 12 x 12 picture at 1000
    data[1000] = 0, data[1001] = 6, data[1002] = 6;
    for (int i = 0; i < 144; i++) data[1003 + i] = (uint8_t)(i + 1);
    data[1500] = 1;  // not a GD file
    put("arc.res", data);
  }
};

TEST_F(gfxres, PaletteEntryReadsItsBytesFromItsOffset) {
  puttext("arc.rd", "768 120 pal\n146 1000 pic\n");
  openres("arc");
  EXPECT_STREQ(RESNAME, "arc.res");
  rloadpalette("pal");
  EXPECT_EQ(std::vector<uint8_t>(PALETTE, PALETTE + 768),
            std::vector<uint8_t>(data.begin() + 120, data.begin() + 888));
  EXPECT_EQ(std::vector<uint8_t>(pc_dac(), pc_dac() + 768),
            std::vector<uint8_t>(data.begin() + 120, data.begin() + 888));
  EXPECT_EQ(FLEN, 768);
  uint8_t frame[GDFRAME];
  rloadgd("pic", frame);
  EXPECT_EQ(FLEN, 146);
  EXPECT_EQ(frame[0], 6);
  EXPECT_EQ(frame[2], 1);
  EXPECT_EQ(frame[145], 144);
  closeres();
  EXPECT_EQ(FRD, nullptr);
  EXPECT_STREQ(RESNAME, "arc.res") << "RESNAME and FLEN keep their values";
  EXPECT_EQ(FLEN, 146);
}

TEST_F(gfxres, LookUpRules) {
  struct {
    const char *index, *name;
    long offset;  // -1: not found
  } cases[] = {
      {"1 10 a\n1 20 a\n", "a", 10},           // the first of two wins
      {"1 10 a\n1 20 b", "b", 20},             // last line without a line break
      {"1 10 a\n1 20 b\n", "b", 20},
      {"1 10 Pic\n", "pic", -1},               // case matters
      {"1 10 pic\n", "pi", -1},                // whole names only
      {"  -3   +30\tname\r\n", "name", 30},    // signs, tabs, CR
      {"1 10 a\n garbage here\n1 20 b\n", "b", -1},  // the scan stops at what it cannot read
      {"", "a", -1},
  };
  put("t.res", data);
  for (auto &c : cases) {
    puttext("t.rd", c.index);
    openres("t");
    FILE *f = ropen(c.name);
    if (c.offset < 0) {
      EXPECT_EQ(f, nullptr) << c.index;
    } else {
      ASSERT_NE(f, nullptr) << c.index;
      EXPECT_EQ(ftell(f), c.offset) << c.index;
      fclose(f);
    }
    closeres();
  }
}

TEST_F(gfxres, NamesUpTo79Characters) {
  std::string n79(79, 'n'), n80(80, 'n');
  put("long.res", data);
  puttext("long.rd", "5 7 " + n79 + "\n");
  openres("long");
  FILE *f = ropen(n79.c_str());
  ASSERT_NE(f, nullptr);
  EXPECT_EQ(ftell(f), 7);
  fclose(f);
  closeres();
  // the original read any length into its 80 bytes
  puttext("long.rd", "5 7 " + n80 + "\n");
  openres("long");
  EXPECT_FATAL(ropen(n80.c_str()), "too long.*long\\.res\n$");
}

TEST_F(gfxres, Errors) {
  EXPECT_FATAL(openres("nothere"), "^Can't open resource file: nothere\\.rd\n$");
  EXPECT_FATAL(openres("tenletters"), "tenletters\n$");
  puttext("arc.rd", "768 120 pal\n146 1500 bad\n");
  openres("arc");
  uint8_t frame[GDFRAME];
  EXPECT_FATAL(rloadpalette("nope"), "^Can't open palette file: nope\n$");
  EXPECT_FATAL(rloadgd("nope", frame), "^Can't open GD file: nope\n$");
  EXPECT_FATAL(rloadgd("bad", frame), "^Not a valid GD \\(type 0\\) file: bad\n$");
  EXPECT_FATAL(rloadgd("pal", frame), "pal\n$");  // 0, 1, 2: a 2 x 4 picture, not a frame
  puttext("lone.rd", "1 0 x\n");
  openres("lone");
  EXPECT_FATAL(ropen("x"), "^Can't open resource file: lone\\.res\n$");
}
