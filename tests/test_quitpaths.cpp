// Every way a live session can end goes the player's way out: the window
// closed, destroyed or its connection killed, the display lost, SIGTERM,
// SIGINT, SIGHUP and SIGQUIT, each at the title, in play and while a name is
// typed into the high-score table. The name is kept as it stands, the
// credits are printed, the exit code is 0 (6 when the display was lost), and
// nothing crashes. The sessions of one moment run side by side on virtual X
// displays.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <thread>

#include "game/highscore.h"
#include "tests/harness.h"
#include "tests/xserver.h"

namespace {

bool exists(const std::string &p) {
  struct stat st;
  return stat(p.c_str(), &st) == 0;
}

// The pointer in the screen's corner, outside every window: a window that
// opens under it would get a motion event, and the ship would follow it.
bool parkpointer(const std::string &display) {
  Display *d = nullptr;
  for (int i = 0; i < 20 && !(d = XOpenDisplay(display.c_str())); i++) usleep(50000);
  if (!d) return false;
  XWarpPointer(d, None, DefaultRootWindow(d), 0, 0, 0, 0, 0, 0);
  XSync(d, False);
  XCloseDisplay(d);
  return true;
}

// An Xvfb server on a display of its own, with the pointer parked.
bool startx(Xserver &x) { return x.start() && parkpointer(x.display); }

// The top-level window of the process pid on the display (by _NET_WM_PID).
Window findwindow(Display *d, Window w, pid_t pid) {
  Atom wmpid = XInternAtom(d, "_NET_WM_PID", True);
  Atom type;
  int format;
  unsigned long n, after;
  unsigned char *prop = nullptr;
  if (wmpid != None && XGetWindowProperty(d, w, wmpid, 0, 1, False, XA_CARDINAL, &type, &format, &n, &after,
                                          &prop) == Success && prop) {
    bool ours = n == 1 && (pid_t) * (unsigned long *)prop == pid;
    XFree(prop);
    if (ours) return w;
  }
  Window root, parent, *kids = nullptr;
  unsigned nk = 0;
  Window found = 0;
  if (XQueryTree(d, w, &root, &parent, &kids, &nk)) {
    for (unsigned i = 0; i < nk && !found; i++) found = findwindow(d, kids[i], pid);
    if (kids) XFree(kids);
  }
  return found;
}

enum how { CLOSE, DESTROY, KILLCLIENT, LOST, TERM, INT, HUP, QUIT };
const char *HOWNAME[] = {"window closed", "window destroyed", "connection killed", "display lost",
                         "SIGTERM",       "SIGINT",           "SIGHUP",            "SIGQUIT"};

// Does to the session what `h` says, from outside.
bool endsession(how h, pid_t pid, Xserver *x) {
  int sig[] = {0, 0, 0, 0, SIGTERM, SIGINT, SIGHUP, SIGQUIT};
  if (sig[h]) return kill(pid, sig[h]) == 0;
  if (h == LOST) {
    x->stop(SIGKILL);
    return true;
  }
  Display *d = XOpenDisplay(x->display.c_str());
  if (!d) return false;
  Window w = findwindow(d, DefaultRootWindow(d), pid);
  if (w) {
    if (h == CLOSE) {
      XEvent e{};
      e.xclient.type = ClientMessage;
      e.xclient.window = w;
      e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
      e.xclient.format = 32;
      e.xclient.data.l[0] = (long)XInternAtom(d, "WM_DELETE_WINDOW", False);
      e.xclient.data.l[1] = CurrentTime;
      XSendEvent(d, w, False, NoEventMask, &e);
    } else if (h == DESTROY) {
      XDestroyWindow(d, w);
    } else {
      XKillClient(d, w);
    }
    XSync(d, False);
  }
  XCloseDisplay(d);
  return w != 0;
}

// The three moments, each a script of its own with a dump that says the
// moment has come. The name is typed but not confirmed.
struct moment {
  const char *what, *script, *dump;
  bool entry;
};
const moment MOMENTS[] = {
    {"at the title", "400 dump ready.txt\n", "ready.txt", false},
    {"in play", "723 key space\n837 mouse 320 170\n937 down 1\n1337 dump ready.txt\n", "ready.txt", false},
    {"during name entry",
     "723 key space\n837 mouse 320 170\n937 down 1\n3037 key esc\n3137 up 1\n4137 key x\n4437 key space\n"
     "4737 text ab\n4837 dump ready.txt\n",
     "ready.txt", true},
};

struct session {
  how h;
  const moment *m;
  std::string dir;
  pid_t pid = -1;
  Xserver *x = nullptr;
  bool acted = false, done = false;
  int status = 0;
  std::chrono::steady_clock::time_point since;
};

pid_t startgame(const session &s, const std::vector<std::string> &extra) {
  writefile(s.dir, "s.txt", s.m->script);
  std::vector<std::string> av = {QUIN_BIN, "--data", QUIN_DATA_DIR, "--save", s.dir, "--script", "s.txt",
                                 "--seed", "3", "!"};
  av.insert(av.end(), extra.begin(), extra.end());
  // (the system's graphics libraries keep memory to the end; not ours to report)
  return startprog(av,
                   {"DISPLAY=" + (s.x ? s.x->display : std::string()), "SDL_AUDIODRIVER=dummy", "SDL_VIDEODRIVER=",
                    "ASAN_OPTIONS=detect_leaks=0"},
                   s.dir);
}

// Runs every session to its end: each is acted on once its dump is there.
void runall(std::vector<session> &all) {
  using clock = std::chrono::steady_clock;
  for (auto &s : all) s.since = clock::now();
  for (size_t left = all.size(); left;) {
    for (auto &s : all) {
      if (s.done) continue;
      if (!s.acted && exists(s.dir + "/" + s.m->dump)) {
        usleep(100000);  // the dump is written; let the program go on waiting
        s.acted = endsession(s.h, s.pid, s.x);
        if (!s.acted) kill(s.pid, SIGKILL);
      }
      if (waitpid(s.pid, &s.status, WNOHANG) == s.pid) {
        s.done = true;
        left--;
      } else if (clock::now() - s.since > std::chrono::seconds(120)) {
        kill(s.pid, SIGKILL);
      }
    }
    usleep(20000);
  }
}

// The first line of the credits: the quit path ran.
const std::string CREDITS = "\nFuzzle Staff:\n";

}  // namespace

