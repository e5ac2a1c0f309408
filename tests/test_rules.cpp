// Two rules of the quit and the inspection screens: the farewell tune plays
// out only where someone hears it, and the game-over panel's 'h' takes a key
// for the table and then one more, as every inspection screen waits once.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "game/front.h"
#include "game/highscore.h"
#include "tests/harness.h"
#include "tests/fixture_frontend.h"

using namespace frontfix;

// A dump 400 ticks after 'q' is written only while the program is still
// there: the farewell tune played out.
TEST(Farewell, TheTunePlaysOutOnlyWhereItIsHeard) {
  NEEDDATA();
  struct {
    std::vector<std::string> args;
    bool plays;
  } cases[] = {
      {{"--audio-out", "out.wav"}, true},
      {{}, false},
      {{"--nosound"}, false},
  };
  for (auto &c : cases) {
    std::vector<std::string> args = c.args;
    args.push_back("!");
    quinrun r = runquin(args, "300 key q\n700 dump late.txt\n");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("Fuzzle Staff:"), std::string::npos);
    struct stat st;
    EXPECT_EQ(stat((r.dir + "/late.txt").c_str(), &st) == 0, c.plays) << (c.args.empty() ? "headless" : c.args[0]);
  }
}

class PanelKeys : public Machine {};

// 'h' on the panel: the table waits for its key, then the screen for one
// more; only then is the panel back.
TEST_F(PanelKeys, HighScoresTakeTwoInputs) {
  for (int i = 0; i < 64000; i++) VIDEO[i] = (uint8_t)(i * 7 + 3);
  std::vector<uint8_t> before(VIDEO, VIDEO + 64000);
  int64_t t = pc_now() / PC_SCRIPTTICK;
  keyat(t + 200, ' ', 57);
  dumpat(t + 300);  // after the table's key
  keyat(t + 400, ' ', 57);
  dokeys('h');
  ASSERT_EQ(SNAPS.size(), 1u) << "dokeys returned before its second key";
  EXPECT_TRUE(texton(SNAPS[0].video, 91, 39, "      High Scores      ", 2, 22)) << "the table is still up";
  EXPECT_EQ(memcmp(VIDEO, before.data(), 64000), 0) << "the panel is back after the second key";
  EXPECT_GE(pc_now() / PC_SCRIPTTICK, t + 400);
  EXPECT_FALSE(kbhit());
}
