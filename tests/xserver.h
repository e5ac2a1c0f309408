// An Xvfb server for the tests of the live window.
#pragma once
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

// An Xvfb server on a display of its own for the length of a test. The
// server picks a free display itself and says which (-displayfd), so tests
// that run at the same time never race for one.
struct Xserver {
  pid_t pid = -1;
  std::string display;
  std::string fbdir;  // when set, the server keeps its screen there as an XWD file
  bool start() {
    if (system("command -v Xvfb >/dev/null 2>&1") != 0) return false;
    int fd[2];
    if (pipe(fd) != 0) return false;
    pid = fork();
    if (pid == 0) {
      close(fd[0]);
      if (!freopen("/dev/null", "w", stderr)) _exit(127);
      std::string out = std::to_string(fd[1]);
      if (!fbdir.empty())
        execlp("Xvfb", "Xvfb", "-displayfd", out.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
               "-fbdir", fbdir.c_str(), (char *)nullptr);
      execlp("Xvfb", "Xvfb", "-displayfd", out.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp",
             (char *)nullptr);
      _exit(127);
    }
    close(fd[1]);
    std::string n;
    struct pollfd p = {fd[0], POLLIN, 0};
    char c;
    // the number comes once the server listens; 10 s is generous on a loaded machine
    while (poll(&p, 1, 10000) > 0 && read(fd[0], &c, 1) == 1 && c != '\n') n += c;
    close(fd[0]);
    if (n.empty()) {
      stop();
      return false;
    }
    display = ":" + n;
    return true;
  }
  void stop(int sig = SIGTERM) {
    if (pid > 0) {
      kill(pid, sig);
      waitpid(pid, nullptr, 0);
    }
    pid = -1;
  }
  ~Xserver() { stop(); }
};

// Runs fn(driver) for each of SDL's renderers, "software" then "opengl", in a
// process of its own on display (which ends without the leak check: SDL's
// video and OpenGL libraries keep what they allocate); each driver with fn's
// exit code (-1: it did not exit). fn returns 99 where its renderer is not to
// be had.
inline std::vector<std::pair<std::string, int>> byrenderer(const std::string &display, int (*fn)(const char *driver)) {
  std::vector<std::pair<std::string, int>> codes;
  for (const char *driver : {"software", "opengl"}) {
    fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
      setenv("DISPLAY", display.c_str(), 1);
      _exit(fn(driver));
    }
    int status = 0;
    bool exited = pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status);
    codes.push_back({driver, exited ? WEXITSTATUS(status) : -1});
  }
  return codes;
}
