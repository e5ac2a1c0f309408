// Input at the edges: numbers too large for the clock, runs that would never
// end, files that are not files, directories that are not usable, long bad
// lines. Each is refused before the run with one clear line, or ends the run
// the way it says.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "platform/machine/backend.h"
#include "platform/machine/clock.h"
#include "platform/machine/events.h"
#include "platform/machine/power.h"
#include "platform/machine/quit.h"
#include "platform/machine/machine.h"
#include "platform/pc.h"
#include "platform/host/script.h"
#include "tests/harness.h"

namespace fs = std::filesystem;

namespace {

// A data directory of its own: links to every file of the data set, so that
// one of them can be replaced.
std::string datacopy() {
  std::string d = scratchdir("data");
  for (auto &e : fs::directory_iterator(QUIN_DATA_DIR)) fs::create_symlink(e.path(), d + "/" + e.path().filename().string());
  return d;
}

size_t lines(const std::string &s) { return (size_t)std::count(s.begin(), s.end(), '\n'); }

}  // namespace

TEST(Bounds, TicksBeyondTheLastAreRefusedBeforeTheRun) {
  struct {
    std::vector<std::string> args;
    std::string script, says;
  } cases[] = {
      {{"--max-ticks", "9223372036854775807"}, "", "--max-ticks wants a number of ticks from 0 to 1000000000000"},
      {{"--max-ticks", "1000000000001"}, "", "--max-ticks wants a number of ticks from 0 to 1000000000000"},
      {{"--max-ticks", "99999999999999999999999"}, "", "--max-ticks wants"},
      {{}, "10 key a\n1500000000000000 key b\n", "script line 2: tick 1500000000000000 is beyond the last"},
      {{}, "9223372036854775807 quit\n", "script line 1: tick 9223372036854775807 is beyond the last"},
      {{}, "99999999999999999999 quit\n", "script line 1: a line starts with its tick"},
  };
  for (auto &c : cases) {
    quinrun r = runquin(c.args, c.script);
    EXPECT_EQ(r.code, 2) << c.says;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_EQ(lines(r.err), 1u) << r.err;
    EXPECT_EQ(r.out, "") << "the run did not start";
  }
}

// The last tick is taken, and an event there waits for it: the tick limit
// comes first.
TEST(Bounds, AnEventAtTheLastTickWaitsItsTurn) {
  NEEDDATA();
  quinrun r = runquin({"--max-ticks", "600", "!"}, "1000000000000 quit\n");
  EXPECT_EQ(r.code, 3) << r.out << r.err;
  EXPECT_NE(r.out.find("tick limit reached"), std::string::npos) << r.out;
  quinrun m = runquin({"--max-ticks", "1000000000000", "!"}, "300 key q\n");
  EXPECT_EQ(m.code, 0) << m.out << m.err;
}

// Headless, with no --max-ticks: once the script is used up the run ends at
// the program's next wait for input, at the boot key with no script at all,
// at the title after the boot key, in the fire after a game.
TEST(Bounds, AUsedUpScriptEndsTheRunAtTheNextWaitForInput) {
  NEEDDATA();
  struct {
    std::vector<std::string> args;
    std::string script;
    const char *where;
  } cases[] = {
      {{}, "", "the boot key"},
      {{}, "100 key space\n", "the title"},
      {{"!"}, "700 key space\n800 mouse 320 170\n1300 key esc\n1500 dump over.txt\n", "the fire"},
  };
  for (auto &c : cases) {
    quinrun r = runquin(c.args, c.script);
    EXPECT_EQ(r.code, 5) << c.where << ": " << r.out << r.err;
    EXPECT_NE(r.out.find("script used up: the program waits for input that will not come\n"), std::string::npos)
        << c.where << ": " << r.out;
  }
  quinrun h = runquin({"--help"});
  EXPECT_NE(h.out.find("exit\ncode 5"), std::string::npos) << h.out;
}