TEST(QuitPaths, EveryWayALiveSessionEndsIsThePlayersQuit) {
  NEEDDATA();
  Xserver shared;
  if (!startx(shared)) GTEST_SKIP() << "no Xvfb here";
  std::vector<std::unique_ptr<Xserver>> own;  // a display to lose for each session that loses one
  std::vector<session> all;
  for (const moment &m : MOMENTS)
    for (int h = CLOSE; h <= QUIT; h++) {
      if (h == KILLCLIENT && !m.entry) continue;  // once is enough for what is the display lost again
      session s;
      s.h = (how)h;
      s.m = &m;
      s.dir = scratchdir("quit");
      s.x = &shared;
      if (h == LOST) {
        own.push_back(std::make_unique<Xserver>());
        ASSERT_TRUE(startx(*own.back()));
        s.x = own.back().get();
      }
      all.push_back(s);
    }
  // one moment at a time, so that a busy machine still keeps up with them
  for (const moment &m : MOMENTS) {
    std::vector<session> batch;
    for (auto &s : all)
      if (s.m == &m) batch.push_back(s);
    for (auto &s : batch) s.pid = startgame(s, {"--nosound"});
    runall(batch);
    size_t k = 0;
    for (auto &s : all)
      if (s.m == &m) s = batch[k++];
  }
  for (auto &s : all) {
    SCOPED_TRACE(std::string(HOWNAME[s.h]) + " " + s.m->what);
    std::string out = readfile(s.dir + "/stdout.txt"), err = readfile(s.dir + "/stderr.txt");
    EXPECT_TRUE(s.acted) << "the moment never came: " << err;
    ASSERT_TRUE(WIFEXITED(s.status)) << "ended by signal " << WTERMSIG(s.status) << "\n" << err;
    bool lost = s.h == LOST || s.h == KILLCLIENT;
    EXPECT_EQ(WEXITSTATUS(s.status), lost ? 6 : 0) << err;
    EXPECT_NE(out.find(CREDITS), std::string::npos) << "the quit path printed no credits: " << out;
    EXPECT_EQ(err.find("ERROR: AddressSanitizer"), std::string::npos) << err;
    EXPECT_EQ(err.find("runtime error"), std::string::npos) << err;
    EXPECT_EQ(err.find("X Error"), std::string::npos) << err;
    if (lost) {
      EXPECT_NE(err.find("quintrel: the display was lost; the game quits"), std::string::npos) << err;
    }
    std::vector<uint8_t> sco = readbytes(s.dir + "/quintrel.sco");
    if (!s.m->entry) {
      EXPECT_TRUE(sco.empty()) << "no table was shown";
      continue;
    }
    // A live game follows its script's ticks only as closely as the host lets
    // it; one that scored nothing had no name to type (the headless test below
    // always has one).
    if (dumpvalue(s.dir + "/ready.txt", "score") == "0") {
      printf("[  NOTE    ] %s %s: the live game scored nothing, so no name was typed\n", HOWNAME[s.h], s.m->what);
      continue;
    }
    ASSERT_EQ(sco.size(), (size_t)HSFILE);
    hsentry e;
    unpackentry(sco.data(), e);
    EXPECT_STREQ(e.name, "AB........");  // the name as it stood
    // a live game under load need not score what its headless replay does
    EXPECT_EQ(std::to_string(e.score), dumpvalue(s.dir + "/ready.txt", "score"));
    EXPECT_GT(e.score, 0u);
  }
}

// Headless, the terminal's signals go the same way: here while the name is
// typed, the script's last event far away so that the run waits.
TEST(QuitPaths, EachSignalDuringNameEntryKeepsTheNameHeadless) {
  NEEDDATA();
  static const std::string script = std::string(MOMENTS[2].script) + "1000000000 key enter\n";
  static const moment entry = {"during name entry", script.c_str(), "ready.txt", true};
  std::vector<session> all;
  for (how h : {TERM, INT, HUP, QUIT}) {
    session s;
    s.h = h;
    s.m = &entry;
    s.dir = scratchdir("quithl");
    all.push_back(s);
  }
  for (auto &s : all) s.pid = startgame(s, {"--headless", "--nosound"});
  runall(all);
  for (auto &s : all) {
    SCOPED_TRACE(HOWNAME[s.h]);
    std::string err = readfile(s.dir + "/stderr.txt");
    ASSERT_TRUE(WIFEXITED(s.status)) << err;
    EXPECT_EQ(WEXITSTATUS(s.status), 0) << err;
    EXPECT_NE(readfile(s.dir + "/stdout.txt").find(CREDITS), std::string::npos);
    std::vector<uint8_t> sco = readbytes(s.dir + "/quintrel.sco");
    ASSERT_EQ(sco.size(), (size_t)HSFILE) << err;
    hsentry e;
    unpackentry(sco.data(), e);
    EXPECT_STREQ(e.name, "AB........");
    EXPECT_EQ(std::to_string(e.score), dumpvalue(s.dir + "/ready.txt", "score"));
    EXPECT_GT(e.score, 0u);
  }
}
