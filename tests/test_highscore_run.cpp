// The high-score table on the machine: its panel and header, the rows that
// wait until the name is entered, the blinking cursor and the sounds; and the
// file as other games sharing it leave it while the name is typed.
#include <gtest/gtest.h>

#include "game/front.h"
#include "game/highscore.h"
#include "platform/os/os.h"
#include "tests/fixture_frontend.h"
#include "tests/fixture_scores.h"

using namespace frontfix;

class TableRun : public Machine {
 protected:
  void SetUp() override {
    Machine::SetUp();
    if (IsSkipped()) return;
    resethighscore();
    memset(VIDEO, 0, 64000);
  }
  // Ten records scored 1000, 900, ... 100, named AAAAAAAAAA, BBBBBBBBBB, ...
  void table() { writebytes((save / "quintrel.sco").string(), tentable('N')); }
  int64_t now() { return pc_now() / PC_SCRIPTTICK; }
};

TEST_F(TableRun, RowsBelowTheEntryWaitForTheName) {
  table();
  score = 650;  // enters at row 4
  level = 7;
  speed = 3;
  int64_t t = now();
  dumpat(t + 300);  // the panels are up, the name is being typed
  keyat(t + 320, 'm');
  keyat(t + 330, 13, 0x1C);
  dumpat(t + 400);  // the whole table
  keyat(t + 420, ' ', 57);
  dohighscore(1);
  ASSERT_EQ(SNAPS.size(), 2u);
  const snap &typing = SNAPS[0], &done = SNAPS[1];
  for (const snap *s : {&typing, &done}) {
    EXPECT_TRUE(texton(s->video, 91, 39, "      High Scores      ", 2, 22));
    EXPECT_TRUE(texton(s->video, 91, 56, "   Name    Score  Level", 15, 24));
    for (int x = 91; x < 91 + 138; x++) ASSERT_EQ(s->video[67 * 320 + x], 0) << x;
    EXPECT_EQ(s->video[67 * 320 + 90], 24);
    EXPECT_EQ(s->video[67 * 320 + 229], 24);
    EXPECT_EQ(s->video[100 * 320 + 80], 28);   // outer panel, raised
    EXPECT_EQ(s->video[100 * 320 + 239], 20);
    EXPECT_EQ(s->video[40 * 320 + 90], 20);    // title strip, sunken
    EXPECT_EQ(s->video[40 * 320 + 229], 28);
  }
  const char *rows[10] = {"AAAAAAAAAA 001000 01(N)", "BBBBBBBBBB 000900 02(N)", "CCCCCCCCCC 000800 03(N)",
                          "DDDDDDDDDD 000700 04(N)", "M......... 000650 07(S)", "EEEEEEEEEE 000600 05(N)",
                          "FFFFFFFFFF 000500 06(N)", "GGGGGGGGGG 000400 07(N)", "HHHHHHHHHH 000300 08(N)",
                          "IIIIIIIIII 000200 09(N)"};
  for (int i = 0; i < 10; i++) EXPECT_TRUE(texton(done.video, 91, 72 + 8 * i, rows[i], 1, 24)) << i;
  // While typing: the rows above are up, the entry bar on row 4, nothing below.
  for (int i = 0; i < 4; i++) EXPECT_TRUE(texton(typing.video, 91, 72 + 8 * i, rows[i], 1, 24)) << i;
  for (int x = 90; x < 152; x++) {
    ASSERT_EQ(typing.video[(72 + 8 * 4 - 1) * 320 + x], 37) << x;
    ASSERT_EQ(typing.video[(72 + 8 * 4 + 6) * 320 + x], 37) << x;
  }
  for (int y = 72 + 8 * 5 - 1; y < 72 + 8 * 10; y++)
    for (int x = 91; x < 229; x++) ASSERT_EQ(typing.video[y * 320 + x], 24) << x << "," << y;
  EXPECT_EQ(slotname(1), "winner.dig");
  EXPECT_EQ(score, 0u);
}

TEST_F(TableRun, NoEntryPlaysTheLoserSound) {
  table();
  score = 5000;
  keyat(now() + 300, ' ', 57);
  dohighscore(0);
  EXPECT_EQ(slotname(1), "loser.dig");
  EXPECT_EQ(score, 5000u);
}

