/*
 * Runs programs as child processes in scratch directories and reads back what they left, for tests
 * to check. runquin builds the game's command line and hands it to runprog, which forks through
 * spawn, waits and ends in collect. A live run begins with startprog instead, is polled with
 * waitfor or waituntil, and ends in waitlive, which reaps the child and then collects. Output
 * travels from spawn to collect as stdout.txt and stderr.txt in the run's directory, so a second
 * run there replaces the first one's.
 */
#include "tests/harness.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <cstdlib>
#include <fstream>
#include <sstream>

// Scratch directories go when the whole run has passed; a failed run keeps
// them for a look.
static std::vector<std::string> SCRATCH;
namespace {
struct Sweeper : ::testing::Environment {
  void TearDown() override {
    // QUIN_KEEP counts as soon as it is set, whatever its value.
    if (!::testing::UnitTest::GetInstance()->Passed() || getenv("QUIN_KEEP")) return;
    for (auto &d : SCRATCH) {
      std::error_code ec;
      std::filesystem::remove_all(d, ec);
    }
  }
};
// Registered during static initialisation, before the tests run; gtest owns and deletes the
// object.
const auto *SWEEPER = ::testing::AddGlobalTestEnvironment(new Sweeper);
}  // namespace

std::string scratchdir(const std::string &tag) {
  std::error_code ec;
  std::string tmpl = (std::filesystem::temp_directory_path(ec) / ("quin-" + tag + "-XXXXXX")).string();
  // mkdtemp writes the chosen name over the Xs, so it needs a writable copy ending in a zero byte.
  std::vector<char> buf(tmpl.begin(), tmpl.end());
  buf.push_back(0);
  char *d = mkdtemp(buf.data());
  if (!d) {
    ADD_FAILURE() << "cannot make a scratch directory " << tmpl;
    return "";
  }
  SCRATCH.push_back(d);
  return d;
}

std::string writefile(const std::string &dir, const std::string &name, const std::string &text) {
  std::string p = dir + "/" + name;
  std::ofstream f(p, std::ios::binary);
  f << text;
  return p;
}

