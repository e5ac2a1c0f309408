// Running the game as a separate process from a test: a scratch directory,
// a script, the exit code, what it printed, the files it wrote.
#pragma once
#include <gtest/gtest.h>

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct quinrun {
  int code = -1;       // exit code, or -1 when it did not exit normally
  std::string out;     // standard output
  std::string err;     // standard error
  std::string dir;     // the scratch directory the run used (its --save and cwd)
};

// A fresh empty directory of the test's under the system's temporary
// directory ($TMPDIR, else /tmp). Every test makes its scratch directories
// here, never by a name of its own, so that suites running side by side never
// share one; they are removed when the whole run has passed (QUIN_KEEP=1
// keeps them), and kept for a look when it failed.
std::string scratchdir(const std::string &tag);
// Writes text to dir/name and returns the full path.
std::string writefile(const std::string &dir, const std::string &name, const std::string &text);
std::string readfile(const std::string &path);
// A file's bytes (empty when it cannot be read); the bool form says whether it could.
std::vector<uint8_t> readbytes(const std::string &path);
bool readbytes(const std::string &path, std::vector<uint8_t> &out);
// Writes bytes to path; a file that cannot be made fails the test.
void writebytes(const std::string &path, const std::vector<uint8_t> &v);
// Starts QUIN_BIN with args (after --headless --data QUIN_DATA_DIR --save dir,
// unless args give their own --data) in dir, with the script text as its
// --script when non-empty. Shots and dumps named without a slash land in dir.
quinrun runquin(const std::vector<std::string> &args, const std::string &script = "",
                const std::string &dir = "");
// One dump file as name -> value.
std::vector<std::pair<std::string, std::string>> readdump(const std::string &path);
std::string dumpvalue(const std::string &path, const std::string &name);
// Starts argv[0] with argv in dir, with extra NAME=VALUE environment entries
// (a NAME= entry with no value removes NAME), and waits for it. XDG_CONFIG_HOME
// and XDG_DATA_HOME point into dir (.config, .local/share) unless env sets them.
// Its output lies in dir as stdout.txt and stderr.txt.
quinrun runprog(const std::vector<std::string> &argv, const std::vector<std::string> &env, const std::string &dir);
// The same without waiting for it (dir must be given): its pid, or -1. It
// runs in a process group of its own, so that a signal the test sends it
// reaches nothing else; the test waits for it (waitpid) and then collects.
pid_t startprog(const std::vector<std::string> &argv, const std::vector<std::string> &env, const std::string &dir);
// What a program run in dir left: status is waitpid's (-1: it was not waited for).
quinrun collect(const std::string &dir, int status);

// ---- live runs in a window (started with startprog)
// The environment of a live run on display: SDL's own video driver, the dummy
// sound device, no leak report (the system's GL libraries keep memory to the end).
std::vector<std::string> liveenv(const std::string &display);
// Whether the program pid has ended (left for waitlive to collect).
bool hasended(pid_t pid);
// Waits until cond holds; false when the program ended first (cond looked at
// once more then), or hung (after two minutes: a loaded machine is only slow,
// never held to a time).
bool waituntil(pid_t pid, const std::function<bool()> &cond);
// Waits until file holds a whole line with text, times times (or is there,
// for no text); false when the program ended first, or hung (after two
// minutes: a loaded machine is only slow, never held to a time).
bool waitfor(const std::string &file, pid_t pid, const std::string &text = "", size_t times = 1);
// Waits for the program to end (killed when it hangs): what it left in dir.
quinrun waitlive(pid_t pid, const std::string &dir);

// The data set is part of every build: a test that needs it fails without it.
bool havedata();
#define NEEDDATA() \
  if (!havedata()) GTEST_FAIL() << "the data set is not built (the quindata target makes it)"
