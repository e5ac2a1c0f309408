// The SDL2 window, on a virtual X display when one can be started.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

#include "game/reset.h"
#include "gfx/vga256.h"
#include "platform/machine/power.h"
#include "platform/pc.h"
#include "tests/harness.h"
#include "tests/test_png.h"
#include "tests/xserver.h"

namespace {

// How many pixels of a PNG are not black, and its size.
bool pngstats(const std::string &file, int &w, int &h, long &lit) {
  std::vector<uint8_t> px = readpng(file, w, h);
  if (px.empty()) return false;
  lit = 0;
  for (size_t i = 0; i < px.size(); i += 3) lit += px[i] | px[i + 1] | px[i + 2] ? 1 : 0;
  return true;
}

}  // namespace

TEST(Window, OpensOnADisplayAndShowsTheScreenAtFourThree) {
  Xserver x;
  if (!x.start()) GTEST_SKIP() << "no Xvfb here";
  std::string dir = scratchdir("window");
  writefile(dir, "s.txt", "150 shot boot.png\n");
  quinrun r = runprog({QUIN_BIN, "--nosound", "--max-ticks", "300", "--data", QUIN_DATA_DIR, "--save", dir,
                       "--script", "s.txt"},
                      // the system's GL libraries keep memory to the end; not ours to report
                      {"DISPLAY=" + x.display, "SDL_VIDEODRIVER=", "SDL_AUDIODRIVER=dummy",
                       "ASAN_OPTIONS=detect_leaks=0"},
                      dir);
  EXPECT_EQ(r.code, 3) << r.out << r.err;
  int w, h;
  long lit;
  ASSERT_TRUE(pngstats(dir + "/boot.png.window.png", w, h, lit)) << r.err;
  EXPECT_EQ(w * 3, h * 4);  // the default window is 4:3
  long sw, sh;
  int w2, h2;
  long lit2;
  ASSERT_TRUE(pngstats(dir + "/boot.png", w2, h2, lit2));
  sw = w2, sh = h2;
  EXPECT_EQ(sw, 320);
  EXPECT_EQ(sh, 200);
  EXPECT_GT(lit2, 0) << "the boot log is on the screen";
  // scaled up, the same picture lights about the same share of the window
  double share = (double)lit / (w * h), share2 = (double)lit2 / (sw * sh);
  EXPECT_NEAR(share, share2, share2 * 0.5 + 0.002);
}

TEST(Window, WithoutADisplayItSaysSoAndPointsAtHeadless) {
  quinrun r = runprog({QUIN_BIN, "--nosound"},
                      {"DISPLAY=", "WAYLAND_DISPLAY=", "SDL_VIDEODRIVER=", "ASAN_OPTIONS=detect_leaks=0"}, "");
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("--headless"), std::string::npos) << r.err;
  // one line of ours says it all (libraries may add their own)
  size_t at = r.err.find("quintrel: no display");
  ASSERT_NE(at, std::string::npos) << r.err;
  EXPECT_LT(r.err.find("--headless", at), r.err.find('\n', at));
}

// A session played live in the window, recorded, and replayed headless from
// the recording: every dump and every shot of the replay is the live one's.
// A short session shows this as well as a long one, so each case is a few
// seconds of real time: the boot log, the key wait and the first splash; and
// the title, the fly-in and play with the ship steered and firing.
struct livesession {
  std::vector<std::string> args;
  std::string script;
  int ticks;
  std::vector<std::string> dumps, shots;
};

