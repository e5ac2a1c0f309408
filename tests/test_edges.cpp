// The files the game reads and writes at the player's word, whatever stands
// at their names (a FIFO, a directory, a device, /dev/zero, a full disk, a
// link): each refused or written with one line, an exit code, and what is left
// on the disk; and the ends of a run at its edges: a quit while it is still
// loading, a standard output nobody reads, a data set that is not there.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/os/os.h"
#include "tests/fixture_scores.h"
#include "tests/harness.h"

namespace fs = std::filesystem;

namespace {

// How a full disk is made here: a small file system of its own, filled, where
// the tests may mount one (root); else a limit on the size of every file the
// game writes (RLIMIT_FSIZE, with SIGXFSZ ignored, so a write past it fails
// as on a full disk instead of ending the process).
enum fullway { TMPFS, FSIZE };
fullway fullhere() {
  static int way = -1;
  if (way < 0) {
    std::string probe = scratchdir("mountprobe");
    way = mount("tmpfs", probe.c_str(), "tmpfs", 0, "size=4k") == 0 ? TMPFS : FSIZE;
    if (way == TMPFS) umount(probe.c_str());
    else printf("[  NOTE    ] no file system may be mounted here: a full disk is a file-size limit\n"), fflush(stdout);
  }
  return (fullway)way;
}
// What a write to the full disk fails with.
std::string nospace() { return fullhere() == TMPFS ? "No space left on device" : "File too large"; }

// Makes dir a full disk: the swap files there at their size already (as a
// game that ran before leaves them; rewriting them needs no room), the rest
// taken. Where the limit stands in for it, only the swap files. Undone by
// unfull.
void makefull(const std::string &dir) {
  if (fullhere() == TMPFS) {
    ASSERT_EQ(mount("tmpfs", dir.c_str(), "tmpfs", 0, "size=256k,mode=0777"), 0);
  }
  for (const char *f : {"screen.swp", "debug.swp"}) writebytes(dir + "/" + f, std::vector<uint8_t>(64000, 0));
  if (fullhere() != TMPFS) return;
  FILE *f = fopen((dir + "/filler").c_str(), "wb");
  std::vector<char> block(4096, 'x');
  while (f && fwrite(block.data(), 1, block.size(), f) == block.size() && fflush(f) == 0) {}
  if (f) fclose(f);
}
void unfull(const std::string &dir) {
  if (fullhere() == TMPFS) umount2(dir.c_str(), MNT_DETACH);
}

// The harness's startprog, with what these runs need besides: standard output
// to a given descriptor (-1: the file, as the harness has it) and the full
// disk's file-size limit. Waited for, at most two minutes: a run that never
// ends (a FIFO it blocks on) is killed and fails the test, by name.
quinrun runedge(const std::vector<std::string> &argv, const std::string &dir, bool limited, int out = -1) {
  fflush(nullptr);  // nothing of the test's own output twice
  pid_t pid = fork();
  if (pid == 0) {
    setpgid(0, 0);
    setenv("XDG_CONFIG_HOME", (dir + "/.config").c_str(), 1);
    setenv("XDG_DATA_HOME", (dir + "/.local/share").c_str(), 1);
    if (chdir(dir.c_str()) != 0) _exit(127);
    if (out >= 0) dup2(out, 1);
    else if (!freopen((dir + "/stdout.txt").c_str(), "w", stdout)) _exit(127);
    if (!freopen((dir + "/stderr.txt").c_str(), "w", stderr)) _exit(127);
    if (limited && fullhere() == FSIZE) {
      struct rlimit r = {1024, 1024};
      setrlimit(RLIMIT_FSIZE, &r);
      signal(SIGXFSZ, SIG_IGN);
    }
    signal(SIGPIPE, SIG_DFL);  // as a shell leaves it
    std::vector<char *> cv;
    std::vector<std::string> av = argv;
    for (auto &a : av) cv.push_back(&a[0]);
    cv.push_back(nullptr);
    execvp(cv[0], cv.data());
    _exit(127);
  }
  int st = -1;
  for (int i = 0; i < 12000 && waitpid(pid, &st, WNOHANG) == 0; i++) usleep(10000);
  if (waitpid(pid, &st, WNOHANG) == 0) {
    kill(-pid, SIGKILL);
    waitpid(pid, &st, 0);
    ADD_FAILURE() << argv[0] << " did not end: killed";
    st = -1;
  }
  return collect(dir, st);
}

// A headless run in dir (its cwd, its script when not empty, what it prints)
// saving in save, on the data set unless args name another.
quinrun rungame(const std::string &dir, const std::string &save, std::vector<std::string> args,
                const std::string &script, bool limited) {
  std::vector<std::string> av = {QUIN_BIN, "--headless", "--save", save};
  bool owndata = false;
  for (auto &a : args) owndata |= a == "--data";
  if (!owndata) av.insert(av.end(), {"--data", QUIN_DATA_DIR});
  if (!script.empty()) av.insert(av.end(), {"--script", writefile(dir, "run.script", script)});
  av.insert(av.end(), args.begin(), args.end());
  return runedge(av, dir, limited);
}

std::string kind(const std::string &p) {
  std::error_code ec;
  auto st = fs::symlink_status(p, ec);
  if (ec || !fs::exists(st)) return "nothing";
  if (fs::is_symlink(st)) return "a link";
  if (fs::is_fifo(st)) return "a FIFO";
  if (fs::is_directory(st)) return fs::is_empty(p) ? "an empty directory" : "a directory";
  if (fs::is_regular_file(st)) return "a file of " + std::to_string(fs::file_size(p)) + " bytes";
  return "something else";
}

struct edge {
  const char *what;
  bool full;                                      // full: the save directory is a full disk
  std::function<void(const std::string &dir)> setup;
  std::vector<std::string> args;                  // "@" is the save directory
  const char *script;
  int code;
  std::string err;                                // the whole of stderr, "@" the save directory
  std::vector<std::pair<std::string, std::string>> left;  // a name in the save directory, what stands there
  std::string outtail = "";                       // how standard output ends
};

std::string at(std::string s, const std::string &dir) {
  for (size_t p; (p = s.find('@')) != std::string::npos;) s.replace(p, 1, dir);
  return s;
}

void fifo(const std::string &p) { ASSERT_EQ(mkfifo(p.c_str(), 0644), 0) << p; }

}  // namespace

