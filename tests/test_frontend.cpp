// The whole program as a player meets it, on the headless machine: boot,
// splashes, title, a game, the game-over sequence, the table and the quit.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "game/front.h"
#include "game/highscore.h"
#include "tests/harness.h"

namespace {

std::string credits() {
  char *buf = nullptr;
  size_t n = 0;
  FILE *f = open_memstream(&buf, &n);
  printcredits(f);
  fclose(f);
  std::string s(buf, n);
  free(buf);
  return s;
}

bool exists(const std::string &path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// Where the screens of a run stand, in script ticks (5 ms). The boot wait ends
// at 100; three splashes with their fades take about 1300 ticks, the title's
// set-up about 400 more.
constexpr int TITLE = 2100;

}  // namespace

TEST(Frontend, BootThroughTheSplashesToTheTitleAndQuit) {
  NEEDDATA();
  std::string script =
      "100 key space\n"
      "400 key q\n"     // during the splashes: dropped when the title starts
      "1200 key esc\n"  // so is this
      "2000 dump up.txt\n"
      "2100 key q\n";
  quinrun r = runquin({"--seed", "5", "--max-ticks", "4000", "--exit-report"}, script);
  EXPECT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_EQ(r.out, credits());
  EXPECT_NE(r.err.find("exit 0: timer divisor 65536, vector 1Ch restored"), std::string::npos) << r.err;
  EXPECT_TRUE(exists(r.dir + "/up.txt")) << "the program ended before the title screen";
  EXPECT_EQ(readfile(r.dir + "/debug.swp").size(), 64000u);
  EXPECT_FALSE(exists(r.dir + "/quintrel.sco"));  // no table was shown
}

TEST(Frontend, FastStartAndEscOnTheTitle) {
  NEEDDATA();
  // Without the log, the key wait and the splashes the title is up within a few seconds.
  quinrun r = runquin({"--seed", "5", "--max-ticks", "2000", "!"}, "700 key esc\n");
  EXPECT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_EQ(r.out, credits());
  EXPECT_EQ(readfile(r.dir + "/debug.swp").size(), 64000u);
}

// A whole game at speed 1: three ships lost with 'k' (each key at the face
// gallery ends it and costs the next ship), the victory screen and the fire,
// the statistics, a name typed into the table, the title again, 'q'.
TEST(Frontend, AGameFromBootToCredits) {
  NEEDDATA();
  std::string script =
      "100 key space\n"
      "2100 key 1\n"
      "2150 key space\n"
      "2160 mouse 320 170\n"
      "2600 down 1\n"
      "2700 dump play.txt\n"
      "3500 key k\n"
      "3900 key k\n"
      "4300 key k\n"
      "4500 up 1\n"
      "5700 key x\n"          // ends the fire
      "6000 dump stats.txt\n" // the statistics panel is up
      "6100 key space\n"      // on to the table
      "6400 text ab\n"
      "6450 key enter\n"
      "6600 key space\n"      // dismisses it
      "8000 dump title.txt\n"
      "8100 key q\n";
  quinrun r = runquin({"--seed", "11", "--max-ticks", "12000"}, script);
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_EQ(r.out, credits());
  std::string play = r.dir + "/play.txt", stats = r.dir + "/stats.txt", title = r.dir + "/title.txt";
  EXPECT_EQ(dumpvalue(play, "speed"), "1");
  EXPECT_EQ(dumpvalue(play, "gameover"), "0");
  EXPECT_EQ(dumpvalue(stats, "gameover"), "1");
  EXPECT_EQ(dumpvalue(stats, "ships"), "0");
  uint32_t score = (uint32_t)std::stoul(dumpvalue(stats, "score"));
  int level = std::stoi(dumpvalue(stats, "level"));
  ASSERT_GT(score, 0u) << "the game scored nothing, so no entry can be made";
  // The entry cleared the score; the title screen of the next game was up.
  EXPECT_EQ(dumpvalue(title, "score"), "0");
  std::string sco = readfile(r.dir + "/quintrel.sco");
  ASSERT_EQ(sco.size(), 170u);
  hsentry e;
  memcpy(e.name, "AB........", 11);
  e.score = score;
  e.level = (uint8_t)level;
  e.mark = 'F';
  uint8_t want[17];
  packentry(e, want);
  EXPECT_EQ(sco.substr(0, 17), std::string((const char *)want, 17));
  hsentry d;
  defaultentry(d);
  packentry(d, want);
  for (int i = 1; i < 10; i++) EXPECT_EQ(sco.substr(17 * i, 17), std::string((const char *)want, 17)) << i;
}

// 'r' on the statistics panel starts the next game at once: no table, no
// title; 'q' during that game leaves with the credits.
TEST(Frontend, RestartSkipsTheTitleAndTheTableAndQDuringPlayQuits) {
  NEEDDATA();
  std::string script =
      "700 key space\n"
      "800 mouse 320 170\n"
      "900 down 1\n"
      "1300 key esc\n"        // ends the game with ships left
      "1400 up 1\n"
      "2400 key x\n"          // ends the fire
      "2700 key r\n"
      "3200 dump again.txt\n" // the next game is in play
      "3300 key q\n";
  quinrun r = runquin({"--seed", "3", "--max-ticks", "6000", "!"}, script);
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_EQ(r.out, credits());
  std::string again = r.dir + "/again.txt";
  EXPECT_EQ(dumpvalue(again, "gameover"), "0");
  EXPECT_EQ(dumpvalue(again, "restart"), "0");
  EXPECT_EQ(dumpvalue(again, "ships"), "3");
  EXPECT_EQ(dumpvalue(again, "speed"), "2");
  EXPECT_GT(std::stol(dumpvalue(again, "turns")), 0);
  EXPECT_FALSE(exists(r.dir + "/quintrel.sco"));  // the table was never shown
}

// 'q' on the statistics panel leaves at once: the credits, no table.
TEST(Frontend, QOnTheGameOverPanelQuits) {
  NEEDDATA();
  std::string script =
      "700 key space\n"
      "1000 key esc\n"
      "2100 key x\n"  // ends the fire
      "2400 key R\n"  // upper case is no command: the panel stays
      "2500 dump panel.txt\n"
      "2600 key q\n";
  quinrun r = runquin({"--seed", "4", "--max-ticks", "5000", "!"}, script);
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_EQ(r.out, credits());
  EXPECT_EQ(dumpvalue(r.dir + "/panel.txt", "gameover"), "1");
  EXPECT_EQ(dumpvalue(r.dir + "/panel.txt", "restart"), "0");
  EXPECT_FALSE(exists(r.dir + "/quintrel.sco"));
}

// Closing the window while the name is typed keeps the score: the entry is
// written with the name as it stands, then the program quits.
TEST(Frontend, ClosingTheWindowDuringNameEntryKeepsTheScore) {
  NEEDDATA();
  std::string script =
      "100 key space\n"
      "2100 key 1\n"
      "2150 key space\n"
      "2160 mouse 320 170\n"
      "2600 down 1\n"
      "3500 key k\n"
      "3900 key k\n"
      "4300 key k\n"
      "4500 up 1\n"
      "5700 key x\n"
      "6000 dump stats.txt\n"
      "6100 key space\n"
      "6400 text zq\n"
      "6500 quit\n";
  quinrun r = runquin({"--seed", "11", "--max-ticks", "12000"}, script);
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  EXPECT_EQ(r.out, credits());
  uint32_t score = (uint32_t)std::stoul(dumpvalue(r.dir + "/stats.txt", "score"));
  ASSERT_GT(score, 0u);
  std::string sco = readfile(r.dir + "/quintrel.sco");
  ASSERT_EQ(sco.size(), 170u);
  hsentry e;
  unpackentry((const uint8_t *)sco.data(), e);
  EXPECT_EQ(std::string(e.name), "ZQ........");
  EXPECT_EQ(e.score, score);
}