// A data or score file that is no plain file is not opened: a FIFO would
// block the read for ever. The data file gets its fatal message.
TEST(Bounds, AFifoInPlaceOfADataFileIsTheFatalMessage) {
  NEEDDATA();
  std::string data = datacopy();
  fs::remove(data + "/mwall.gd");
  ASSERT_EQ(mkfifo((data + "/mwall.gd").c_str(), 0644), 0);
  quinrun r = runquin({"--data", data, "--max-ticks", "3000", "!"});
  EXPECT_EQ(r.code, 1) << r.out << r.err;
  EXPECT_EQ(r.out, "Can't open GD file: mwall.gd\n");
}

// Directories are looked at before the boot log: one line naming the
// directory and why, exit code 1. A --save that cannot be used falls back to
// the data directory when that can be written, and says so.
TEST(Bounds, DirectoriesThatCannotBeUsedAreOneLineBeforeTheBootLog) {
  NEEDDATA();
  std::string scratch = scratchdir("dirs"), file = writefile(scratch, "plain", "x");
  std::string missing = scratch + "/none";
  struct {
    std::vector<std::string> args;
    std::string says;
  } cases[] = {
      {{"--data", missing}, "quintrel: data directory " + missing + ": No such file or directory\n"},
      {{"--data", file}, "quintrel: data directory " + file + ": not a directory\n"},
  };
  for (auto &c : cases) {
    std::vector<std::string> av = {QUIN_BIN, "--headless", "--max-ticks", "100"};
    av.insert(av.end(), c.args.begin(), c.args.end());
    quinrun r = runprog(av, {}, scratch);
    EXPECT_EQ(r.code, 1) << c.says;
    EXPECT_EQ(r.err, c.says);
    EXPECT_EQ(r.out, "") << "nothing of the boot log";
  }
  std::string data = datacopy();
  quinrun f = runprog({QUIN_BIN, "--headless", "--data", data, "--save", missing, "--max-ticks", "300"}, {}, scratch);
  EXPECT_EQ(f.code, 3) << f.out << f.err;
  EXPECT_EQ(f.err, "quintrel: save directory " + missing + ": No such file or directory; saving in the data directory " +
                       data + " instead\n");
  EXPECT_TRUE(fs::is_regular_file(data + "/debug.swp")) << "the boot log went to the data directory";
}

// No usable default left: a data directory that may not be written and a
// --save that is a file, or none. Modes bind only a user other than root.
TEST(Bounds, ASaveDirectoryThatCannotBeWrittenIsRefused) {
  NEEDDATA();
  if (geteuid() == 0 && system("command -v setpriv >/dev/null 2>&1") != 0) GTEST_FAIL() << "root without setpriv";
  std::string scratch = scratchdir("rodirs"), data = datacopy();
  chmod(scratch.c_str(), 0755);
  chmod(data.c_str(), 0555);
  std::string file = writefile(scratch, "plain", "x");
  std::vector<std::string> as;
  if (geteuid() == 0) as = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
  struct {
    std::vector<std::string> args;
    std::string says;
  } cases[] = {
      {{}, "quintrel: save directory " + data + ": Permission denied\n"},
      {{"--save", file}, "quintrel: save directory " + file + ": not a directory\n"},
  };
  for (auto &c : cases) {
    std::vector<std::string> av = as;
    for (const char *a : {QUIN_BIN, "--headless", "--max-ticks", "100", "--data"}) av.push_back(a);
    av.push_back(data);
    av.insert(av.end(), c.args.begin(), c.args.end());
    quinrun r = runprog(av, {}, scratch);
    EXPECT_EQ(r.code, 1) << c.says << r.out;
    EXPECT_EQ(r.err, c.says);
    EXPECT_EQ(r.out, "");
  }
  chmod(data.c_str(), 0755);
}

TEST(Bounds, AScriptThatIsADirectoryIsRefused) {
  std::string dir = scratchdir("scriptdir");
  quinrun r = runquin({"--script", dir});
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find("cannot read script " + dir + ": it is a directory"), std::string::npos) << r.err;
}

