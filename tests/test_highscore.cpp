// The score file, the insertion rule and name entry.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "game/front.h"
#include "game/highscore.h"
#include "game/quin.h"
#include "game/reset.h"
#include "gfx/vga256.h"
#include "platform/machine/events.h"
#include "platform/machine/options.h"
#include "platform/machine/power.h"
#include "platform/pc.h"
#include "tests/harness.h"

namespace {

std::vector<uint8_t> record(const char *nm, uint32_t s, uint8_t lv, char mark) {
  std::vector<uint8_t> r(17, 0);
  memcpy(r.data(), nm, strnlen(nm, 11));
  for (int k = 0; k < 4; k++) r[11 + k] = (uint8_t)(s >> (8 * k));
  r[15] = lv;
  r[16] = (uint8_t)mark;
  return r;
}

const std::vector<uint8_t> DEFAULTREC = {'Q', 'u', 'i', 'n', '-', 'W', 'i', 'm', 'p',
                                         '!', 0,   0,   0,   0,   0,   0,   '-'};

}  // namespace

// Each test gets an empty save directory and the display at A000h.
class ScoreFile : public ::testing::Test {
 protected:
  std::string dir, sco;
  void SetUp() override {
    pc_reset();
    program_reset();
    WORKPAGE = VGASEG;
    VIDEO = SEGPTR(VGASEG);
    dir = scratchdir("hs");
    PCOPT.save = dir;
    PCOPT.data = dir;
    sco = dir + "/quintrel.sco";
  }
  void TearDown() override {
    PCOPT = pc_options{};
  }
  // A table of ten records with the given scores, named A.., B.., ...
  void table(const std::vector<uint32_t> &scores) {
    std::vector<uint8_t> v;
    for (size_t i = 0; i < scores.size(); i++) {
      std::string nm(10, (char)('A' + i));
      auto r = record(nm.c_str(), scores[i], (uint8_t)(i + 1), 'N');
      v.insert(v.end(), r.begin(), r.end());
    }
    writebytes(sco, v);
  }
};

TEST_F(ScoreFile, FreshTableIsTenDefaultRecords) {
  hsentry t[10];
  EXPECT_EQ(readscores(t), 0);  // no file
  ASSERT_EQ(writescores(t), 1);
  auto v = readbytes(sco);
  ASSERT_EQ(v.size(), 170u);
  for (int i = 0; i < 10; i++)
    EXPECT_TRUE(std::equal(DEFAULTREC.begin(), DEFAULTREC.end(), v.begin() + 17 * i)) << i;
  EXPECT_NE(access((sco + ".new").c_str(), F_OK), 0);  // no temporary left behind
}

