// The OS seam on its own: the per-user folders by the XDG rules, what stands
// at a path, folders made, reading a small file without blocking on a FIFO.
// (Replacing a file is tested through the score file, tests/test_savefile.cpp.)
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "platform/os/os.h"
#include "tests/harness.h"

namespace {

// Sets or removes environment variables for one test, and puts them back.
struct envguard {
  // Name and value of each variable that was set before; the values are copies, as a later setenv
  // may overwrite what getenv pointed to.
  std::vector<std::pair<std::string, std::string>> old;
  std::vector<std::string> unset;
  // A null value removes the variable. Set each name once per guard: a second call would save the
  // value the first one put there as if it were the original.
  void set(const char *name, const char *value) {
    const char *was = getenv(name);
    if (was) old.push_back({name, was});
    else unset.push_back(name);
    if (value) setenv(name, value, 1);
    else unsetenv(name);
  }
  // Runs also when a failed ASSERT leaves the test early, so the changed environment doesn't reach
  // later tests.
  ~envguard() {
    for (auto &o : old) setenv(o.first.c_str(), o.second.c_str(), 1);
    for (auto &u : unset) unsetenv(u.c_str());
  }
};

// Each folder is settled by itself: an absolute XDG variable wins, an empty or relative one falls
// back to HOME, and with neither the answer is an empty string. The fourth case shows both ends,
// with data under /x/data but no config folder.
TEST(Os, PerUserFoldersFollowTheXdgRules) {
  struct {
    const char *home, *data, *config;
    std::string wantdata, wantconfig;
  } cases[] = {
      {"/h", nullptr, nullptr, "/h/.local/share/quintrel95", "/h/.config/quintrel95"},
      {"/h", "/x/data", "/x/cfg", "/x/data/quintrel95", "/x/cfg/quintrel95"},
      {"/h", "relative", "", "/h/.local/share/quintrel95", "/h/.config/quintrel95"},  // not absolute: ignored
      {nullptr, "/x/data", nullptr, "/x/data/quintrel95", ""},
      {"", nullptr, nullptr, "", ""},  // no home at all
  };
  for (auto &c : cases) {
    // One guard per case, so the environment is put back before the next case changes it.
    envguard g;
    g.set("HOME", c.home);
    g.set("XDG_DATA_HOME", c.data);
    g.set("XDG_CONFIG_HOME", c.config);
    EXPECT_EQ(os_datahome(), c.wantdata) << (c.home ? c.home : "(no HOME)");
    EXPECT_EQ(os_confighome(), c.wantconfig) << (c.home ? c.home : "(no HOME)");
  }
}

TEST(Os, WhatStandsAtAPath) {
  std::string d = scratchdir("os");
  std::string file = writefile(d, "f", "x"), fifo = d + "/p", link = d + "/l", dangling = d + "/dl";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  ASSERT_EQ(symlink(file.c_str(), link.c_str()), 0);
  ASSERT_EQ(symlink((d + "/nothing").c_str(), dangling.c_str()), 0);
  // The kind is that of a link's target, while existence is that of the name itself. So the
  // dangling link is OS_NONE and yet exists, unlike the path with nothing there.
  struct {
    std::string path;
    os_kind kind;
    bool exists;
  } cases[] = {
      {file, OS_FILE, true}, {d, OS_DIR, true},           {fifo, OS_OTHER, true},
      {link, OS_FILE, true}, {dangling, OS_NONE, true},   {d + "/nothing", OS_NONE, false},
      {"/dev/null", OS_OTHER, true},
  };
  for (auto &c : cases) {
    EXPECT_EQ(os_filekind(c.path), c.kind) << c.path;
    EXPECT_EQ(os_exists(c.path), c.exists) << c.path;
  }
  // An empty string means it can be written; otherwise the string is not empty. The flag is true
  // for the folder and false for the files.
  EXPECT_EQ(os_cannotwrite(d, true), "");
  EXPECT_EQ(os_cannotwrite(file, false), "");
  EXPECT_NE(os_cannotwrite(d + "/nothing", false), "");
}

TEST(Os, FoldersAreMadeWithTheirParentsAndNotOverAFile) {
  std::string d = scratchdir("osdirs");
  EXPECT_TRUE(os_mkdirs(d + "/a/b/c"));
  EXPECT_EQ(os_filekind(d + "/a/b/c"), OS_DIR);
  EXPECT_TRUE(os_mkdirs(d + "/a/b/c"));  // there already
  writefile(d, "f", "x");
  EXPECT_FALSE(os_mkdirs(d + "/f"));
  // The parent is a plain file here, so the folder can't be made beneath it.
  EXPECT_FALSE(os_mkdirs(d + "/f/under"));
  EXPECT_FALSE(os_mkdirs(""));
}

// The limit is passed in bytes and named in the message: 3000 bytes against 2048 gives "over 2
// KiB". The FIFO has no writer, so an ordinary blocking open for reading would hang the test
// instead of failing it.
TEST(Os, ASmallFileIsReadWholeAndAnythingElseRefusedAtOnce) {
  std::string d = scratchdir("osread");
  std::string ok = writefile(d, "ok", "a = 1\n"), big = writefile(d, "big", std::string(3000, 'x'));
  std::string fifo = d + "/fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::string text, err;
  EXPECT_TRUE(os_readsmall(ok, text, err, 2048, "a test file"));
  EXPECT_EQ(text, "a = 1\n");
  struct {
    std::string path, why;
  } refused[] = {
      {big, big + ": too long for a test file (over 2 KiB)"},
      {fifo, fifo + ": not a plain file"},  // and no wait for a writer
      {d, d + ": not a plain file"},
      {d + "/none", d + "/none: cannot be read (No such file or directory)"},
  };
  for (auto &r : refused) {
    // Cleared so that a reason left by the previous case can't pass for this one's.
    err.clear();
    EXPECT_FALSE(os_readsmall(r.path, text, err, 2048, "a test file")) << r.path;
    EXPECT_EQ(err, r.why);
  }
}

TEST(Os, TheExecutablesFolderIsTheTestsOwn) {
  std::string dir = os_exedir();
  ASSERT_FALSE(dir.empty());
  // Ties the test to the name of its own binary: quintests must stand in the folder that os_exedir
  // gives.
  EXPECT_EQ(os_filekind(dir + "/quintests"), OS_FILE) << dir;
}

}  // namespace
