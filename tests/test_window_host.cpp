// The window's own behaviour on a virtual X display, driven from outside as
// a desktop would: the PrintScreen key, and the window hidden and shown again.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <regex>
#include <thread>

#include "tests/harness.h"
#include "tests/test_png.h"
#include "tests/xserver.h"

namespace {

bool exists(const std::string &p) {
  struct stat st;
  return stat(p.c_str(), &st) == 0;
}

// The game started live in dir on display, not waited for.
pid_t startlive(const std::string &display, const std::string &dir, const std::vector<std::string> &args) {
  std::vector<std::string> av = {QUIN_BIN, "--data", QUIN_DATA_DIR};
  av.insert(av.end(), args.begin(), args.end());
  return startprog(av, liveenv(display), dir);
}

// xdotool on the game's window (found by its title, waiting for it to map).
bool xdo(const std::string &display, const std::string &what) {
  std::string cmd = "DISPLAY=" + display + " xdotool search --sync --onlyvisible --name \"^Quintrel'95$\" " + what +
                    " >/dev/null 2>&1";
  return system(cmd.c_str()) == 0;
}

}  // namespace

// PrintScreen writes the picture of that moment, x3, and never reaches the
// game; the record keeps it. The boot log stands still until a key, so the
// picture is the script's shot of it; once it is written the player quits.
TEST(WindowHost, PrintScreenWritesTheFrameOfItsMoment) {
  NEEDDATA();
  Xserver x;
  if (!x.start()) GTEST_SKIP() << "no Xvfb here";
  ASSERT_EQ(system("command -v xdotool >/dev/null 2>&1"), 0) << "xdotool is not installed (scripts/deps.sh test)";
  std::string dir = scratchdir("printscreen");
  writefile(dir, "s.txt", "150 shot boot.png\n");
  pid_t pid = startlive(x.display, dir, {"--record", "rec.txt", "--script", "s.txt"});
  ASSERT_TRUE(waitfor(dir + "/boot.png", pid));
  EXPECT_TRUE(xdo(x.display, "windowfocus --sync key Print"));
  bool taken = waitfor(dir + "/stdout.txt", pid, "screenshot ");
  kill(pid, SIGTERM);
  quinrun r = waitlive(pid, dir);
  ASSERT_TRUE(taken) << r.out << r.err;
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  std::string out = r.out, rec = readfile(dir + "/rec.txt");
  std::smatch m;
  ASSERT_TRUE(std::regex_search(out, m, std::regex("screenshot (\\S+/\\.local/share/quintrel95/screenshots/"
                                                   "quintrel-\\d{8}-\\d{6}\\.png)\n")))
      << out;
  EXPECT_TRUE(std::regex_search(rec, std::regex("\n\\d+ screenshot\n"))) << rec;
  EXPECT_EQ(rec.find(" key "), std::string::npos) << "the key reached the game: " << rec;
  int w = 0, h = 0;
  std::vector<uint8_t> big = readpng(m[1], w, h);
  rgbimage shot = readshot(dir + "/boot.png");
  ASSERT_EQ(w, 960);
  ASSERT_EQ(h, 600);
  ASSERT_FALSE(shot.empty());
  bool same = true;
  long lit = 0;
  for (size_t i = 0; same && i < big.size(); i++) {
    size_t p = i / 3, c = i % 3;
    same = big[i] == shot[((p / 960 / 3) * 320 + p % 960 / 3) * 3 + c];
    lit += big[i] != 0;
  }
  EXPECT_TRUE(same) << "the screenshot is not the screen";
  EXPECT_GT(lit, 1000);
}