TEST(Script, ACommentMayFollowAnyVerb) {
  std::vector<pc_event> ev;
  std::string err;
  ASSERT_TRUE(script_parse("10 key a # c\n11 mouse 5 5 # c\n12 text ab # c\n13 key # # the key '#'\n"
                           "14 text a#b\n15 down 1 #c\n16 quit # at last\n  # indented\n",
                           ev, err))
      << err;
  std::string typed;
  for (auto &e : ev)
    if (e.kind == EV_KEY) typed += (char)e.a;
  EXPECT_EQ(typed, "aab#a#b");
  ASSERT_EQ(ev.size(), 10u);
  EXPECT_EQ(ev[1].kind, EV_MOUSE);
  EXPECT_EQ(ev[1].b, 5);
  EXPECT_EQ(ev[8].kind, EV_DOWN);
  EXPECT_EQ(ev[9].kind, EV_QUIT);
  EXPECT_FALSE(script_parse("10 text # only a comment\n", ev, err));
  EXPECT_NE(err.find("text wants a string"), std::string::npos) << err;
}

// Long lines are refused before they cost anything; long bad words are
// echoed cut short.
TEST(Script, LongInputIsBoundedAndEchoedShort) {
  std::vector<pc_event> ev;
  std::string err;
  std::string big(5 * 1024 * 1024, 'x');
  EXPECT_FALSE(script_parse("1 key a\n2 text " + big + "\n", ev, err));
  EXPECT_EQ(err, "script line 2: longer than 4096 characters");
  EXPECT_FALSE(script_parse("1 " + big + "\n", ev, err));
  EXPECT_EQ(err, "script line 1: longer than 4096 characters");
  std::string word(3000, 'v');
  EXPECT_FALSE(script_parse("1 " + word + "\n", ev, err));
  EXPECT_EQ(err, "script line 1: unknown verb '" + word.substr(0, 40) + "...' (3000 characters)");
  EXPECT_FALSE(script_parse("1 key " + word + "\n", ev, err));
  EXPECT_EQ(err, "script line 1: unknown key name '" + word.substr(0, 40) + "...' (3000 characters)");
  ev.clear();
  std::string text(4000, 'k');
  ASSERT_TRUE(script_parse("1 text " + text + "\n", ev, err)) << err;
  EXPECT_EQ(ev.size(), 4000u);
  quinrun r = runquin({"--" + word});
  EXPECT_EQ(r.code, 2);
  EXPECT_LT(r.err.size(), 100u) << r.err;
}

// A whole script queued at once gives the order that posting its lines one
// by one gives: by tick, and lines of one tick in their order.
TEST(Script, QueuedAtOnceInTickOrderWithTiesInLineOrder) {
  std::vector<pc_event> ev;
  std::string err;
  ASSERT_TRUE(script_parse("9 key f\n3 key b\n9 key g\n1 key a\n5 text cde\n", ev, err)) << err;
  pc_reset();
  pc_event early;
  early.tick = 9, early.kind = EV_KEY, early.a = 'F', early.b = 0;
  pc_post(early);  // already queued: it stays before the script's own tick-9 keys
  pc_post_all(ev);
  pc_wait_until(12 * PC_SCRIPTTICK);
  std::string got;
  while (kbhit()) got += (char)getch();
  EXPECT_EQ(got, "abcdeFfg");
  pc_reset();
}

// Live input the machine takes late goes in at its next boundary, strictly
// ahead of the one passed.
TEST(LiveInput, LateEventsGoInAhead) {
  pc_reset();
  pc_wait_until(10 * PC_SCRIPTTICK);  // the machine is at tick 10
  pc_event key;
  key.tick = 3, key.kind = EV_KEY, key.a = 'k', key.b = 0x25;
  pc_post_live(key);
  EXPECT_FALSE(kbhit()) << "an event went in at a boundary already passed";
  pc_wait_until(11 * PC_SCRIPTTICK);
  EXPECT_TRUE(kbhit());
  pc_reset();
}

