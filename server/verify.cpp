// The verifier's process (verify.h).
#include "server/verify.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

// Runs an outside program on one replay and turns the way it ended into a result or a reason. The
// body goes into a fresh directory, a forked child runs the program there with its output sent to
// files, and the parent polls until the child ends or its time is up. Both output files are read
// back before the directory is removed, and only then is the exit status judged. Once the
// directory exists, every way out removes it.
static std::string slurp(const std::string &path, size_t max) {
  std::ifstream f(path, std::ios::binary);
  std::string s(max, '\0');
  f.read(&s[0], std::streamsize(max));
  // A file that can't be opened gives a count of 0, so the result is an empty string.
  s.resize(size_t(f.gcount()));
  return s;
}

static void removetree(const std::string &dir) {
  // The verifier writes its save directory and little else; a shell-free walk.
  std::vector<std::string> stack{dir}, order;
  while (!stack.empty()) {
    std::string d = stack.back();
    stack.pop_back();
    order.push_back(d);
    if (DIR *h = opendir(d.c_str())) {
      while (dirent *e = readdir(h)) {
        std::string n = e->d_name;
        if (n == "." || n == "..") continue;
        std::string p = d + "/" + n;
        struct stat st;
        // lstat doesn't follow links, so a link to a directory is unlinked and its target is left
        // alone.
        if (lstat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) stack.push_back(p);
        else unlink(p.c_str());
      }
      closedir(h);
    }
  }
  // A parent enters order before its children; going backwards empties dir/a/b, then dir/a, then
  // dir, as rmdir needs.
  for (auto it = order.rbegin(); it != order.rend(); ++it) rmdir(it->c_str());
}

// The first line of the verifier's error output, made printable.
static std::string firstline(const std::string &s) {
  size_t a = 0;
  while (a < s.size() && (s[a] == '\n' || s[a] == '\r')) a++;
  size_t e = s.find('\n', a);
  return clean_text(s.substr(a, e == std::string::npos ? std::string::npos : e - a), 300);
}

bool verify_replay(const verify_config &c, int64_t id, const std::string &body, verify_result &out, std::string &reason) {
  std::string tmpl = c.scratch + "/job" + std::to_string(id) + "-XXXXXX";
  // mkdtemp writes the chosen name over the X's, so it needs a writable, NUL-terminated buffer.
  std::vector<char> t(tmpl.begin(), tmpl.end());
  t.push_back('\0');
  if (!mkdtemp(t.data())) {
    reason = std::string("server: no scratch directory (") + strerror(errno) + ")";
    return false;
  }
  std::string dir = t.data();
  std::string file = dir + "/replay.qrp", outf = dir + "/stdout.txt", errf = dir + "/stderr.txt";
  {
    std::ofstream f(file, std::ios::binary);
    f.write(body.data(), std::streamsize(body.size()));
    if (!f) {
      reason = "server: cannot write the replay for the verifier";
      removetree(dir);
      return false;
    }
  }
  std::string ticks = std::to_string(c.max_ticks);
  std::vector<std::string> args{c.verifier, "--headless", "--replay", file, "--max-ticks", ticks};
  std::vector<char *> argv;
  // These pointers reach into the strings of args, which must stay unchanged until execv. Building
  // them before the fork spares the child any allocation.
  for (auto &a : args) argv.push_back(&a[0]);
  argv.push_back(nullptr);
  // CPU time is bounded too, a little past the wall bound: a verifier stuck
  // on the CPU dies even if this process is gone.
  rlim_t cpu = rlim_t(c.max_seconds) + 5;
  pid_t pid = fork();
  if (pid == 0) {
    setpgid(0, 0);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);  // the server's threads block SIGTERM; the verifier must not
    if (chdir(dir.c_str()) != 0) _exit(126);
    int in = open("/dev/null", O_RDONLY), o = open(outf.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600),
        e = open(errf.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (in < 0 || o < 0 || e < 0) _exit(126);
    dup2(in, 0);
    dup2(o, 1);
    dup2(e, 2);
    // With max_seconds 120 the soft limit is 125 s (SIGXCPU) and the hard one 126 s (SIGKILL).
    // Limits survive execv.
    struct rlimit rl = {cpu, cpu + 1};
    setrlimit(RLIMIT_CPU, &rl);
    struct rlimit fs = {rlim_t(256) << 20, rlim_t(256) << 20};  // files it may write
    setrlimit(RLIMIT_FSIZE, &fs);
    execv(argv[0], argv.data());
    _exit(127);
  }
  if (pid < 0) {
    reason = std::string("server: cannot start the verifier (") + strerror(errno) + ")";
    removetree(dir);
    return false;
  }
  setpgid(pid, pid);  // (either side may win the race; both ask the same)
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(c.max_seconds);
  int status = 0;
  bool killed = false;
  auto nap = std::chrono::milliseconds(1);
  for (;;) {
    pid_t w = waitpid(pid, &status, WNOHANG);
    if (w == pid) break;
    if (w < 0 && errno != EINTR) { status = -1; break; }
    // The loop goes on after the kill, so that waitpid still reaps the child.
    if (!killed && std::chrono::steady_clock::now() >= deadline) {
      kill(-pid, SIGKILL);
      kill(pid, SIGKILL);
      killed = true;
    }
    std::this_thread::sleep_for(nap);
    // Sleeps run 1, 2, 4, 8, 16, then stay at 32 ms: short runs are noticed quickly, long ones
    // polled cheaply.
    if (nap < std::chrono::milliseconds(20)) nap *= 2;
  }
  if (killed) kill(-pid, SIGKILL);  // anything it left in its group
  // At most 1 MiB of output is kept, so a result line beyond that isn't seen.
  std::string so = slurp(outf, 1 << 20), se = slurp(errf, 64 << 10);
  removetree(dir);
  // Tested before the status, which would otherwise report our own SIGKILL as the cause.
  if (killed) {
    std::ostringstream s;
    s << "the verifier ran past the wall-time bound (" << c.max_seconds << " s) and was killed";
    reason = s.str();
    return false;
  }
  if (status == -1 || !WIFEXITED(status)) {
    reason = WIFSIGNALED(status) ? "the verifier died of signal " + std::to_string(WTERMSIG(status)) : "the verifier was lost";
    return false;
  }
  int code = WEXITSTATUS(status);
  // The child exits with 127 when execv fails; the "server:" prefix sets such reasons apart from a
  // rejected replay.
  if (code == 127) { reason = "server: the verifier " + c.verifier + " cannot be run"; return false; }
  if (code == 3) {
    reason = "the replay ran past the tick bound (" + ticks + " ticks)";
    return false;
  }
  if (code != 0) {
    std::string l = firstline(se);
    reason = "the verifier refused it (exit code " + std::to_string(code) + ")" + (l.empty() ? "" : ": " + l);
    return false;
  }
  if (!parse_result(so, out)) {
    reason = "the verifier printed no result line";
    return false;
  }
  return true;
}
