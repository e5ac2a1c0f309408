// The data and save directories when the command line leaves them out.
#include "platform/places.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/host.h"

std::string places_bindir() {
  char buf[4096];
  // readlink adds no terminating zero, so the string is built from the returned length n.
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return "";
  std::string p(buf, (size_t)n);
  size_t slash = p.rfind('/');
  // A binary directly under the root has its slash at 0; keeping one character gives "/", since ""
  // would mean the directory is unknown.
  return slash == std::string::npos ? "" : p.substr(0, slash ? slash : 1);
}

bool places_hasdata(const std::string &dir) {
  struct stat st;
  std::string f = (dir.empty() ? std::string(".") : dir) + "/standard.pd";
  return stat(f.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

static std::string xdghome(const char *var, const char *fallback) {
  const char *x = getenv(var);
  // A relative value is ignored as if unset, and the HOME fallback is used.
  if (x && *x == '/') return std::string(x) + "/quintrel95";
  const char *home = getenv("HOME");
  if (!home || !*home) return "";
  return std::string(home) + "/" + fallback + "/quintrel95";
}

std::string places_savehome() { return xdghome("XDG_DATA_HOME", ".local/share"); }
std::string places_confighome() { return xdghome("XDG_CONFIG_HOME", ".config"); }

bool places_mkdirs(const std::string &dir) {
  if (dir.empty()) return false;
  // Parents are made first: "/a/b" tries "/a" at i = 2, then "/a/b" at i = 4.
  for (size_t i = 1; i <= dir.size(); i++) {
    if (i < dir.size() && dir[i] != '/') continue;
    std::string part = dir.substr(0, i);
    if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
  }
  // EEXIST is also what mkdir reports for a plain file, so the finished path must prove to be a
  // directory.
  struct stat st;
  return stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

static std::string finddata() {
  if (places_hasdata(".")) return ".";
  std::string bin = places_bindir();
  if (bin.empty()) return ".";
  for (const char *rel : {"/../share/quintrel95", "/data"})
    if (places_hasdata(bin + rel)) return bin + rel;
  return ".";
}

void places_settle() {
  if (!PCOPT.data_given) PCOPT.data = finddata();
  // Data is settled before this return; with save left empty, savedir() falls back to the data
  // directory.
  if (!PCOPT.save.empty() || PCOPT.headless) return;
  std::string home = places_savehome();
  // An empty home fails in places_mkdirs, so save stays empty and the warning is printed.
  if (places_mkdirs(home)) PCOPT.save = home;
  else fprintf(stderr, "quintrel: cannot make the save directory %s; saving beside the data\n",
               home.empty() ? "(no HOME)" : home.c_str());
}
