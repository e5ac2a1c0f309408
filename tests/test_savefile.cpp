// The score file's replacement on the real path: a played game enters a
// result into a table on disk laid out in each of the ways players and
// systems leave it (a link to a shared table, a link planted at a temporary
// name, directories and files that may not be written, a full disk, something
// else in the way), and the file ends as the old or the new whole table, with
// a line saying so when the new one could not be written. A writer killed at
// any moment leaves the old or the new table, never a part of one, and the
// next write clears what it left beside it. Games sharing the file keep each
// other's results.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <random>

#include "game/highscore.h"
#include "platform/machine/options.h"
#include "platform/pc.h"
#include "tests/fixture_scores.h"
#include "tests/harness.h"

namespace fs = std::filesystem;

namespace {

// The table every case starts from.
std::vector<uint8_t> oldtable() { return tentable('S'); }

// The old table with "AB........" entered for a score (101 to 999) made at
// level 1 and normal speed, as NAMEGAME makes it: the rows below move down.
std::vector<uint8_t> newtable(uint32_t score) {
  std::vector<uint8_t> v = oldtable();
  int row = (1000 - (int)score) / 100 + 1;  // the first row scored below it
  memmove(v.data() + (row + 1) * HSREC, v.data() + row * HSREC, (9 - row) * HSREC);
  hsentry e;
  memcpy(e.name, "AB........", 11);
  e.score = score;
  e.level = 1;
  e.mark = 'N';
  packentry(e, v.data() + row * HSREC);
  return v;
}

const char *NAMEGAME =
    "723 key space\n"
    "837 mouse 320 170\n"
    "937 down 1\n"
    "2537 key esc\n"
    "2637 up 1\n"
    "3637 key x\n"      // ends the fire
    "3837 dump stats.txt\n"
    "3937 key space\n"  // the statistics panel, on to the table
    "4237 text ab\n"
    "4287 key enter\n"
    "4337 key space\n"
    "4537 key q\n";

// The game and its data set where any user may reach them: a copy in a
// scratch directory of mode 755, for the checkout may lie below a directory
// that only its owner may enter.
struct reachable {
  std::string bin, data;
};
const reachable &reachablecopy() {
  static reachable r;
  if (!r.bin.empty()) return r;
  std::string dir = scratchdir("reachable");
  chmod(dir.c_str(), 0755);
  fs::copy_file(QUIN_BIN, dir + "/quintrel");
  fs::copy(QUIN_DATA_DIR, dir + "/data", fs::copy_options::recursive);
  chmod((dir + "/quintrel").c_str(), 0755);
  chmod((dir + "/data").c_str(), 0755);
  for (auto &e : fs::directory_iterator(dir + "/data")) chmod(e.path().c_str(), 0644);
  r.bin = dir + "/quintrel", r.data = dir + "/data";
  return r;
}

// Runs NAMEGAME with save as --save; as the unprivileged user "nobody" when
// asked and the tests run as root (root may write anything).
quinrun playinto(const std::string &dir, const std::string &save, bool unprivileged) {
  writefile(dir, "s.txt", NAMEGAME);
  chmod(dir.c_str(), 0777);  // its dump too
  chmod((dir + "/s.txt").c_str(), 0644);
  std::vector<std::string> av;
  std::string bin = QUIN_BIN, data = QUIN_DATA_DIR;
  if (unprivileged && geteuid() == 0) {
    av = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
    bin = reachablecopy().bin, data = reachablecopy().data;
  }
  std::vector<std::string> game = {bin, "--headless", "--data", data, "--save", save, "--script",
                                   dir + "/s.txt", "--seed", "3", "--max-ticks", "9000", "!"};
  av.insert(av.end(), game.begin(), game.end());
  return runprog(av, {}, dir);
}


// The names in a directory other than the swap files.
std::vector<std::string> names(const std::string &dir) {
  std::vector<std::string> v;
  for (auto &e : fs::directory_iterator(dir)) {
    std::string n = e.path().filename();
    if (n != "screen.swp" && n != "debug.swp") v.push_back(n);
  }
  std::sort(v.begin(), v.end());
  return v;
}

void placetable(const std::string &file, mode_t mode) {
  writebytes(file, oldtable());
  chmod(file.c_str(), mode);
}

// A small file system of its own at dir, filled up; false where the tests may
// not mount one.
bool fullfs(const std::string &dir, bool withtable) {
  if (mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=256k,mode=0777") != 0) return false;
  // The swap files are there at their size already (rewriting them needs no
  // more room); the rest is taken.
  for (const char *f : {"screen.swp", "debug.swp"}) writebytes(dir + "/" + f, std::vector<uint8_t>(64000, 0));
  if (withtable) placetable(dir + "/quintrel.sco", 0644);
  FILE *f = fopen((dir + "/filler").c_str(), "wb");
  std::vector<char> block(4096, 'x');
  while (f && fwrite(block.data(), 1, block.size(), f) == block.size() && fflush(f) == 0) {}
  if (f) fclose(f);
  return true;
}

struct savecase {
  const char *what;
  bool unprivileged;  // run as a user that the modes bind
  bool needsmount;
  std::function<void(const std::string &save)> setup;
  std::function<void(const std::string &save, const quinrun &r)> check;
};

}  // namespace

TEST(SaveFile, EveryLayoutOfTheScoreFileEndsWithAWholeTableOrSaysWhy) {
  NEEDDATA();
  const std::string notsaved = "high scores not saved: ";
  const std::vector<uint8_t> before = oldtable();
  std::vector<uint8_t> after;
  savecase cases[] = {
      {"a plain file keeps its mode and leaves nothing beside it", false, false,
       [](const std::string &s) { placetable(s + "/quintrel.sco", 0640); },
       [&](const std::string &s, const quinrun &r) {
         EXPECT_EQ(readbytes(s + "/quintrel.sco"), after);
         struct stat st;
         ASSERT_EQ(stat((s + "/quintrel.sco").c_str(), &st), 0);
         EXPECT_EQ(st.st_mode & 07777, 0640u);
         EXPECT_EQ(names(s), std::vector<std::string>{"quintrel.sco"});
         EXPECT_EQ(r.err.find(notsaved), std::string::npos) << r.err;
       }},
      {"a link to a shared table stays a link and the table changes", false, false,
       [](const std::string &s) {
         fs::create_directory(s + "/../shared");
         placetable(s + "/../shared/table.sco", 0664);
         fs::create_symlink("../shared/table.sco", s + "/quintrel.sco");
       },
       [&](const std::string &s, const quinrun &r) {
         EXPECT_TRUE(fs::is_symlink(s + "/quintrel.sco"));
         EXPECT_EQ(readbytes(s + "/../shared/table.sco"), after);
         EXPECT_EQ(names(s + "/../shared"), std::vector<std::string>{"table.sco"});
         EXPECT_EQ(r.err.find(notsaved), std::string::npos) << r.err;
       }},
      {"a link planted at a temporary name is not followed", false, false,
       [](const std::string &s) {
         placetable(s + "/quintrel.sco", 0644);
         writefile(s + "/..", "victim", "precious");
         fs::create_symlink("../victim", s + "/quintrel.sco.new");
         fs::create_symlink("../victim", s + "/quintrel.sco.tmp");
       },
       [&](const std::string &s, const quinrun &r) {
         EXPECT_EQ(readfile(s + "/../victim"), "precious");
         EXPECT_TRUE(fs::is_symlink(s + "/quintrel.sco.new"));
         EXPECT_EQ(readbytes(s + "/quintrel.sco"), after);
         EXPECT_EQ(r.err.find(notsaved), std::string::npos) << r.err;
       }},
      {"a directory that may not be written, with a file that may: rewritten in place", true, false,
       [](const std::string &s) {
         placetable(s + "/quintrel.sco", 0666);
         for (const char *f : {"screen.swp", "debug.swp"}) {
           writefile(s, f, "");
           chmod((s + "/" + f).c_str(), 0666);
         }
         chmod(s.c_str(), 0555);
       },
       [&](const std::string &s, const quinrun &r) {
         EXPECT_EQ(readbytes(s + "/quintrel.sco"), after);
         EXPECT_EQ(r.err.find(notsaved), std::string::npos) << r.err;
       }},
      {"a file made read-only is left as it is", true, false,
       [](const std::string &s) {
         placetable(s + "/quintrel.sco", 0444);
         chmod(s.c_str(), 0777);
       },
       [&](const std::string &s, const quinrun &r) {
         EXPECT_EQ(readbytes(s + "/quintrel.sco"), before);
         EXPECT_NE(r.err.find(notsaved + s + "/quintrel.sco: Permission denied"), std::string::npos) << r.err;
         EXPECT_EQ(names(s), std::vector<std::string>{"quintrel.sco"});
       }},
      {"a full disk with a table: rewritten in place", false, true,
       [](const std::string &s) { ASSERT_TRUE(fullfs(s, true)); },
       [&](const std::string &s, const quinrun &r) {
         EXPECT_EQ(readbytes(s + "/quintrel.sco"), after);
         EXPECT_EQ(r.err.find(notsaved), std::string::npos) << r.err;
         EXPECT_EQ(names(s), (std::vector<std::string>{"filler", "quintrel.sco"}));
       }},
      {"a full disk without a table: nothing written, and it says so", false, true,
       [](const std::string &s) { ASSERT_TRUE(fullfs(s, false)); },
       [&](const std::string &s, const quinrun &r) {
         EXPECT_NE(r.err.find(notsaved + s + "/quintrel.sco: No space left on device"), std::string::npos) << r.err;
         EXPECT_EQ(names(s), std::vector<std::string>{"filler"});
       }},
      {"a directory in the way", false, false,
       [](const std::string &s) { fs::create_directory(s + "/quintrel.sco"); },
       [&](const std::string &s, const quinrun &r) {
         EXPECT_TRUE(fs::is_directory(s + "/quintrel.sco"));
         EXPECT_TRUE(fs::is_empty(s + "/quintrel.sco"));
         EXPECT_NE(r.err.find(notsaved + s + "/quintrel.sco: a directory is in the way"), std::string::npos)
             << r.err;
       }},
      {"a chain of 40 links is followed, as far as the system reads one", false, false,
       [](const std::string &s) {
         placetable(s + "/../table.sco", 0644);
         std::string to = "../table.sco";
         for (int i = 1; i < 40; i++) {
           fs::create_symlink(to, s + "/l" + std::to_string(i));
           to = "l" + std::to_string(i);
         }
         fs::create_symlink(to, s + "/quintrel.sco");
       },
       [&](const std::string &s, const quinrun &r) {
         EXPECT_EQ(readbytes(s + "/../table.sco"), after);
         EXPECT_EQ(r.err.find(notsaved), std::string::npos) << r.err;
       }},
      {"a chain of 41 links is neither read nor written", false, false,
       [](const std::string &s) {
         placetable(s + "/../table.sco", 0644);
         std::string to = "../table.sco";
         for (int i = 1; i < 41; i++) {
           fs::create_symlink(to, s + "/l" + std::to_string(i));
           to = "l" + std::to_string(i);
         }
         fs::create_symlink(to, s + "/quintrel.sco");
       },
       [&](const std::string &s, const quinrun &r) {
         EXPECT_EQ(readbytes(s + "/../table.sco"), before);
         EXPECT_NE(r.err.find(notsaved + s + "/quintrel.sco: Too many levels of symbolic links"), std::string::npos)
             << r.err;
       }},
      {"a FIFO in the way is never opened", false, false,
       [](const std::string &s) { ASSERT_EQ(mkfifo((s + "/quintrel.sco").c_str(), 0666), 0); },
       [&](const std::string &s, const quinrun &r) {
         EXPECT_TRUE(fs::is_fifo(s + "/quintrel.sco"));
         EXPECT_NE(r.err.find(notsaved + s + "/quintrel.sco: not a regular file"), std::string::npos) << r.err;
       }},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.what);
    std::string dir = scratchdir("savefile"), save = dir + "/save";
    ASSERT_TRUE(fs::create_directory(save));
    chmod(save.c_str(), 0777);
    if (c.unprivileged && geteuid() == 0 && system("command -v setpriv >/dev/null 2>&1") != 0) {
      ADD_FAILURE() << "running as root without setpriv: the modes bind nobody";
      continue;
    }
    if (c.needsmount && mount("none", save.c_str(), "tmpfs", MS_RDONLY, "size=4k") != 0) {
      printf("[  NOTE    ] %s: skipped, no file system may be mounted here\n", c.what);
      continue;
    }
    if (c.needsmount) umount(save.c_str());
    c.setup(save);
    if (::testing::Test::HasFatalFailure()) return;
    quinrun r = playinto(dir, save, c.unprivileged);
    EXPECT_EQ(r.code, 0) << r.out << r.err;
    std::string score = dumpvalue(dir + "/stats.txt", "score");
    ASSERT_FALSE(score.empty()) << "the game never reached its statistics";
    ASSERT_GT(std::stoul(score), 100u) << "NAMEGAME's score enters between the rows";
    ASSERT_LT(std::stoul(score), 1000u) << "NAMEGAME's score enters between the rows";
    after = newtable((uint32_t)std::stoul(score));
    c.check(save, r);
    chmod(save.c_str(), 0777);
    if (c.needsmount) umount2(save.c_str(), MNT_DETACH);
  }
}