// The cursor block steps through the colours every 10 ticks, under the dots
// printed in yellow; after a key it stands on the next place.
TEST_F(TableRun, CursorBlinks) {
  const int16_t y = 72 + 8 * 2;
  int64_t t = now();
  for (int k = 0; k < 4; k++) dumpat(t + 5 + 10 * k);
  keyat(t + 40, 'a');
  dumpat(t + 55);
  keyat(t + 60, 13, 0x1C);
  getname(2);
  ASSERT_EQ(SNAPS.size(), 5u);
  auto dot = inkof(91, y, ".");
  int dotpx = -1;
  for (int i = 0; i < 64000 && dotpx < 0; i++)
    if (dot[i]) dotpx = i;
  ASSERT_GE(dotpx, 0);
  for (int k = 0; k < 4; k++) {
    const snap &s = SNAPS[k];
    EXPECT_EQ(s.video[y * 320 + 91], k + 1) << k;      // the block's corner, no ink there
    EXPECT_EQ(s.video[y * 320 + 96], k + 1) << k;
    EXPECT_EQ(s.video[dotpx], 14) << k;                  // the dot over it
    EXPECT_EQ(s.video[y * 320 + 97], 37) << k;           // the next place: the bar
  }
  const snap &s = SNAPS[4];
  EXPECT_TRUE(texton(s.video, 91, y, "A", 14, 37));
  EXPECT_NE(s.video[y * 320 + 97], 37);  // the block has moved on
  EXPECT_EQ(std::string(name), "A.........");
}

namespace {

// Another game sharing the save directory, played to the end as a process of
// its own (ABGAME: 410 for "AB").
std::string SHARED;       // the save directory the two games share
quinrun OTHER;            // how the other game ended
void playother(FILE *f) {  // the dump hook: the other game, from start to end, at the first dump
  takesnap(f);
  if (SNAPS.size() > 1) return;
  std::string dir = scratchdir("othergame");
  OTHER = runprog({QUIN_BIN, "--headless", "--data", QUIN_DATA_DIR, "--save", SHARED, "--script",
                   writefile(dir, "s.txt", ABGAME), "--seed", "3", "--max-ticks", "9000", "!"},
                  {}, dir);
}

std::string rowof(const std::vector<uint8_t> &file, int i) {
  hsentry e;
  unpackentry(file.data() + HSREC * i, e);
  char b[40];
  snprintf(b, sizeof b, "%s %06u %02d(%c)", e.name, e.score, e.level, e.mark);
  return b;
}

}  // namespace

// Two games, one save directory: the other saves its result while this one
// types its name. Both results are in the file: this one entered into the
// table as the other left it, by the rule the panel showed it by (300 goes
// below the 300 already there); the panel still shows the rank this player saw.
TEST_F(TableRun, AResultSavedWhileTheNameIsTypedStays) {
  table();
  SHARED = save.string();
  pc_set_dump_hook(playother);
  score = 300;
  level = 2;
  speed = 3;
  int64_t t = now();
  dumpat(t + 300);  // the name being typed
  keyat(t + 320, 'm');
  keyat(t + 330, 13, 0x1C);
  dumpat(t + 400);
  keyat(t + 420, ' ', 57);
  dohighscore(1);
  ASSERT_EQ(OTHER.code, 0) << OTHER.err;
  std::vector<uint8_t> file = readbytes((save / "quintrel.sco").string());
  ASSERT_EQ(file.size(), (size_t)HSFILE);
  const char *rows[10] = {"AAAAAAAAAA 001000 01(N)", "BBBBBBBBBB 000900 02(N)", "CCCCCCCCCC 000800 03(N)",
                          "DDDDDDDDDD 000700 04(N)", "EEEEEEEEEE 000600 05(N)", "FFFFFFFFFF 000500 06(N)",
                          "AB........ 000410 01(N)", "GGGGGGGGGG 000400 07(N)", "HHHHHHHHHH 000300 08(N)",
                          "M......... 000300 02(S)"};
  for (int i = 0; i < 10; i++) EXPECT_EQ(rowof(file, i), rows[i]) << i;
  ASSERT_EQ(SNAPS.size(), 2u);
  EXPECT_TRUE(texton(SNAPS[1].video, 91, 72 + 8 * 8, "M......... 000300 02(S)", 1, 24)) << "the rank seen";
  EXPECT_TRUE(texton(SNAPS[1].video, 91, 72 + 8 * 9, "IIIIIIIIII 000200 09(N)", 1, 24));
}

// Where the lock cannot be had (another game holds it past the wait), the
// result is written all the same.
TEST_F(TableRun, ALockNotHadStillWritesTheResult) {
  table();
  os_lock *held = os_lockfile((save / "quintrel.sco").string(), 0);
  ASSERT_NE(held, nullptr);
  score = 650;
  keyat(now() + 300, 'z');
  keyat(now() + 310, 13, 0x1C);
  keyat(now() + 400, ' ', 57);
  dohighscore(1);
  os_unlock(held);
  std::vector<uint8_t> file = readbytes((save / "quintrel.sco").string());
  ASSERT_EQ(file.size(), (size_t)HSFILE);
  EXPECT_EQ(rowof(file, 4).substr(0, 17), "Z......... 000650");
}
