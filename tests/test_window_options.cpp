// The window's options screen on a virtual X display, driven from outside as
// a player would: Alt+O, the arrows, ESC. What it shows is read off the X
// server's own screen, what it plays off SDL's disk audio device, what it
// keeps off the settings file, and what the game heard off the recording.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <regex>

#include "platform/machine/options.h"
#include "platform/sdl/sdlaudio.h"
#include "platform/view/viewscale.h"
#include "tests/harness.h"
#include "tests/xserver.h"

namespace {

// xdotool keys to the game's window (found by its title, waiting for it to map).
bool keys(const std::string &display, const std::string &what) {
  std::string cmd = "DISPLAY=" + display + " xdotool search --sync --onlyvisible --name \"^Quintrel'95$\" " +
                    "windowfocus --sync key --delay 20 " + what + " >/dev/null 2>&1";
  return system(cmd.c_str()) == 0;
}

// How wide the picture's red is on the X server's screen (Xvfb's XWD file):
// from the leftmost to the rightmost red pixel, the boot log's title bar
// across the top of the picture. 0 when there is none.
int redwidth(const std::string &xwd) {
  std::string d = readfile(xwd);
  if (d.size() < 100) return 0;
  auto u32 = [&](size_t i) {
    const uint8_t *b = (const uint8_t *)d.data() + 4 * i;
    return (uint32_t)b[0] << 24 | b[1] << 16 | b[2] << 8 | b[3];
  };
  uint32_t head = u32(0), w = u32(4), h = u32(5), bpp = u32(11), line = u32(12), colours = u32(19);
  size_t at = head + (size_t)colours * 12;
  if (bpp != 32 || d.size() < at + (size_t)line * h) return 0;
  int lo = (int)w, hi = -1;
  for (uint32_t y = 0; y < h; y++)
    for (uint32_t x = 0; x < w; x++) {
      const uint8_t *p = (const uint8_t *)d.data() + at + (size_t)y * line + x * 4;  // B G R x
      if (p[2] > 150 && p[1] < 90 && p[0] < 90) lo = std::min(lo, (int)x), hi = std::max(hi, (int)x);
    }
  return hi < lo ? 0 : hi - lo + 1;
}

// The peaks of the beeps SDL's disk device wrote (16-bit stereo): each run
// of sound with silence after it. The game plays at volume 0, so the beeps
// are all there is.
std::vector<int> beeps(const std::string &raw) {
  std::string d = readfile(raw);
  std::vector<int> peaks;
  int peak = 0, quiet = 0;
  for (size_t i = 0; i + 1 < d.size(); i += 2) {
    int v = std::abs((int)(int16_t)((uint8_t)d[i] | (uint8_t)d[i + 1] << 8));
    if (v) peak = std::max(peak, v), quiet = 0;
    else if (peak && ++quiet == 4096) peaks.push_back(peak), peak = 0;  // 46 ms of silence after it
  }
  return peaks;
}

}  // namespace