std::string readfile(const std::string &path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

bool readbytes(const std::string &path, std::vector<uint8_t> &out) {
  FILE *f = fopen(path.c_str(), "rb");
  if (!f) return false;
  out.clear();
  // An int, not a char: a byte of FFh must stay distinct from EOF.
  int c;
  while ((c = fgetc(f)) != EOF) out.push_back((uint8_t)c);
  fclose(f);
  return true;
}

std::vector<uint8_t> readbytes(const std::string &path) {
  std::vector<uint8_t> v;
  readbytes(path, v);
  return v;
}

void writebytes(const std::string &path, const std::vector<uint8_t> &v) {
  FILE *f = fopen(path.c_str(), "wb");
  // A failed ASSERT leaves this function only; the calling test goes on.
  ASSERT_NE(f, nullptr) << path;
  if (!v.empty()) fwrite(v.data(), 1, v.size(), f);
  fclose(f);
}

// The child of runprog and startprog: the environment, the directory, the
// output files, then the program. own: a process group of its own.
static pid_t spawn(const std::vector<std::string> &argv, const std::vector<std::string> &env, const std::string &dir,
                   bool own) {
  // dir must be an absolute path: the child opens these files after its chdir.
  std::string out = dir + "/stdout.txt", err = dir + "/stderr.txt";
  pid_t pid = fork();
  if (pid == 0) {
    if (own) setpgid(0, 0);
    // The player's own settings and saves are never a test's: the homes the
    // game falls back on lie in the scratch directory unless env says otherwise.
    setenv("XDG_CONFIG_HOME", (dir + "/.config").c_str(), 1);
    setenv("XDG_DATA_HOME", (dir + "/.local/share").c_str(), 1);
    for (auto &e : env) {
      // Split at the first '=', so ASAN_OPTIONS=detect_leaks=0 sets ASAN_OPTIONS to
      // detect_leaks=0.
      size_t eq = e.find('=');
      std::string name = e.substr(0, eq), value = e.substr(eq + 1);
      if (value.empty()) unsetenv(name.c_str());
      else setenv(name.c_str(), value.c_str(), 1);
    }
    if (chdir(dir.c_str()) != 0) _exit(127);
    if (!freopen(out.c_str(), "w", stdout) || !freopen(err.c_str(), "w", stderr)) _exit(127);
    std::vector<char *> cv;
    std::vector<std::string> av = argv;
    for (auto &a : av) cv.push_back(&a[0]);
    cv.push_back(nullptr);
    execvp(cv[0], cv.data());
    // Reached only when execvp fails. _exit skips the exit handlers the child inherited from the
    // test process.
    _exit(127);
  }
  return pid;
}

quinrun runprog(const std::vector<std::string> &argv, const std::vector<std::string> &env, const std::string &dir) {
  std::string d = dir.empty() ? scratchdir("prog") : dir;
  pid_t pid = spawn(argv, env, d, false);
  int st = 0;
  if (pid < 0 || waitpid(pid, &st, 0) != pid) st = -1;
  return collect(d, st);
}

pid_t startprog(const std::vector<std::string> &argv, const std::vector<std::string> &env, const std::string &dir) {
  return spawn(argv, env, dir, true);
}

quinrun collect(const std::string &dir, int status) {
  quinrun r;
  r.dir = dir;
  // An exit with 2 gives 2; death by a signal gives -1, as does a run that was never waited for.
  r.code = status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  r.out = readfile(dir + "/stdout.txt");
  r.err = readfile(dir + "/stderr.txt");
  return r;
}

quinrun runquin(const std::vector<std::string> &args, const std::string &script, const std::string &dir) {
  std::string d = dir.empty() ? scratchdir("run") : dir;
  std::vector<std::string> av = {QUIN_BIN, "--headless"};
  bool owndata = false;
  // Only an argument that is exactly --data keeps the default data set out.
  for (auto &a : args) owndata |= a == "--data";
  if (!owndata) av.insert(av.end(), {"--data", QUIN_DATA_DIR});
  av.insert(av.end(), {"--save", d});
  if (!script.empty()) av.insert(av.end(), {"--script", writefile(d, "run.script", script)});
  av.insert(av.end(), args.begin(), args.end());
  return runprog(av, {}, d);
}

std::vector<std::pair<std::string, std::string>> readdump(const std::string &path) {
  std::vector<std::pair<std::string, std::string>> v;
  std::istringstream in(readfile(path));
  std::string line;
  while (std::getline(in, line)) {
    size_t eq = line.find('=');
    if (eq != std::string::npos) v.push_back({line.substr(0, eq), line.substr(eq + 1)});
  }
  return v;
}

// The first match wins; a missing name and an empty value both give "".
std::string dumpvalue(const std::string &path, const std::string &name) {
  for (auto &kv : readdump(path))
    if (kv.first == name) return kv.second;
  return "";
}

bool havedata() {
  for (const char *f : {"standard.pd", "music3.dig", "mwall.gd"}) {
    std::ifstream in(std::string(QUIN_DATA_DIR) + "/" + f, std::ios::binary);
    if (!in) return false;
  }
  return true;
}

// ---- live runs -----------------------------------------------------------------------
// A live run waits in real time and a loaded machine may be slow: these waits
// hold until what they wait for comes, giving up only when the game must have hung.
static const auto HANG = std::chrono::minutes(2);

std::vector<std::string> liveenv(const std::string &display) {
  // The empty SDL_VIDEODRIVER makes spawn unset it, so a value inherited from the test's
  // environment has no effect.
  return {"DISPLAY=" + display, "SDL_VIDEODRIVER=", "SDL_AUDIODRIVER=dummy", "ASAN_OPTIONS=detect_leaks=0"};
}

bool hasended(pid_t pid) {
  siginfo_t si{};
  // WNOWAIT leaves the ended child for a later waitpid. si_pid stays 0 while it runs; a failing
  // waitid counts as ended.
  return waitid(P_PID, (id_t)pid, &si, WEXITED | WNOHANG | WNOWAIT) != 0 || si.si_pid != 0;
}

bool waitfor(const std::string &file, pid_t pid, const std::string &text, size_t times) {
  auto there = [&] {
    std::error_code ec;
    if (text.empty()) return std::filesystem::exists(file, ec);
    std::string s = readfile(file);
    size_t n = 0;
    // A match counts only once its line is finished: "score 1\nscore 2" holds one "score" so far.
    for (size_t at = s.find(text); at != std::string::npos && s.find('\n', at) != std::string::npos;
         at = s.find(text, at + 1))
      n++;
    return n >= times;
  };
  return waituntil(pid, there);
}

bool waituntil(pid_t pid, const std::function<bool()> &cond) {
  auto end = std::chrono::steady_clock::now() + HANG;
  while (!cond()) {
    // The program may write its last line and end between the two checks, so cond gets a final
    // look.
    if (hasended(pid) || std::chrono::steady_clock::now() > end) return cond();
    usleep(20000);
  }
  return true;
}

quinrun waitlive(pid_t pid, const std::string &dir) {
  auto end = std::chrono::steady_clock::now() + HANG;
  int st = 0;
  while (waitpid(pid, &st, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > end) {
      kill(pid, SIGKILL);
      // Reaps the killed child; the -1 passed on then reports the hang as no normal exit.
      waitpid(pid, &st, 0);
      return collect(dir, -1);
    }
    usleep(20000);
  }
  return collect(dir, st);
}
