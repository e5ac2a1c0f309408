// The quit in the window, as the player of 1995 saw it: the screen goes to
// text mode with the credits on it while the farewell tune plays out; the
// window closes when the tune has ended, or at once at the first key or
// click, or when it is closed. Driven from outside on a virtual X display.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "tests/harness.h"
#include "tests/xserver.h"

namespace {

// How many pixels of the XWD screen file of Xvfb's -fbdir are the text
// mode's grey (AAh AAh AAh), and how many are lit at all.
bool greys(const std::string &file, long &grey, long &lit) {
  std::string d = readfile(file);
  if (d.size() < 100) return false;
  auto u32 = [&](size_t i) {
    const uint8_t *b = (const uint8_t *)d.data() + 4 * i;
    return (uint32_t)b[0] << 24 | b[1] << 16 | b[2] << 8 | b[3];
  };
  uint32_t head = u32(0), w = u32(4), h = u32(5), bpp = u32(11), line = u32(12), colours = u32(19);
  size_t at = head + (size_t)colours * 12;
  if (bpp != 32 || d.size() < at + (size_t)line * h) return false;
  grey = lit = 0;
  for (uint32_t y = 0; y < h; y++)
    for (uint32_t x = 0; x < w; x++) {
      const uint8_t *p = (const uint8_t *)d.data() + at + (size_t)y * line + x * 4;
      grey += p[0] == 0xAA && p[1] == 0xAA && p[2] == 0xAA;
      lit += (p[0] | p[1] | p[2]) != 0;
    }
  return true;
}

// The game's window (its X id, by its title); 0 when there is none.
unsigned long gamewindow(const std::string &display) {
  std::string cmd = "DISPLAY=" + display + " xdotool search --name \"^Quintrel'95$\" 2>/dev/null";
  FILE *p = popen(cmd.c_str(), "r");
  if (!p) return 0;
  unsigned long id = 0;
  if (fscanf(p, "%lu", &id) != 1) id = 0;
  pclose(p);
  return id;
}

// Closes the window as a window manager does at the player's click on its
// close button: WM_DELETE_WINDOW.
bool closewindow(const std::string &display, unsigned long w) {
  Display *d = XOpenDisplay(display.c_str());
  if (!d) return false;
  XEvent e{};
  e.xclient.type = ClientMessage;
  e.xclient.window = w;
  e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
  e.xclient.format = 32;
  e.xclient.data.l[0] = (long)XInternAtom(d, "WM_DELETE_WINDOW", False);
  e.xclient.data.l[1] = CurrentTime;
  XSendEvent(d, w, False, NoEventMask, &e);
  XSync(d, False);
  XCloseDisplay(d);
  return true;
}

// The tick of the first recorded line "TICK what", or of "# replay end=TICK"
// for "end"; -1 when there is none.
long recorded(const std::string &rec, const std::string &what) {
  if (what == "end") {
    size_t at = rec.find("# replay end=");
    return at == std::string::npos ? -1 : std::stol(rec.substr(at + 13));
  }
  size_t at = rec.find(" " + what + "\n");
  if (at == std::string::npos) return -1;
  size_t line = rec.rfind('\n', at);
  return std::stol(rec.substr(line == std::string::npos ? 0 : line + 1));
}

enum ending { TUNE, KEY, CLICK, CLOSE };
const char *ENDNAME[] = {"the tune ends", "a key", "a click", "the window closed"};

struct outcome {
  bool shown = false;  // the credits' text screen was seen on the display
  long quitkey = -1, endtick = -1, quittick = -1;
  double ms = -1;  // from the act done (xdotool back) to the process gone: real time, reported only
  quinrun run;
};

// 'q' on the title, then the credits' screen ended as e says.
outcome quitwith(ending e) {
  outcome o;
  Xserver x;
  x.fbdir = scratchdir("creditsfb");
  if (!x.start()) return o;
  std::string dir = scratchdir("credits");
  writefile(dir, "s.txt", "400 dump title.txt\n");
  pid_t pid = startprog({QUIN_BIN, "--no-config", "--data", QUIN_DATA_DIR, "--save", dir, "--record", "rec.txt",
                         "--script", "s.txt", "!"},
                        liveenv(x.display), dir);
  EXPECT_GT(pid, 0);
  if (pid <= 0) return o;
  EXPECT_TRUE(waitfor(dir + "/title.txt", pid));
  std::string key = "DISPLAY=" + x.display +
                    " xdotool search --sync --onlyvisible --name \"^Quintrel'95$\" windowfocus --sync key ";
  EXPECT_EQ(system((key + "q >/dev/null 2>&1").c_str()), 0);
  EXPECT_TRUE(waitfor(dir + "/stdout.txt", pid, "PS: If you like the game, email me!!"));
  // the credits on the display: the grey text on black fills a good part of
  // the 4:3 window (0.6 of a 960 x 720 window's pixels would be a solid
  // grey: the text is far less)
  long grey = 0, lit = 0;
  o.shown = waituntil(pid, [&] { return greys(x.fbdir + "/Xvfb_screen0", grey, lit) && grey > 2000 && lit < 960 * 720 / 4; });
  auto asked = std::chrono::steady_clock::now();
  if (e == KEY) {
    EXPECT_EQ(system((key + "space >/dev/null 2>&1").c_str()), 0);
  }
  if (e == CLICK) {
    std::string click = "DISPLAY=" + x.display +
                        " xdotool search --onlyvisible --name \"^Quintrel'95$\" mousemove --window %1 100 100 click 1"
                        " >/dev/null 2>&1";
    EXPECT_EQ(system(click.c_str()), 0);
  }
  if (e == CLOSE) {
    EXPECT_TRUE(closewindow(x.display, gamewindow(x.display)));
  }
  asked = e == TUNE ? asked : std::chrono::steady_clock::now();
  o.run = waitlive(pid, dir);
  o.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - asked).count();
  std::string rec = readfile(dir + "/rec.txt");
  o.quitkey = recorded(rec, "key q");
  o.quittick = recorded(rec, "quit");
  o.endtick = recorded(rec, "end");
  return o;
}

}  // namespace