// One case a row: what stands at the name, the run, its exit code, every line
// it said, and what is left. Outputs that cannot be written end the run with
// code 7 where it would have ended with 3; inputs that cannot be read are a
// refused start, code 2; the swap files go as the game has always said.
TEST(Edges, EveryPathTheGameIsGivenIsRefusedOrWrittenWithOneLine) {
  NEEDDATA();
  const std::string max = "--max-ticks", ticks = "300";
  const std::string refusedscript = "quintrel: cannot read script @/";
  std::vector<edge> cases = {
      // the script: never read without end, never waited on
      {"the script a FIFO", false, [](const std::string &d) { fifo(d + "/s.fifo"); }, {"--script", "@/s.fifo"}, "",
       2, refusedscript + "s.fifo: not a plain file\n", {{"s.fifo", "a FIFO"}}},
      {"the script a directory", false, [](const std::string &d) { fs::create_directory(d + "/s.d"); },
       {"--script", "@/s.d"}, "", 2, refusedscript + "s.d: it is a directory\n", {{"s.d", "an empty directory"}}},
      {"the script /dev/zero", false, nullptr, {"--script", "/dev/zero"}, "", 2,
       "quintrel: cannot read script /dev/zero: not a plain file\n", {}},
      {"the script past its bound", false,
       [](const std::string &d) { fs::resize_file(writefile(d, "big", ""), (64u << 20) + 1); },
       {"--script", "@/big"}, "", 2, refusedscript + "big: too long for a script (over 64 MiB)\n", {}},
      // the sound
      {"the sound at a FIFO", false, [](const std::string &d) { fifo(d + "/o.wav"); },
       {"--audio-out", "@/o.wav", max, ticks, "!"}, "", 7,
       "quintrel: cannot write the sound @/o.wav: not a regular file\n", {{"o.wav", "a FIFO"}}},
      {"the sound at a directory", false, [](const std::string &d) { fs::create_directory(d + "/o.wav"); },
       {"--audio-out", "@/o.wav", max, ticks, "!"}, "", 7,
       "quintrel: cannot write the sound @/o.wav: a directory is in the way\n", {{"o.wav", "an empty directory"}}},
      {"the sound at a device", false, nullptr, {"--audio-out", "/dev/full", max, ticks, "!"}, "", 7,
       "quintrel: cannot write the sound /dev/full: not a regular file\n", {}},
      {"the sound on a full disk", true, nullptr, {"--audio-out", "@/o.wav", max, ticks, "!"}, "", 7,
       "quintrel: cannot write the sound @/o.wav: " + nospace() + "; the file is removed\n", {{"o.wav", "nothing"}}},
      {"the sound with --nosound", false, nullptr, {"--nosound", "--audio-out", "@/o.wav", max, ticks, "!"}, "", 3,
       "quintrel: --audio-out @/o.wav has no effect with --nosound: no sound is made\n", {{"o.wav", "nothing"}}},
      // the script's dumps and shots, and the screenshot key
      {"a dump at a FIFO", false, [](const std::string &d) { fifo(d + "/d.txt"); }, {max, ticks, "!"},
       "100 dump @/d.txt\n", 7, "quintrel: cannot write the dump @/d.txt: not a regular file\n",
       {{"d.txt", "a FIFO"}}},
      {"a dump on a full disk", true, nullptr, {max, ticks, "!"}, "100 dump @/d.txt\n", 7,
       "quintrel: cannot write the dump @/d.txt: " + nospace() + "; the file is removed\n", {{"d.txt", "nothing"}}},
      {"a dump thrown away", false, nullptr, {max, ticks, "!"}, "100 dump /dev/null\n", 3, "", {}},
      {"a shot at a directory", false, [](const std::string &d) { fs::create_directory(d + "/s.png"); },
       {max, ticks, "!"}, "100 shot @/s.png\n", 7,
       "quintrel: cannot write the shot @/s.png: a directory is in the way\n", {{"s.png", "an empty directory"}}},
      {"a shot on a full disk", true, nullptr, {max, ticks, "!"}, "100 shot @/s.png\n", 7,
       "quintrel: cannot write the shot @/s.png: " + nospace() + "; the file is removed\n", {{"s.png", "nothing"}}},
      {"a screenshot on a full disk", true, [](const std::string &d) { fs::create_directory(d + "/screenshots"); },
       {max, ticks, "!"}, "100 screenshot\n", 7,
       "quintrel: cannot write the screenshot @/screenshots/quintrel-19700101-000000.png: " + nospace() +
           "; the file is removed\n",
       {{"screenshots", "an empty directory"}}},
      // the swap files: a link there is replaced, never written through
      {"the swap files links to another file", false,
       [](const std::string &d) {
         writefile(d, "precious", "mine\n");
         fs::create_symlink("precious", d + "/screen.swp");
         fs::create_symlink(d + "/precious", d + "/debug.swp");
       },
       {"--max-ticks", "1000", "!"}, "700 key space\n", 3, "",
       {{"precious", "a file of 5 bytes"}, {"screen.swp", "a file of 64000 bytes"},
        {"debug.swp", "a file of 64000 bytes"}}},
      {"a swap file a FIFO", false, [](const std::string &d) { fifo(d + "/screen.swp"); }, {"--max-ticks", "1000", "!"},
       "700 key space\n", 1, "", {{"screen.swp", "a FIFO"}},
       "Can't open screen swap file (Drive maybe full!): screen.swp\n"},
      {"a swap file a directory", false, [](const std::string &d) { fs::create_directory(d + "/screen.swp"); },
       {"--max-ticks", "1000", "!"}, "700 key space\n", 1, "", {{"screen.swp", "an empty directory"}},
       "Can't open screen swap file (Drive maybe full!): screen.swp\n"},
      // the directories and the settings
      {"the data directory a FIFO", false, [](const std::string &d) { fifo(d + "/data"); },
       {"--data", "@/data", max, ticks}, "", 1, "quintrel: data directory @/data: not a directory\n",
       {{"data", "a FIFO"}}},
      {"the settings a FIFO", false, [](const std::string &d) { fifo(d + "/q.cfg"); },
       {"--config", "@/q.cfg", max, ticks, "!"}, "", 3, "quintrel: @/q.cfg: not a plain file; using the defaults\n",
       {{"q.cfg", "a FIFO"}}},
  };
  for (auto &c : cases) {
    SCOPED_TRACE(c.what);
    std::string dir = scratchdir("edge"), save = dir + "/save";
    fs::create_directory(save);
    if (c.full) makefull(save);
    if (::testing::Test::HasFatalFailure()) return;
    if (c.setup) c.setup(save);
    std::vector<std::string> args;
    for (auto &a : c.args) args.push_back(at(a, save));
    quinrun r = rungame(dir, save, args, at(c.script, save), c.full);
    EXPECT_EQ(r.code, c.code) << r.out << r.err;
    EXPECT_EQ(r.err, at(c.err, save));
    for (auto &l : c.left) EXPECT_EQ(kind(save + "/" + l.first), l.second) << l.first;
    if (!c.outtail.empty()) {
      EXPECT_GE(r.out.size(), c.outtail.size());
      EXPECT_EQ(r.out.substr(r.out.size() - std::min(r.out.size(), c.outtail.size())), c.outtail);
    }
    if (c.full) unfull(save);
  }
}

