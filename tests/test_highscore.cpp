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
#include "gfx/vga256.h"
#include "platform/host.h"
#include "platform/pc.h"

namespace {

std::vector<uint8_t> slurp(const std::string &path) {
  std::vector<uint8_t> v;
  FILE *f = fopen(path.c_str(), "rb");
  if (!f) return v;
  int c;
  while ((c = fgetc(f)) != EOF) v.push_back((uint8_t)c);
  fclose(f);
  return v;
}

void spit(const std::string &path, const std::vector<uint8_t> &v) {
  FILE *f = fopen(path.c_str(), "wb");
  ASSERT_NE(f, nullptr);
  fwrite(v.data(), 1, v.size(), f);
  fclose(f);
}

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
    vga256reset();
    resethighscore();
    resetstate();
    WORKPAGE = VGASEG;
    VIDEO = SEGPTR(VGASEG);
    char tmpl[] = "/tmp/quinhsXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = tmpl;
    PCOPT.save = dir;
    PCOPT.data = dir;
    sco = dir + "/quintrel.sco";
  }
  void TearDown() override {
    remove(sco.c_str());
    remove((sco + ".new").c_str());
    rmdir((sco + ".new").c_str());
    rmdir(dir.c_str());
    PCOPT.save.clear();
    PCOPT.data = ".";
  }
  // A table of ten records with the given scores, named A.., B.., ...
  void table(const std::vector<uint32_t> &scores) {
    std::vector<uint8_t> v;
    for (size_t i = 0; i < scores.size(); i++) {
      std::string nm(10, (char)('A' + i));
      auto r = record(nm.c_str(), scores[i], (uint8_t)(i + 1), 'N');
      v.insert(v.end(), r.begin(), r.end());
    }
    spit(sco, v);
  }
};

TEST_F(ScoreFile, FreshTableIsTenDefaultRecords) {
  hsentry t[10];
  EXPECT_EQ(readscores(t), 0);  // no file
  ASSERT_EQ(writescores(t), 1);
  auto v = slurp(sco);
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
  spit(sco, v);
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
  spit(sco, v);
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

TEST_F(ScoreFile, FailedWriteLeavesTheOldTable) {
  table({900, 800, 700, 600, 500, 400, 300, 200, 100, 50});
  auto before = slurp(sco);
  ASSERT_EQ(mkdir((sco + ".new").c_str(), 0700), 0);  // the temporary cannot be created
  hsentry t[10];
  for (auto &e : t) defaultentry(e);
  EXPECT_EQ(writescores(t), 0);
  EXPECT_EQ(slurp(sco), before);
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