// The credits' screen is shown, and the end comes as it should: with the
// tune, the program's clock runs on to the tune's end; with a key, a click
// or the window closed, the program ends at the tick the quit reached it,
// before the tune would have ended. The time from the player's act to the
// process gone is printed (a figure, never a condition).
TEST(WindowCredits, TheCreditsShowUntilTheTuneEndsOrAKeyOrTheWindowCloses) {
  NEEDDATA();
  {
    Xserver probe;
    if (!probe.start()) GTEST_SKIP() << "no Xvfb here";
  }
  ASSERT_EQ(system("command -v xdotool >/dev/null 2>&1"), 0) << "xdotool is not installed (scripts/deps.sh test)";
  outcome tune = quitwith(TUNE);
  ASSERT_TRUE(tune.shown) << "the credits' screen never showed: " << tune.run.err;
  EXPECT_EQ(tune.run.code, 0) << tune.run.err;
  ASSERT_GT(tune.quitkey, 0);
  long whole = tune.endtick - tune.quitkey;  // the fade, and the tune played out
  EXPECT_GT(whole, 600) << "the tune did not play out";
  EXPECT_EQ(tune.quittick, -1);
  printf("   (%s: the quit lasted %ld ticks of the game's clock)\n", ENDNAME[TUNE], whole);
  fflush(stdout);  // (before the next game is started from this process)
  for (ending e : {KEY, CLICK, CLOSE}) {
    outcome o = quitwith(e);
    EXPECT_TRUE(o.shown) << ENDNAME[e] << ": the credits' screen never showed";
    EXPECT_EQ(o.run.code, 0) << ENDNAME[e] << ": " << o.run.err;
    EXPECT_GT(o.quittick, o.quitkey) << ENDNAME[e] << ": no quit reached the program";
    EXPECT_LE(o.endtick, o.quittick + 1) << ENDNAME[e] << ": the program went on after the quit";
    EXPECT_LT(o.endtick - o.quitkey, whole) << ENDNAME[e] << ": it ended with the tune, not before";
    printf("   (%s: the process was gone %.0f ms after it)\n", ENDNAME[e], o.ms);
    fflush(stdout);
  }
}
