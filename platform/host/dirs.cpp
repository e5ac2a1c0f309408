// The data and save directories, looked at once before the program starts,
// so that a wrong one is one clear line rather than a fatal message about
// some file at the first game.
#include <string>

#include "platform/host/options.h"
#include "platform/os/os.h"

// Why dir is no directory to read from, or empty when it is one.
static std::string notadir(const std::string &dir) {
  os_kind k = os_filekind(dir);
  if (k == OS_NONE) return os_lasterror();
  if (k != OS_DIR) return "not a directory";
  return "";
}

// Why the program cannot write what it keeps in dir (the score file and the
// two swap files), or empty when it can: a directory it may write in, or one
// where all three are there already as files it may write.
static std::string notwritable(const std::string &dir) {
  std::string why = notadir(dir);
  if (!why.empty()) return why;
  std::string denied = os_cannotwrite(dir, true);
  if (denied.empty()) return "";
  for (const char *f : {"quintrel.sco", "screen.swp", "debug.swp"}) {
    std::string p = dir + "/" + f;
    if (os_filekind(p) != OS_FILE || !os_cannotwrite(p, false).empty()) return denied;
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