// Opened on the boot log, the volume turned up two steps from 0 and the
// scaling switched from sharp to integer, then closed: each beep is at its
// volume as it is set, the picture narrows at once to integer's whole
// multiples, the file keeps both, the machine's clock stood still the while
// and went on after, and the game heard no key.
TEST(WindowOptions, VolumeAndScalingChangeAtOnceWhileTheGameStandsStill) {
  NEEDDATA();
  Xserver x;
  x.fbdir = scratchdir("optionsfb");
  if (!x.start()) GTEST_SKIP() << "no Xvfb here";
  ASSERT_EQ(system("command -v xdotool >/dev/null 2>&1"), 0) << "xdotool is not installed (scripts/deps.sh test)";
  std::string dir = scratchdir("options"), cfgdir = dir + "/.config/quintrel95";
  ASSERT_EQ(system(("mkdir -p '" + cfgdir + "'").c_str()), 0);
  std::string cfg = writefile(cfgdir, "quintrel.cfg", "# mine\nvolume = 0\nscaling = sharp\nwindow = 800x700\n");
  writefile(dir, "s.txt", "100 dump a.txt\n");
  std::vector<std::string> env = liveenv(x.display);
  env.push_back("SDL_AUDIODRIVER=disk");
  env.push_back("SDL_DISKAUDIOFILE=" + dir + "/sound.raw");
  std::string screen = x.fbdir + "/Xvfb_screen0";
  pid_t pid = startprog({QUIN_BIN, "--data", QUIN_DATA_DIR, "--record", "rec.txt", "--script", "s.txt"}, env, dir);
  ASSERT_GT(pid, 0);
  bool up = waitfor(dir + "/a.txt", pid) && waituntil(pid, [&] { return redwidth(screen) > 0; });
  int sharp = redwidth(screen);
  bool opened = up && keys(x.display, "alt+o Down Down Down Down Right") &&
                waituntil(pid, [&] { return beeps(dir + "/sound.raw").size() >= 1; });
  bool louder = opened && keys(x.display, "Right") && waituntil(pid, [&] { return beeps(dir + "/sound.raw").size() >= 2; });
  bool rescaled = louder && keys(x.display, "Up Up Up Right") && waituntil(pid, [&] { return redwidth(screen) != sharp; });
  int integer = redwidth(screen);
  bool closed = rescaled && keys(x.display, "Escape") && waitfor(dir + "/stdout.txt", pid, "options closed");
  std::vector<int> peaks = beeps(dir + "/sound.raw");
  kill(pid, SIGTERM);  // the player's quit: the recording is written
  quinrun r = waitlive(pid, dir);
  ASSERT_TRUE(up) << "no picture: " << r.out << r.err;
  ASSERT_TRUE(opened) << "no beep at the first step: " << r.out << r.err;
  ASSERT_TRUE(louder) << "no beep at the second step: " << r.out << r.err;
  ASSERT_TRUE(rescaled) << "the picture kept its size: " << r.out << r.err;
  ASSERT_TRUE(closed) << r.out << r.err;
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err, "");
  std::string heard;
  for (int p : peaks) heard += " " + std::to_string(p);
  printf("   (the beeps' peaks:%s; the picture's red %d then %d pixels wide)\n", heard.c_str(), sharp, integer);
  // the beeps: 5 and then 10 of 100, as the mixer's gain would make them
  ASSERT_EQ(peaks.size(), 2u);
  EXPECT_NEAR(peaks[0], BEEPFULL * 5 / 100.0, 2);
  EXPECT_NEAR(peaks[1], BEEPFULL * 10 / 100.0, 2);
  // the picture's width as each scaling places it in the 800 x 700 window
  view_rect s = view_place(800, 700, 0, 0), i = view_place(800, 700, 1, 0);
  ASSERT_NE(s.w, i.w);
  EXPECT_NEAR((double)integer / sharp, (double)i.w / s.w, 0.01) << sharp << " then " << integer;
  // the file: the two changed, the player's own lines as they were
  EXPECT_EQ(readfile(cfg), "# mine\nvolume = 10\nscaling = integer\nwindow = 800x700\n");
  // the clock: the same tick at the open and the close, after the dump of
  // tick 100, and on again after it (the quit came later)
  std::smatch o, c;
  ASSERT_TRUE(std::regex_search(r.out, o, std::regex("options open at tick (\\d+)\n"))) << r.out;
  ASSERT_TRUE(std::regex_search(r.out, c, std::regex("options closed at tick (\\d+)\n"))) << r.out;
  EXPECT_EQ(o[1], c[1]) << "the clock ran while the screen was open";
  EXPECT_EQ(dumpvalue(dir + "/a.txt", "tick"), "100");
  EXPECT_GE(std::stoll(o[1]), 100);
  std::string rec = readfile(dir + "/rec.txt");
  std::smatch q;
  ASSERT_TRUE(std::regex_search(rec, q, std::regex("\n(\\d+) quit\n"))) << rec;
  EXPECT_GT(std::stoll(q[1]), std::stoll(c[1])) << "the clock did not go on after the close";
  // no key of the screen's reached the game (the boot log would have gone on)
  EXPECT_EQ(rec.find(" key "), std::string::npos) << rec;
  EXPECT_EQ(rec.find(" text "), std::string::npos) << rec;
}

// The fire button held in play as the screen opens: the game sees it let go
// then (its real release is the screen's), not held on after the close.
TEST(WindowOptions, AButtonHeldAsItOpensIsLetGoForTheGame) {
  NEEDDATA();
  Xserver x;
  if (!x.start()) GTEST_SKIP() << "no Xvfb here";
  ASSERT_EQ(system("command -v xdotool >/dev/null 2>&1"), 0) << "xdotool is not installed (scripts/deps.sh test)";
  std::string dir = scratchdir("optionsheld");
  writefile(dir, "s.txt", "150 key space\n650 dump a.txt\n");  // a game from the title, in play by 650
  pid_t pid = startprog({QUIN_BIN, "--data", QUIN_DATA_DIR, "--no-config", "--record", "rec.txt", "--script", "s.txt", "!"},
                        liveenv(x.display), dir);
  ASSERT_GT(pid, 0);
  std::string win = "DISPLAY=" + x.display + " xdotool search --sync --onlyvisible --name \"^Quintrel'95$\" ";
  bool played = waitfor(dir + "/a.txt", pid) &&
                system((win + "windowfocus --sync mousemove --window %1 480 300 mousedown 1 >/dev/null 2>&1").c_str()) == 0 &&
                keys(x.display, "alt+o") && waitfor(dir + "/stdout.txt", pid, "options open") &&
                system((win + "mouseup 1 >/dev/null 2>&1").c_str()) == 0 && keys(x.display, "Escape") &&
                waitfor(dir + "/stdout.txt", pid, "options closed");
  kill(pid, SIGTERM);
  quinrun r = waitlive(pid, dir);
  ASSERT_TRUE(played) << r.out << r.err;
  std::smatch o, d, u;
  ASSERT_TRUE(std::regex_search(r.out, o, std::regex("options open at tick (\\d+)\n"))) << r.out;
  std::string rec = readfile(dir + "/rec.txt");
  ASSERT_TRUE(std::regex_search(rec, d, std::regex("\n(\\d+) down 1\n"))) << rec;
  ASSERT_TRUE(std::regex_search(rec, u, std::regex("\n(\\d+) up 1\n"))) << "the button stayed held: " << rec;
  long long open = std::stoll(o[1]), down = std::stoll(d[1]), up = std::stoll(u[1]);
  EXPECT_LT(down, up);
  // at the open: the machine takes it at its first boundary after the clock goes on
  EXPECT_GE(up, open);
  EXPECT_LE(up, open + 2) << rec;
}