namespace {

// The signals a process catches, from /proc (0 when it cannot be read).
unsigned long long caught(pid_t pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(f, line))
    if (line.compare(0, 7, "SigCgt:") == 0) return std::stoull(line.substr(7), nullptr, 16);
  return 0;
}

}  // namespace

// Standard output a pipe nobody reads any more (the game piped into a pager
// that was closed): the game ends as it would have, the table written.
TEST(Edges, AClosedStandardOutputIsNoCrash) {
  NEEDDATA();
  std::string dir = scratchdir("epipe");
  int p[2];
  ASSERT_EQ(pipe(p), 0);
  close(p[0]);
  quinrun r = runedge({QUIN_BIN, "--headless", "--data", QUIN_DATA_DIR, "--save", dir, "--script",
                       writefile(dir, "s.txt", ABGAME), "--seed", "3", "--max-ticks", "9000", "!"},
                      dir, false, p[1]);
  close(p[1]);
  EXPECT_EQ(r.code, 0) << r.err;
  std::vector<uint8_t> t = readbytes(dir + "/quintrel.sco");
  ASSERT_EQ(t.size(), 170u);
  EXPECT_EQ(std::string(t.begin(), t.begin() + 10), "AB........");
}

// SIGTERM as soon as the run catches it, while it sets up or reads its long
// script: the program never starts (no boot, no swap file, nothing printed),
// and the process ends as the player's quit does, with code 0.
TEST(Edges, AQuitWhileTheRunLoadsEndsItThere) {
  NEEDDATA();
  std::string dir = scratchdir("eload");
  {
    std::ofstream f(dir + "/long.txt");
    for (int i = 0; i < 1500000; i++) f << "0 mouse 1 1\n";
  }
  pid_t pid = startprog({QUIN_BIN, "--headless", "--data", QUIN_DATA_DIR, "--save", dir, "--script",
                         dir + "/long.txt", "--max-ticks", "100", "!"},
                        {}, dir);
  ASSERT_GT(pid, 0);
  // once it catches SIGTERM, its first step
  int st = 0;
  for (int i = 0; i < 100000 && !(caught(pid) >> (SIGTERM - 1) & 1) && waitpid(pid, &st, WNOHANG) == 0; i++)
    usleep(200);
  kill(pid, SIGTERM);
  for (int i = 0; i < 12000 && waitpid(pid, &st, WNOHANG) == 0; i++) usleep(10000);
  if (waitpid(pid, &st, WNOHANG) == 0) {
    kill(-pid, SIGKILL);
    waitpid(pid, &st, 0);
    FAIL() << "the run did not end";
  }
  quinrun r = collect(dir, st);
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(kind(dir + "/debug.swp"), "nothing") << "the program ran";
}