namespace {
// The two tables a writer puts in turn, each the other's change.
std::vector<uint8_t> TABLEA, TABLEB;
long turnabout(uint8_t *buf, long got) {
  const std::vector<uint8_t> &next = got == HSFILE && memcmp(buf, TABLEA.data(), HSFILE) == 0 ? TABLEB : TABLEA;
  memcpy(buf, next.data(), HSFILE);
  return HSFILE;
}
}  // namespace

// A writer killed at random moments, over and over: the file is each time
// the one whole table or the other. What the killed writers left beside it
// (a new file not yet renamed) is gone after the next write, and only that:
// a file of a writer still running, or of another name, stays.
TEST(SaveFile, AWriterKilledAtAnyMomentLeavesAWholeTable) {
  std::string dir = scratchdir("killwrite");
  TABLEA = oldtable(), TABLEB = newtable(260);
  std::string sco = dir + "/quintrel.sco";
  writebytes(sco, TABLEA);
  std::mt19937 rng(15);
  int kills = 0;
  for (int round = 0; round < 60; round++) {
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      PCOPT.save = dir;
      for (;;) {
        uint8_t buf[HSFILE];
        if (pc_updatesave("quintrel.sco", buf, sizeof buf, turnabout)) _exit(2);
      }
    }
    usleep(200 + rng() % 5000);
    kill(pid, SIGKILL);
    int st;
    waitpid(pid, &st, 0);
    kills += WIFSIGNALED(st);
    std::vector<uint8_t> got = readbytes(sco);
    ASSERT_TRUE(got == TABLEA || got == TABLEB) << "round " << round << ": " << got.size() << " bytes";
  }
  EXPECT_EQ(kills, 60);
  // one more left by a writer that is gone for certain, one of a writer still
  // running (the test's parent), and names of other makes
  pid_t gone = fork();
  if (gone == 0) _exit(0);
  waitpid(gone, nullptr, 0);
  writefile(dir, "quintrel.sco.new-" + std::to_string(gone) + "-1-0abcd", "x");
  std::string running = "quintrel.sco.new-" + std::to_string(getppid()) + "-1-0abcd";
  std::vector<std::string> stay = {"quintrel.sco", running, "quintrel.sco.new", "quintrel.sco.new-12-x"};
  for (size_t i = 1; i < stay.size(); i++) writefile(dir, stay[i], "x");
  PCOPT.save = dir;
  uint8_t buf[HSFILE];
  EXPECT_EQ(pc_updatesave("quintrel.sco", buf, sizeof buf, turnabout), nullptr);
  PCOPT = pc_options{};
  std::sort(stay.begin(), stay.end());
  EXPECT_EQ(names(dir), stay);
}

