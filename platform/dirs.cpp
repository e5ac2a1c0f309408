// The data and save directories, looked at once before the program starts,
// so that a wrong one is one clear line rather than a fatal message about
// some file at the first game.
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/host.h"

// Why dir is no directory to read from, or empty when it is one.
static std::string notadir(const std::string &dir) {
  struct stat st;
  if (stat(dir.c_str(), &st) != 0) return strerror(errno);
  if (!S_ISDIR(st.st_mode)) return "not a directory";
  return "";
}

// Why the program cannot write what it keeps in dir (the score file and the
// two swap files), or empty when it can: a directory it may write in, or one
// where all three are there already as files it may write.
static std::string notwritable(const std::string &dir) {
  std::string why = notadir(dir);
  if (!why.empty()) return why;
  if (access(dir.c_str(), W_OK | X_OK) == 0) return "";
  int err = errno;
  for (const char *f : {"quintrel.sco", "screen.swp", "debug.swp"}) {
    std::string p = dir + "/" + f;
    struct stat st;
    if (stat(p.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || access(p.c_str(), W_OK) != 0)
      return strerror(err);
  }
  return "";
}

bool pc_check_dirs(std::string &err, std::string &note) {
  note.clear();
  std::string why = notadir(PCOPT.data);
  if (!why.empty()) {
    err = "data directory " + PCOPT.data + ": " + why;
    return false;
  }
  bool given = !PCOPT.save.empty();
  std::string save = given ? PCOPT.save : PCOPT.data;
  why = notwritable(save);
  if (why.empty()) return true;
  std::string fallback = given ? notwritable(PCOPT.data) : why;
  if (given && fallback.empty()) {
    note = "save directory " + save + ": " + why + "; saving in the data directory " + PCOPT.data + " instead";
    PCOPT.save.clear();
    return true;
  }
  err = "save directory " + save + ": " + why;
  return false;
}