// The fatal line names the file it missed; the host's line after it, where
// the data set was looked for.
TEST(Edges, AMissingDataSetSaysWhereItWasLookedFor) {
  NEEDDATA();
  std::string dir = scratchdir("enodata"), empty = dir + "/empty", bin = dir + "/bin";
  fs::create_directory(empty);
  fs::create_directory(bin);
  fs::copy_file(QUIN_BIN, bin + "/quintrel");
  struct {
    std::vector<std::string> argv;
    std::string err;
  } cases[] = {
      {{QUIN_BIN, "--headless", "--data", empty, "--save", dir, "!"},
       "quintrel: the data set is not in " + empty + " (given with --data)\n"},
      {{bin + "/quintrel", "--headless", "--save", dir, "!"},
       "quintrel: no data set was found; looked in ., " + bin + "/../share/quintrel95, " + bin +
           "/data (--data DIR names its folder)\n"},
  };
  for (auto &c : cases) {
    quinrun r = runedge(c.argv, empty, false);
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_EQ(r.out, "Can't open GD file: mwall.gd\n");
    EXPECT_EQ(r.err, c.err);
  }
}

// The lock two games take round a rewrite of a shared file: one holder at a
// time, in one process or two; let go by os_unlock or by the holder's end;
// nothing left on the disk.
TEST(Edges, TheSaveLockHasOneHolderAtATime) {
  std::string dir = scratchdir("elock"), file = dir + "/quintrel.sco";
  os_lock *a = os_lockfile(file, 0);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(os_lockfile(file, 50), nullptr) << "a second holder";
  EXPECT_EQ(os_lockfile(dir + "/other.sco", 0), nullptr) << "the folder's lock, whatever file";
  os_unlock(a);
  os_lock *b = os_lockfile(file, 0);
  EXPECT_NE(b, nullptr) << "not let go";
  os_unlock(b);
  // another process: held until it ends
  int p[2];
  ASSERT_EQ(pipe(p), 0);
  pid_t pid = fork();
  if (pid == 0) {
    close(p[0]);
    bool got = os_lockfile(file, 1000) != nullptr;
    (void)!write(p[1], got ? "y" : "n", 1);
    pause();
    _exit(0);
  }
  close(p[1]);
  char c = 0;
  ASSERT_EQ(read(p[0], &c, 1), 1);
  close(p[0]);
  ASSERT_EQ(c, 'y');
  EXPECT_EQ(os_lockfile(file, 50), nullptr) << "held by the other process";
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  os_lock *d = os_lockfile(file, 1000);
  EXPECT_NE(d, nullptr) << "not let go with its holder";
  os_unlock(d);
  EXPECT_TRUE(fs::is_empty(dir));
  EXPECT_EQ(os_lockfile(dir + "/none/quintrel.sco", 0), nullptr) << "a folder that is not there";
}