// Two games, one save directory: the second plays a whole game and saves its
// result while the first types its name (held there, its script used up but
// its tick limit far off, until the test ends it with SIGTERM: the player's
// quit, which keeps the name as typed). Both results are in the file, 410
// each: the second's, saved first, and below it the first's.
TEST(SaveFile, AResultSavedWhileAnotherGameTypesItsNameStays) {
  NEEDDATA();
  std::string top = scratchdir("pair"), save = top + "/save", first = top + "/first", second = top + "/second";
  for (auto &d : {save, first, second}) fs::create_directory(d);
  writebytes(save + "/quintrel.sco", oldtable());
  std::string typing = std::string(NAMEGAME).substr(0, std::string(NAMEGAME).find("4237 ")) +
                       "4237 text cd\n4337 dump typing.txt\n";
  pid_t pid = startprog({QUIN_BIN, "--headless", "--data", QUIN_DATA_DIR, "--save", save, "--script",
                         writefile(first, "s.txt", typing), "--seed", "3", "--max-ticks", "1000000000000", "!"},
                        {}, first);
  ASSERT_GT(pid, 0);
  int st = 0;
  for (int i = 0; i < 12000 && !fs::exists(first + "/typing.txt") && waitpid(pid, &st, WNOHANG) == 0; i++)
    usleep(10000);
  ASSERT_TRUE(fs::exists(first + "/typing.txt")) << "the first game never reached its name: " << readfile(first + "/stderr.txt");
  quinrun other = playinto(second, save, false);
  EXPECT_EQ(other.code, 0) << other.err;
  kill(pid, SIGTERM);
  waitpid(pid, &st, 0);
  quinrun r = collect(first, st);
  EXPECT_EQ(r.code, 0) << r.err;
  std::vector<uint8_t> t = readbytes(save + "/quintrel.sco"), old = oldtable();
  ASSERT_EQ(t.size(), (size_t)HSFILE);
  EXPECT_TRUE(std::equal(t.begin(), t.begin() + 6 * HSREC, old.begin()));
  EXPECT_EQ(std::string(t.begin() + 6 * HSREC, t.begin() + 6 * HSREC + 10), "AB........");
  EXPECT_EQ(std::string(t.begin() + 7 * HSREC, t.begin() + 7 * HSREC + 10), "CD........");
  EXPECT_TRUE(std::equal(t.begin() + 8 * HSREC, t.end(), old.begin() + 6 * HSREC));
}