// Returns the live run's directory, or "" when it could not run.
std::string replaylive(const livesession &s) {
  Xserver x;
  if (!x.start()) return "";
  std::string live = scratchdir("live"), again = scratchdir("replay");
  writefile(live, "s.txt", s.script);
  std::string ticks = std::to_string(s.ticks);
  std::vector<std::string> argv = {QUIN_BIN, "--max-ticks", ticks, "--data", QUIN_DATA_DIR, "--save", live,
                                   "--script", "s.txt", "--record", "rec.txt"};
  argv.insert(argv.end(), s.args.begin(), s.args.end());
  quinrun r = runprog(argv,
                      {"DISPLAY=" + x.display, "SDL_VIDEODRIVER=", "SDL_AUDIODRIVER=dummy",
                       "ASAN_OPTIONS=detect_leaks=0"},
                      live);
  EXPECT_EQ(r.code, 3) << r.err;
  std::string rec = readfile(live + "/rec.txt");
  size_t at = rec.find("--seed ");
  if (at == std::string::npos) {
    ADD_FAILURE() << "no recording: " << rec;
    return live;
  }
  std::string seed = rec.substr(at + 7, rec.find(' ', at + 7) - at - 7);
  std::vector<std::string> args = {"--seed", seed, "--max-ticks", ticks};
  args.insert(args.end(), s.args.begin(), s.args.end());
  quinrun h = runquin(args, rec, again);
  EXPECT_EQ(h.code, 3) << h.err;
  for (auto &d : s.dumps) {
    auto a = readdump(live + "/" + d), b = readdump(again + "/" + d);
    EXPECT_FALSE(a.empty()) << d;
    EXPECT_EQ(a, b) << d;
  }
  for (auto &p : s.shots) {
    rgbimage a = readshot(live + "/" + p), b = readshot(again + "/" + p);
    EXPECT_FALSE(a.empty()) << p;
    EXPECT_TRUE(a == b) << p << " differs";
  }
  return live;
}

TEST(Window, ALiveBootReplaysHeadlessExactly) {
  std::string live = replaylive({{},
              "100 shot log.png\n300 key space\n420 shot fade.png\n600 dump d1.txt\n700 shot splash.png\n",
              760,
              {"d1.txt"},
              {"log.png", "fade.png", "splash.png"}});
  if (live.empty()) GTEST_SKIP() << "no Xvfb here";
  EXPECT_NE(dumpvalue(live + "/d1.txt", "TICK"), "0") << "the clock ran";
}

TEST(Window, ALiveGameReplaysHeadlessExactly) {
  std::string live = replaylive({{"!"},
              "150 key space\n400 mouse 320 150\n450 down 1\n700 dump d1.txt\n800 up 1\n900 dump d2.txt\n"
              "950 shot play.png\n",
              1000,
              {"d1.txt", "d2.txt"},
              {"play.png"}});
  if (live.empty()) GTEST_SKIP() << "no Xvfb here";
  // the session played: turns went by, the ship moved towards the mouse and fired
  EXPECT_NE(dumpvalue(live + "/d2.txt", "turns"), "0");
  EXPECT_NE(dumpvalue(live + "/d2.txt", "sx"), "155");
  EXPECT_NE(dumpvalue(live + "/d2.txt", "shots"), "0");
}

// A host without an audio device: the boot log says so on a line of its own
// after the card's lines, and the game runs on, silent. The sound library's
// own complaints (ALSA prints eight lines for a missing card) stay off the
// terminal: stderr holds only the game's own last line.
TEST(Window, NoAudioDeviceIsReportedAndTheGameRunsOn) {
  Xserver x;
  if (!x.start()) GTEST_SKIP() << "no Xvfb here";
  std::string swp[2];
  for (int k = 0; k < 2; k++) {
    std::string dir = scratchdir("noaudio");
    quinrun r = runprog({QUIN_BIN, "--max-ticks", "300", "--data", QUIN_DATA_DIR, "--save", dir, "!"},
                        {"DISPLAY=" + x.display, "SDL_VIDEODRIVER=", k ? "SDL_AUDIODRIVER=alsa" : "SDL_AUDIODRIVER=dummy",
                         "AUDIODEV=nosuchdevice", "ASAN_OPTIONS=detect_leaks=0"},
                        dir);
    EXPECT_EQ(r.code, 3) << "the game did not run to the tick limit: " << r.out << r.err;
    EXPECT_EQ(r.err, "") << k;
    swp[k] = readfile(dir + "/debug.swp");
    ASSERT_EQ(swp[k].size(), 64000u) << k;
  }
  const uint8_t *with = (const uint8_t *)swp[0].data(), *without = (const uint8_t *)swp[1].data();
  int y0 = 0;
  while (y0 < 200 && !memcmp(with + y0 * 320, without + y0 * 320, 320)) y0++;
  ASSERT_LT(y0, 200) << "the two logs are the same";
  // The line as the log prints it, in the log's grey, at the row where the logs part.
  bool found = false;
  for (int top = y0; top >= 0 && top > y0 - 10 && !found; top--) {
    pc_reset();
    program_reset();
    initVGA256();
    memset(VIDEO, 0, PAGESIZE);
    FONTX = 0, FONTY = top, FONTCOLOR = 7, FONTBACK = 0;
    gprint("No audio device: the game plays silent!\n");
    int h = FONTY - top;
    if (h <= 0 || top + h > 200) continue;
    found = !memcmp(without + top * 320, VIDEO + top * 320, (size_t)h * 320) &&
            !memcmp(without + (top + h) * 320, with + top * 320, (size_t)(200 - top - h) * 320);
  }
  EXPECT_TRUE(found) << "no line of its own where the logs part (row " << y0 << ")";
}