// A quit the host asks for (a signal, the window destroyed) goes in behind the
// live input already queued: a machine running late holds input stamped
// ahead of its clock, and the player's last moves before the quit are his.
TEST(LiveInput, AQuitGoesInBehindTheInputAlreadyQueued) {
  static std::vector<std::pair<pc_evkind, int64_t>> seen;
  seen.clear();
  pc_reset();
  pc_set_host_hooks({nullptr, [](const pc_event &e, int64_t t) { seen.push_back({e.kind, t}); }});
  pc_set_quit_hook([] {});  // put off: the test goes on
  pc_wait_until(10 * PC_SCRIPTTICK);  // the machine is at tick 10, the host at 30
  pc_event key;
  key.tick = 30, key.kind = EV_KEY, key.a = 'k', key.b = 0x25;
  pc_post_live(key);
  pc_request_quit(0);
  pc_wait_until(40 * PC_SCRIPTTICK);
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].first, EV_KEY);
  EXPECT_EQ(seen[1].first, EV_QUIT);
  EXPECT_GE(seen[1].second, 30);
  // with nothing of the host's queued it goes in at once, at the next boundary
  seen.clear();
  pc_reset();
  pc_set_host_hooks({nullptr, [](const pc_event &e, int64_t t) { seen.push_back({e.kind, t}); }});
  pc_set_quit_hook([] {});
  pc_wait_until(10 * PC_SCRIPTTICK);
  pc_request_quit(0);
  pc_wait_until(40 * PC_SCRIPTTICK);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].first, EV_QUIT);
  EXPECT_LE(seen[0].second, 11);
  // a live backend whose real time is ahead of the machine's clock (input
  // from then on would be stamped 50): the quit goes in there too
  seen.clear();
  pc_reset();
  pc_backend live{};
  live.name = "late";
  live.wait_until = [](int64_t) {};
  live.now = [] { return (int64_t)50 * PC_SCRIPTTICK; };
  live.timeofday = [] { return (uint32_t)0; };
  live.calendar = [](struct tm *tm) { *tm = {}; };
  pc_set_backend(live);
  pc_set_host_hooks({nullptr, [](const pc_event &e, int64_t t) { seen.push_back({e.kind, t}); }});
  pc_set_quit_hook([] {});
  pc_wait_until(10 * PC_SCRIPTTICK);
  pc_request_quit(0);
  pc_wait_until(60 * PC_SCRIPTTICK);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].first, EV_QUIT);
  EXPECT_EQ(seen[0].second, 50);
  pc_reset();
}

// A live release waits until a poll of the buttons (INT 33h function 3) has
// read its press, at most 100 ms, so a click however short is seen by the
// program, which polls (the title screen every 25 to 75 ms). At each tick
// from 10 on: what the host posts (D press, U release, both taken late at
// once) and where the program polls (P); then the button as the machine holds
// it at ticks 11 to 34.
TEST(LiveInput, AReleaseWaitsForAPollOfItsPress) {
  struct step {
    int tick;
    const char *what;
  };
  struct tcase {
    const char *name;
    std::vector<step> steps;
    std::string held;  // ticks 11..34, 1 = down
  };
  const tcase cases[] = {
      {"a 0 ms click, polled at 13: up at the next boundary", {{10, "DU"}, {13, "P"}},
       "111" "000000000000000000000"},
      {"a 0 ms click never polled: up after 100 ms, not left for later", {{10, "DU"}},
       "11111111111111111111" "0000"},
      {"a poll before the release came: not held", {{10, "D"}, {12, "PU"}}, "11" "0000000000000000000000"},
      {"a poll before the press was applied reads nothing of it", {{10, "DU"}, {10, "P"}},
       "11111111111111111111" "0000"},
      {"two 0 ms clicks at once: each seen by a poll, the second as much sooner", {{10, "DUDU"}, {13, "P"}, {15, "P"}, {17, "P"}},
       "111" "00" "11" "00000000000000000"},
  };
  for (const tcase &c : cases) {
    pc_reset();
    pc_mouse_present(true);
    std::string held, polled;
    for (int t = 10; t <= 34; t++) {
      pc_wait_until(t * PC_SCRIPTTICK);
      for (const step &s : c.steps) {
        if (s.tick != t) continue;
        for (const char *w = s.what; *w; w++) {
          if (*w == 'P') {
            REGS16 r = {3, 0, 0, 0};
            int86(0x33, &r, &r);
            polled += (char)('0' + r.bx);
            continue;
          }
          pc_event e;
          e.tick = t, e.kind = *w == 'D' ? EV_DOWN : EV_UP, e.a = 1;
          pc_post_live(e);
        }
      }
      int x, y, b;
      mouse_state(&x, &y, &b);
      if (t >= 11) held += (char)('0' + b);
    }
    EXPECT_EQ(held, c.held) << c.name << " (polls read " << polled << ")";
  }
  pc_reset();
}
