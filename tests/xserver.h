// An Xvfb server for the tests of the live window.
#pragma once
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

// An Xvfb server on a display of its own for the length of a test.
struct Xserver {
  pid_t pid = -1;
  std::string display;
  std::string fbdir;  // when set, the server keeps its screen there as an XWD file
  bool start() {
    if (system("command -v Xvfb >/dev/null 2>&1") != 0) return false;
    for (int n = 90 + getpid() % 50; n < 200; n++) {
      std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
      struct stat st;
      if (stat(lock.c_str(), &st) == 0) continue;
      display = ":" + std::to_string(n);
      pid = fork();
      if (pid == 0) {
        freopen("/dev/null", "w", stderr);
        if (!fbdir.empty())
          execlp("Xvfb", "Xvfb", display.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-fbdir",
                 fbdir.c_str(), (char *)nullptr);
        execlp("Xvfb", "Xvfb", display.c_str(), "-screen", "0", "1024x768x24", "-nolisten", "tcp", (char *)nullptr);
        _exit(127);
      }
      for (int i = 0; i < 50; i++) {
        usleep(100000);
        if (stat(("/tmp/.X11-unix/X" + std::to_string(n)).c_str(), &st) == 0) return true;
      }
      stop();
    }
    return false;
  }
  void stop() {
    if (pid > 0) {
      kill(pid, SIGTERM);
      waitpid(pid, nullptr, 0);
    }
    pid = -1;
  }
  ~Xserver() { stop(); }
};