namespace {

// Whether the XWD screen file of Xvfb's -fbdir shows something other than
// black at each of the screen's four corners (3 pixels in).
bool cornerslit(const std::string &file) {
  std::string d = readfile(file);
  if (d.size() < 100) return false;
  auto u32 = [&](size_t i) {
    const uint8_t *b = (const uint8_t *)d.data() + 4 * i;
    return (uint32_t)b[0] << 24 | b[1] << 16 | b[2] << 8 | b[3];
  };
  uint32_t head = u32(0), w = u32(4), h = u32(5), bpp = u32(11), line = u32(12), colours = u32(19);
  size_t at = head + (size_t)colours * 12;
  if (bpp != 32 || w < 8 || h < 8 || d.size() < at + (size_t)line * h) return false;
  for (uint32_t y : {3u, h - 4})
    for (uint32_t x : {3u, w - 4}) {
      const uint8_t *p = (const uint8_t *)d.data() + at + (size_t)y * line + x * 4;
      if (!(p[0] | p[1] | p[2])) return false;
    }
  return true;
}

}  // namespace

// On a bare X server (no window manager carries out the switch) a fullscreen
// window fills the screen: the picture is not left zoomed and cropped in the
// old window. Read off the server's own screen, not the renderer's.
TEST(Window, FullscreenWithoutAWindowManagerFillsTheScreen) {
  Xserver x;
  x.fbdir = scratchdir("xfb");
  if (!x.start()) GTEST_SKIP() << "no Xvfb here";
  std::string dir = scratchdir("fullscreen");
  // (a tick limit far off: the run is ended once its screen was seen)
  pid_t pid = startprog({QUIN_BIN, "--fullscreen", "--max-ticks", "24000", "--data", QUIN_DATA_DIR, "--save", dir, "!"},
                        {"DISPLAY=" + x.display, "SDL_VIDEODRIVER=", "SDL_AUDIODRIVER=dummy",
                         "ASAN_OPTIONS=detect_leaks=0"},
                        dir);
  ASSERT_GT(pid, 0);
  // Until the screen fills or the game ends; the title is up within about a
  // second, and two minutes mean the game hung.
  bool filled = false, ended = false;
  auto end = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  while (!filled && !ended && std::chrono::steady_clock::now() < end) {
    usleep(100000);
    filled = cornerslit(x.fbdir + "/Xvfb_screen0");
    ended = waitpid(pid, nullptr, WNOHANG) == pid;
  }
  if (!ended) {
    kill(pid, SIGKILL);  // only its screen was wanted
    waitpid(pid, nullptr, 0);
  }
  EXPECT_TRUE(filled) << "the screen's corners stay black: the window was not made fullscreen"
                      << (ended ? ": the game ended\n" + readfile(dir + "/stderr.txt") : "");
}