// Hidden, the machine stops: no tick passes, no dump falls due, and it goes
// on where it was when the window is shown again. (The live clock's sums,
// the hidden time left out of the machine's, are test_sdlpause.cpp's.)
TEST(WindowHost, AHiddenWindowStopsTheClockAndResumes) {
  NEEDDATA();
  Xserver x;
  if (!x.start()) GTEST_SKIP() << "no Xvfb here";
  ASSERT_EQ(system("command -v xdotool >/dev/null 2>&1"), 0) << "xdotool is not installed (scripts/deps.sh test)";
  std::string dir = scratchdir("hidden");
  writefile(dir, "s.txt", "200 dump a.txt\n1200 dump b.txt\n");
  pid_t pid = startlive(x.display, dir, {"--script", "s.txt", "--max-ticks", "1400", "!"});
  ASSERT_TRUE(waitfor(dir + "/a.txt", pid));
  ASSERT_TRUE(xdo(x.display, "windowunmap"));
  // b falls due 5 s of the machine's time after a: a machine that ran on
  // while hidden would write it within the 6 s the window stays away. (Only
  // a window that took 5 s to go, the game missing it as long, could pass
  // tick 1200 before it stopped.)
  std::this_thread::sleep_for(std::chrono::seconds(6));
  EXPECT_FALSE(exists(dir + "/b.txt")) << "the machine ran on while hidden";
  ASSERT_TRUE(system(("DISPLAY=" + x.display + " xdotool search --name \"^Quintrel'95$\" windowmap >/dev/null 2>&1")
                         .c_str()) == 0);
  EXPECT_TRUE(waitfor(dir + "/b.txt", pid)) << "it did not go on";
  quinrun r = waitlive(pid, dir);
  EXPECT_EQ(r.code, 3) << r.out << r.err;
  EXPECT_EQ(dumpvalue(dir + "/a.txt", "tick"), "200");
  EXPECT_EQ(dumpvalue(dir + "/b.txt", "tick"), "1200");
}

// The scaling and aspect settings in the window itself: integer scaling puts
// each screen pixel on a whole block of window pixels, black around it;
// square pixels leave bars above and below a 4:3 window.
TEST(WindowHost, ScalingAndAspectInTheWindow) {
  NEEDDATA();
  Xserver x;
  if (!x.start()) GTEST_SKIP() << "no Xvfb here";
  struct { const char *scaling, *aspect; int ww, wh; int rx, ry, rw, rh; } cases[] = {
      {"integer", "4:3", 1000, 820, 20, 10, 960, 800},  // x3 across, x4 down
      {"integer", "square", 700, 500, 30, 50, 640, 400},
      {"smooth", "square", 960, 720, 0, 60, 960, 600},
  };
  for (auto &c : cases) {
    std::string dir = scratchdir("scaling");
    writefile(dir, "s.txt", "150 shot boot.png\n");
    std::string win = std::to_string(c.ww) + "x" + std::to_string(c.wh);
    quinrun r = runprog({QUIN_BIN, "--nosound", "--no-config", "--max-ticks", "200", "--data", QUIN_DATA_DIR, "--save",
                         dir, "--script", "s.txt", "--window", win, "--scaling", c.scaling, "--aspect", c.aspect},
                        {"DISPLAY=" + x.display, "SDL_VIDEODRIVER=", "ASAN_OPTIONS=detect_leaks=0"}, dir);
    ASSERT_EQ(r.code, 3) << r.err;
    int w = 0, h = 0;
    std::vector<uint8_t> px = readpng(dir + "/boot.png.window.png", w, h);
    rgbimage screen = readshot(dir + "/boot.png");
    ASSERT_EQ(w, c.ww) << c.scaling << " " << c.aspect;
    ASSERT_EQ(h, c.wh);
    ASSERT_FALSE(screen.empty());
    long outside = 0, wrong = 0, inside = 0;
    for (int y = 0; y < h; y++)
      for (int xx = 0; xx < w; xx++) {
        const uint8_t *p = &px[((size_t)y * w + xx) * 3];
        bool in = xx >= c.rx && xx < c.rx + c.rw && y >= c.ry && y < c.ry + c.rh;
        if (!in) {
          outside += p[0] | p[1] | p[2];
          continue;
        }
        inside += (p[0] | p[1] | p[2]) != 0;
        if (strcmp(c.scaling, "integer")) continue;
        const uint8_t *s = &screen[((size_t)((y - c.ry) * 200 / c.rh) * 320 + (xx - c.rx) * 320 / c.rw) * 3];
        wrong += p[0] != s[0] || p[1] != s[1] || p[2] != s[2];
      }
    EXPECT_EQ(outside, 0) << c.scaling << " " << c.aspect << ": the borders are not black";
    EXPECT_EQ(wrong, 0) << c.scaling << " " << c.aspect << ": not whole blocks of the screen's pixels";
    EXPECT_GT(inside, (long)c.rw * c.rh / 20) << c.scaling << " " << c.aspect;
  }
}
