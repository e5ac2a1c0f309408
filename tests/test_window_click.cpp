// Clicks as short as a touchpad's tap, made on the window from outside as the
// desktop makes them: each one reaches the game.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>

#include <string>

#include "tests/harness.h"
#include "tests/xserver.h"

namespace {

bool exists(const std::string &p) {
  struct stat st;
  return stat(p.c_str(), &st) == 0;
}

// The script of a trial: a dump every 50 ticks from tick 400 on, when the
// title screen (started with '!') has long been polling the mouse. The dumps
// say how far the machine's clock has gone, so the test waits on the game's
// time, never on the wall clock's.
std::string dumps() {
  std::string s;
  for (int t = 400; t <= 24000; t += 50) s += std::to_string(t) + " dump d" + std::to_string(t) + ".txt\n";
  return s;
}

// The tick of the first recorded event "verb 1" (-1: none).
long recorded(const std::string &rec, const std::string &verb) {
  size_t at = rec.find(" " + verb + " 1\n");
  if (at == std::string::npos) return -1;
  size_t line = rec.rfind('\n', at);
  return std::stol(rec.substr(line == std::string::npos ? 0 : line + 1));
}

}  // namespace

// A press and its release sent together (0 ms apart) on the title screen
// start a game, every time: the release is held until the title's poll has
// read the press. The game's start is its first swap file, written less than
// two seconds of the game's time after the release. Each session's recording
// replays headless to the same end.
TEST(WindowClick, AZeroMillisecondClickOnTheTitleStartsAGameEveryTime) {
  NEEDDATA();
  Xserver x;
  if (!x.start()) GTEST_SKIP() << "no Xvfb here";
  ASSERT_EQ(system("command -v xdotool >/dev/null 2>&1"), 0) << "xdotool is not installed (scripts/deps.sh test)";
  int started = 0;
  const int trials = 10;
  for (int k = 0; k < trials; k++) {
    std::string dir = scratchdir("click");
    writefile(dir, "s.txt", dumps());
    pid_t pid = startprog({QUIN_BIN, "--nosound", "--no-config", "--data", QUIN_DATA_DIR, "--save", dir, "--record",
                           "rec.txt", "--script", "s.txt", "!"},
                          liveenv(x.display), dir);
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(waitfor(dir + "/d400.txt", pid)) << readfile(dir + "/stderr.txt");
    std::string cmd = "DISPLAY=" + x.display +
                      " xdotool search --sync --onlyvisible --name \"^Quintrel'95$\" mousemove --window %1 160 120"
                      " mousedown 1 mouseup 1 >/dev/null 2>&1";
    ASSERT_EQ(system(cmd.c_str()), 0);
    ASSERT_TRUE(waitfor(dir + "/rec.txt", pid, " up 1")) << readfile(dir + "/stderr.txt");
    std::string rec = readfile(dir + "/rec.txt");
    long up = recorded(rec, "up");
    long look = (up + 400 + 49) / 50 * 50;  // two seconds of the game's time on
    bool seen = waitfor(dir + "/d" + std::to_string(look) + ".txt", pid);
    started += seen && exists(dir + "/screen.swp");
    kill(pid, SIGTERM);
    quinrun r = waitlive(pid, dir);
    EXPECT_EQ(r.code, 0) << r.err;
    // the recording holds the click as the program saw it: replayed headless
    // it does what the live game did, to the tick it ended at
    quinrun h = runquin({"--replay", dir + "/rec.txt"}, "", scratchdir("clickreplay"));
    EXPECT_EQ(h.code, 0) << "the replay went otherwise: " << h.out << h.err;
  }
  EXPECT_EQ(started, trials) << "a 0 ms click on the title started " << started << " games of " << trials;
}
