// The player's output files (see outfile.h): opened through the OS seam,
// every write checked, a failure said once, its file removed, the exit code.
#include "platform/machine/outfile.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/os/os.h"

namespace {
struct output {
  FILE *f;
  std::string path;
  const char *what;
};
std::vector<output> OPEN;     // the outputs open now
std::vector<void (*)()> ATEND;
bool FAILED;                  // an output of this run failed

output *find(FILE *f) {
  for (auto &o : OPEN)
    if (o.f == f) return &o;
  return nullptr;
}

void say(const char *what, const std::string &pathwhy, bool removed) {
  fflush(stdout);
  fprintf(stderr, "quintrel: cannot write %s %s%s\n", what, pathwhy.c_str(), removed ? "; the file is removed" : "");
  FAILED = true;
}

// Closes o's file, removes it, says why, and forgets it.
void fail(output *o, const std::string &why) {
  fclose(o->f);
  bool removed = os_remove(o->path);
  say(o->what, o->path + ": " + why, removed);
  OPEN.erase(OPEN.begin() + (o - OPEN.data()));
}

// The reason of the write that just failed.
std::string lastwhy() { return errno ? strerror(errno) : "a write failed"; }
}  // namespace

FILE *pc_out_open(const std::string &path, const char *what) {
  std::string err;
  FILE *f = os_create(path, err);
  if (!f) {
    say(what, err, false);
    return nullptr;
  }
  setvbuf(f, nullptr, _IONBF, 0);
  OPEN.push_back({f, path, what});
  return f;
}

bool pc_out_check(FILE *f) {
  output *o = find(f);
  if (!o) return false;
  if (!ferror(f)) return true;
  fail(o, lastwhy());
  return false;
}

void pc_out_fail(FILE *f, const std::string &why) {
  if (output *o = find(f)) fail(o, why);
}

bool pc_out_close(FILE *f) {
  output *o = find(f);
  if (!o) return false;
  if (ferror(f)) {
    fail(o, lastwhy());
    return false;
  }
  errno = 0;
  int closed = fclose(f);  // its buffer, if any, and the descriptor
  if (closed != 0) {
    bool removed = os_remove(o->path);
    say(o->what, o->path + ": " + lastwhy(), removed);
  }
  OPEN.erase(OPEN.begin() + (o - OPEN.data()));
  return closed == 0;
}

void pc_out_atend(void (*fn)()) { ATEND.push_back(fn); }

int pc_out_code(int code) { return FAILED && (code == 0 || code == 3 || code == 5) ? PC_EXIT_OUTPUT : code; }

int pc_out_finish(int code) {
  for (auto fn : ATEND) fn();
  return pc_out_code(code);
}