TEST_F(ScoreFile, RecordsAreLittleEndianAndTheNameEndsAtByteTen) {
  auto r = record("ABCDEFGHIJ", 0x01020304u, 7, 'F');
  r[10] = 'X';  // a file without the terminator
  std::vector<uint8_t> v = r;
  for (int i = 1; i < 10; i++) v.insert(v.end(), DEFAULTREC.begin(), DEFAULTREC.end());
  writebytes(sco, v);
  hsentry t[10];
  ASSERT_EQ(readscores(t), 1);
  EXPECT_STREQ(t[0].name, "ABCDEFGHIJ");
  EXPECT_EQ(t[0].score, 0x01020304u);
  EXPECT_EQ(t[0].level, 7);
  EXPECT_EQ(t[0].mark, 'F');
  uint8_t out[17];
  packentry(t[0], out);
  const uint8_t want[17] = {'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 0, 4, 3, 2, 1, 7, 'F'};
  EXPECT_EQ(memcmp(out, want, 17), 0);
}

TEST_F(ScoreFile, ShortFileGivesDefaultsForWhatIsMissing) {
  auto v = record("SHORTFILE.", 5000, 3, 'S');
  auto r1 = record("HALFREC...", 4000, 2, 'S');
  v.insert(v.end(), r1.begin(), r1.begin() + 12);  // record 1 cut off in its score
  writebytes(sco, v);
  hsentry t[10];
  ASSERT_EQ(readscores(t), 1);
  EXPECT_STREQ(t[0].name, "SHORTFILE.");
  EXPECT_EQ(t[0].score, 5000u);
  for (int i = 1; i < 10; i++) {
    EXPECT_STREQ(t[i].name, "Quin-Wimp!") << i;
    EXPECT_EQ(t[i].score, 0u) << i;
    EXPECT_EQ(t[i].level, 0) << i;
    EXPECT_EQ(t[i].mark, '-') << i;
  }
}

// A score file that opens but cannot be read (here a directory of that name)
// gives the fresh table, and the table still shows.
TEST_F(ScoreFile, UnreadableFileGivesDefaults) {
  ASSERT_EQ(mkdir(sco.c_str(), 0700), 0);
  hsentry t[10];
  for (auto &e : t) memset(&e, 0xAA, sizeof e);
  readscores(t);
  for (int i = 0; i < 10; i++) {
    EXPECT_STREQ(t[i].name, "Quin-Wimp!") << i;
    EXPECT_EQ(t[i].score, 0u) << i;
    EXPECT_EQ(t[i].level, 0) << i;
    EXPECT_EQ(t[i].mark, '-') << i;
  }
  EXPECT_EQ(writescores(t), 0);  // cannot replace a directory
}

TEST(ScoreRow, StrictlySmallerScoreIsDisplaced) {
  hsentry t[10];
  const uint32_t s[10] = {1000, 900, 800, 700, 600, 500, 400, 300, 200, 100};
  for (int i = 0; i < 10; i++) {
    defaultentry(t[i]);
    t[i].score = s[i];
  }
  struct {
    uint32_t score;
    uint8_t row;
  } cases[] = {
      {5000, 0}, {1000, 1}, {999, 1}, {600, 5},  // equal to row 4, above row 5
      {601, 4},  {101, 9},  {100, 10},           // equal to the last: no entry
      {1, 10},   {0, 10},
  };
  for (auto c : cases) EXPECT_EQ(scorerow(t, c.score), c.row) << c.score;
  for (auto &e : t) defaultentry(e);
  EXPECT_EQ(scorerow(t, 1), 0);  // a fresh table takes any score above 0
  EXPECT_EQ(scorerow(t, 0), 10);
}

// getname with the keys typed in advance, so it never has to wait.
class NameEntry : public ScoreFile {
 protected:
  std::string typed(const std::vector<std::pair<int, int>> &keys) {
    for (auto k : keys) pc_key(k.first, k.second);
    getname(3);
    EXPECT_EQ(name[10], 0);
    return std::string(name);
  }
  static std::vector<std::pair<int, int>> text(const char *s) {
    std::vector<std::pair<int, int>> v;
    for (; *s; s++) v.push_back({(uint8_t)*s, 0});
    return v;
  }
};

TEST_F(NameEntry, Cases) {
  struct {
    const char *keys;
    const char *stored;
  } cases[] = {
      {"XYZ\r", "XYZ......."},
      {"ABCDEFGHIJKL\r", "ABCDEFGHIL"},  // the cursor stays on the tenth
      {"XYZ\b\r", "XYZ......."},         // the empty place after Z turns to a dot
      {"XYZ\b\b\r", "XY........"},
      {"\bQ\r", "Q........."},           // backspace on the first place does nothing
      {"ab c!\x1b", "AB C!....."},       // upper-cased, space and punctuation, ESC confirms
  };
  for (auto c : cases) EXPECT_EQ(typed(text(c.keys)), c.stored) << c.keys;
}

TEST_F(NameEntry, ExtendedKeyTypesItsScanCode) {
  // The left arrow arrives as 0 and then 4Bh: the 0 is ignored, the 4Bh is a 'K'.
  EXPECT_EQ(typed({{'A', 0x1E}, {0, 0x4B}, {13, 0x1C}}), "AK........");
}

TEST_F(NameEntry, LeavesTheRowInThePanelFill) {
  typed(text("XYZ\r"));
  int y = 72 + 8 * 3;
  for (int x = 90; x < 152; x++) {
    EXPECT_EQ(VIDEO[(y - 1) * 320 + x], 24) << x;
    EXPECT_EQ(VIDEO[(y + 6) * 320 + x], 24) << x;
  }
  EXPECT_EQ(FONTCOLOR, 1);
  EXPECT_EQ(FONTBACK, 24);
}

// The whole table on the machine, keys typed in advance: the name, then the
// key that dismisses the table.
class Table : public ScoreFile {
 protected:
  void type(const char *s) {
    for (; *s; s++) pc_key((uint8_t)*s, 0);
  }
  std::vector<uint8_t> rec(int i) {
    auto v = readbytes(sco);
    if (v.size() < (size_t)17 * (i + 1)) return {};
    return std::vector<uint8_t>(v.begin() + 17 * i, v.begin() + 17 * (i + 1));
  }
  std::vector<uint8_t> oldrec(char letter, uint32_t s, int lv) {
    std::string nm(10, letter);
    return record(nm.c_str(), s, (uint8_t)lv, 'N');
  }
  // The pixels of text drawn at (x, y) in colour 1 on 24, from a clean screen.
  static std::vector<uint8_t> textpixels(const char *s, int16_t y) {
    uint8_t keep[64000];
    memcpy(keep, VIDEO, 64000);
    memset(VIDEO, 0, 64000);
    FONTCOLOR = 1;
    FONTBACK = 24;
    gprintxy(91, y, s);
    std::vector<uint8_t> v = cut(y);
    memcpy(VIDEO, keep, 64000);
    return v;
  }
  static std::vector<uint8_t> cut(int16_t y) {
    std::vector<uint8_t> v;
    for (int r = 0; r < 6; r++) v.insert(v.end(), VIDEO + (y + r) * 320 + 91, VIDEO + (y + r) * 320 + 91 + 138);
    return v;
  }
  void SetUp() override {
    ScoreFile::SetUp();
    initVGA256();
    table({1000, 900, 800, 700, 600, 500, 400, 300, 200, 100});
  }
};

TEST_F(Table, EqualScoreGoesBelowAndTheLastDropsOut) {
  score = 900;
  level = 4;
  speed = 1;
  type("ab\r ");
  dohighscore(1);
  EXPECT_EQ(score, 0u);
  EXPECT_EQ(readbytes(sco).size(), 170u);
  EXPECT_EQ(rec(0), oldrec('A', 1000, 1));
  EXPECT_EQ(rec(1), oldrec('B', 900, 2));
  EXPECT_EQ(rec(2), record("AB........", 900, 4, 'F'));
  for (int i = 3; i < 10; i++) EXPECT_EQ(rec(i), oldrec((char)('A' + i - 1), 1000 - 100 * (i - 1), i)) << i;
  EXPECT_FALSE(kbhit());
  EXPECT_EQ(textpixels("AB........ 000900 04(F)", 72 + 16), cut(72 + 16));
  EXPECT_EQ(textpixels("CCCCCCCCCC 000800 03(N)", 72 + 24), cut(72 + 24));
}

TEST_F(Table, RowNineReplacesTheLastEntry) {
  score = 150;
  level = 2;
  type("z\r ");
  dohighscore(1);
  for (int i = 0; i < 9; i++) EXPECT_EQ(rec(i), oldrec((char)('A' + i), 1000 - 100 * i, i + 1)) << i;
  EXPECT_EQ(rec(9), record("Z.........", 150, 2, 'N'));
}

TEST_F(Table, NoEntryWithoutAllowOrABetterScore) {
  auto before = readbytes(sco);
  struct {
    uint8_t allow;
    uint32_t s;
  } cases[] = {{0, 5000}, {1, 100}, {1, 0}};
  for (auto c : cases) {
    score = c.s;
    type(" ");
    dohighscore(c.allow);
    EXPECT_EQ(score, c.s);
    EXPECT_EQ(readbytes(sco), before);  // rewritten as it was
    EXPECT_FALSE(kbhit());
  }
}

TEST_F(Table, FirstRunWithoutAFile) {
  remove(sco.c_str());
  score = 5;
  type("me\r ");
  dohighscore(1);
  EXPECT_EQ(readbytes(sco).size(), 170u);
  EXPECT_EQ(rec(0), record("ME........", 5, 1, 'N'));
  for (int i = 1; i < 10; i++) EXPECT_EQ(rec(i), DEFAULTREC) << i;
  EXPECT_EQ(textpixels("Quin-Wimp! 000000 00(-)", 72 + 8), cut(72 + 8));
}

TEST_F(Table, UnwritableDirectoryStillShowsTheTable) {
  PCOPT.save = dir + "/missing";
  score = 5;
  type("me\r ");
  dohighscore(1);
  EXPECT_FALSE(kbhit());
  EXPECT_EQ(textpixels("ME........ 000005 01(N)", 72), cut(72));
  EXPECT_EQ(textpixels("Quin-Wimp! 000000 00(-)", 72 + 8), cut(72 + 8));
}

TEST_F(Table, ShortNamesAreRightAligned) {
  auto r = record("AB", 77, 3, 'S');
  writebytes(sco, r);
  type(" ");
  dohighscore(0);
  EXPECT_EQ(textpixels("        AB 000077 03(S)", 72), cut(72));
}