// A hundred pairs of games, the two of a pair sharing a save directory and
// playing the same game but for the name, typed long after the table came
// up, so that both read the table before either writes it: every pair's file
// holds both results (410 each, the second below the first), whichever wrote
// first. Twenty games run at a time.
TEST(SaveFile, PairsOfGamesEndingTogetherKeepBothResults) {
  NEEDDATA();
  auto script = [](const char *who) {
    return std::string("723 key space\n837 mouse 320 170\n937 down 1\n2537 key esc\n2637 up 1\n3637 key x\n"
                       "3937 key space\n200000 text ") +
           who + "\n200050 key enter\n200100 key space\n200300 key q\n";
  };
  const int pairs = 100, atonce = 10;
  std::string top = scratchdir("pairs");
  for (int first = 0; first < pairs; first += atonce) {
    std::vector<std::pair<pid_t, std::string>> games;
    for (int p = first; p < first + atonce; p++) {
      std::string save = top + "/save" + std::to_string(p);
      fs::create_directory(save);
      writebytes(save + "/quintrel.sco", oldtable());
      for (const char *who : {"aa", "bb"}) {
        std::string dir = top + "/" + std::to_string(p) + who;
        fs::create_directory(dir);
        pid_t pid = startprog({QUIN_BIN, "--headless", "--data", QUIN_DATA_DIR, "--save", save, "--script",
                               writefile(dir, "s.txt", script(who)), "--seed", "3", "--max-ticks", "300000", "!"},
                              {}, dir);
        ASSERT_GT(pid, 0);
        games.push_back({pid, dir});
      }
    }
    for (auto &g : games) {
      int st = 0;
      waitpid(g.first, &st, 0);
      quinrun r = collect(g.second, st);
      EXPECT_EQ(r.code, 0) << g.second << ": " << r.err;
    }
    for (int p = first; p < first + atonce; p++) {
      std::vector<uint8_t> t = readbytes(top + "/save" + std::to_string(p) + "/quintrel.sco");
      ASSERT_EQ(t.size(), (size_t)HSFILE) << "pair " << p;
      std::string six(t.begin() + 6 * HSREC, t.begin() + 6 * HSREC + 2), seven(t.begin() + 7 * HSREC, t.begin() + 7 * HSREC + 2);
      EXPECT_TRUE((six == "AA" && seven == "BB") || (six == "BB" && seven == "AA"))
          << "pair " << p << ": rows 6 and 7 are " << six << " and " << seven;
      std::vector<uint8_t> old = oldtable();
      EXPECT_TRUE(std::equal(t.begin(), t.begin() + 6 * HSREC, old.begin())) << "pair " << p;
      EXPECT_TRUE(std::equal(t.begin() + 8 * HSREC, t.end(), old.begin() + 6 * HSREC)) << "pair " << p;
    }
  }
}
