// The operating system's seam on POSIX systems (Linux, the BSDs, macOS, and
// the browser build's emulated file system).
#include "platform/os/os.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// ---- folders -------------------------------------------------------------------------
std::string os_exedir() {
  char buf[4096];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return "";
  std::string p(buf, (size_t)n);
  size_t slash = p.rfind('/');
  return slash == std::string::npos ? "" : p.substr(0, slash ? slash : 1);
}

static std::string xdghome(const char *var, const char *fallback) {
  const char *x = getenv(var);
  if (x && *x == '/') return std::string(x) + "/quintrel95";
  const char *home = getenv("HOME");
  if (!home || !*home) return "";
  return std::string(home) + "/" + fallback + "/quintrel95";
}

std::string os_datahome() { return xdghome("XDG_DATA_HOME", ".local/share"); }
std::string os_confighome() { return xdghome("XDG_CONFIG_HOME", ".config"); }

// ---- what stands where ------------------------------------------------------------------
os_kind os_filekind(const std::string &path) {
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return OS_NONE;
  return S_ISREG(st.st_mode) ? OS_FILE : S_ISDIR(st.st_mode) ? OS_DIR : OS_OTHER;
}

bool os_exists(const std::string &path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 || errno != ENOENT;
}

bool os_mkdirs(const std::string &dir) {
  if (dir.empty()) return false;
  for (size_t i = 1; i <= dir.size(); i++) {
    if (i < dir.size() && dir[i] != '/') continue;
    std::string part = dir.substr(0, i);
    if (mkdir(part.c_str(), 0755) != 0 && errno != EEXIST) return false;
  }
  return os_filekind(dir) == OS_DIR;
}

std::string os_cannotwrite(const std::string &path, bool dir) {
  if (access(path.c_str(), dir ? W_OK | X_OK : W_OK) == 0) return "";
  return strerror(errno);
}

std::string os_lasterror() { return strerror(errno); }

// ---- reading and replacing files -----------------------------------------------------------
bool os_readsmall(const std::string &file, std::string &text, std::string &err, size_t limit, const char *what) {
  // O_NONBLOCK: a FIFO put where the file should be must not hang the start
  int fd = open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    err = file + ": cannot be read (" + strerror(errno) + ")";
    return false;
  }
  struct stat st;
  bool ok = fstat(fd, &st) == 0;
  if (ok && !S_ISREG(st.st_mode)) err = file + ": not a plain file", ok = false;
  else if (ok && (size_t)st.st_size > limit)
    err = file + ": too long for " + what + " (over " + std::to_string(limit / 1024) + " KiB)", ok = false;
  text.clear();
  char buf[4096];
  ssize_t n;
  while (ok && (n = read(fd, buf, sizeof buf)) != 0) {
    if (n < 0) {
      if (errno == EINTR) continue;
      err = file + ": cannot be read (" + strerror(errno) + ")", ok = false;
    } else if (text.size() + n > limit) {
      err = file + ": too long for " + what, ok = false;
    } else {
      text.append(buf, (size_t)n);
    }
  }
  close(fd);
  return ok;
}

static char WHY[1200];

static const char *failed(const std::string &path, const char *what) {
  snprintf(WHY, sizeof WHY, "%s: %s", path.c_str(), what);
  return WHY;
}

static bool writeall(int fd, const void *data, size_t n) {
  const char *p = (const char *)data;
  while (n) {
    ssize_t w = write(fd, p, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      if (w == 0) errno = ENOSPC;
      return false;
    }
    p += w, n -= (size_t)w;
  }
  return true;
}

// The file the name stands for: a link (or a chain of them) followed to its
// target, which need not exist yet. Empty with errno set when it cannot be told.
static std::string resolved(const std::string &path) {
  std::string p = path;
  for (int hops = 0; hops < 40; hops++) {
    struct stat st;
    if (lstat(p.c_str(), &st) != 0) return errno == ENOENT ? p : std::string();
    if (!S_ISLNK(st.st_mode)) return p;
    char buf[PATH_MAX];
    ssize_t n = readlink(p.c_str(), buf, sizeof buf - 1);
    if (n < 0) return std::string();
    buf[n] = 0;
    if (buf[0] == '/') p = buf;
    else {
      size_t slash = p.rfind('/');
      p = (slash == std::string::npos ? std::string() : p.substr(0, slash + 1)) + buf;
    }
  }
  errno = ELOOP;
  return std::string();
}

static std::string dirof(const std::string &p) {
  size_t slash = p.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : p.substr(0, slash);
}

static void syncdir(const std::string &dir) {
  int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);
  close(fd);
}

// A new file beside target under a name nobody else has; -1 with errno when
// none can be made. O_EXCL with O_NOFOLLOW: a link planted there is never followed.
static int makenew(const std::string &target, std::string &name) {
  static unsigned serial;
  for (int tries = 0; tries < 100; tries++) {
    char suffix[64];
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    snprintf(suffix, sizeof suffix, ".new-%ld-%u-%05lx", (long)getpid(), ++serial,
             (unsigned long)(ts.tv_nsec ^ (tries * 7919L)) & 0xFFFFF);
    name = target + suffix;
    int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// The whole new contents in a new file, renamed over target. Returns 0 when
// done; else errno, with the new file gone again.
static int replaceby(const std::string &target, const struct stat *old, const void *data, size_t n) {
  std::string tmp;
  int fd = makenew(target, tmp);
  if (fd < 0) return errno;
  bool ok = true;
  if (old) {
    ok = fchmod(fd, old->st_mode & 07777) == 0;
    if (fchown(fd, (uid_t)-1, old->st_gid) != 0) {}  // keep the group where we may
  }
  ok = ok && writeall(fd, data, n) && fsync(fd) == 0;
  int err = ok ? 0 : errno;
  if (close(fd) != 0 && ok) ok = false, err = errno;
  if (ok && rename(tmp.c_str(), target.c_str()) != 0) ok = false, err = errno;
  if (!ok) {
    unlink(tmp.c_str());
    return err ? err : EIO;
  }
  syncdir(dirof(target));
  return 0;
}

// Rewrites target where it stands: for a file that may be written in a
// directory that may not.
static int inplace(const std::string &target, const void *data, size_t n) {
  int fd = open(target.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return errno;
  struct stat st;
  bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  if (!ok) errno = EINVAL;
  ok = ok && lseek(fd, 0, SEEK_SET) == 0 && writeall(fd, data, n) && ftruncate(fd, (off_t)n) == 0 &&
       fsync(fd) == 0;
  int err = ok ? 0 : errno;
  if (close(fd) != 0 && ok) err = errno;
  return err;
}

const char *os_replace_file(const std::string &path, const void *data, size_t n) {
  std::string target = resolved(path);
  if (target.empty()) return failed(path, strerror(errno));
  struct stat st;
  bool exists = stat(target.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) return failed(target, "a directory is in the way");
  if (exists && !S_ISREG(st.st_mode)) return failed(target, "not a regular file");
  // A file the player made read-only is left as it is, even in a writable directory.
  if (exists && access(target.c_str(), W_OK) != 0) return failed(target, strerror(errno));
  int err = replaceby(target, exists ? &st : nullptr, data, n);
  if (err == 0) return nullptr;
  // No new file in that directory (no permission, a full or read-only disk):
  // the old one, rewritten in place, still keeps the result.
  if (exists && inplace(target, data, n) == 0) return nullptr;
  return failed(target, strerror(err));
}

// ---- the console, the streams, time --------------------------------------------------------
static void (*QUITFN)();
static void onsignal(int) {
  if (QUITFN) QUITFN();
}

void os_catch_quit(void (*fn)()) {
  QUITFN = fn;
  struct sigaction sa {};
  sa.sa_handler = onsignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  for (int s : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) sigaction(s, &sa, nullptr);
}

// POSIX streams never translate line ends.
void os_binary_stdio() {}

void os_sleep_ms(int ms) {
  struct timespec ts{ms / 1000, (long)(ms % 1000) * 1000000};
  nanosleep(&ts, nullptr);
}

void os_localtime(time_t t, struct tm *tm) { localtime_r(&t, tm); }
void os_utctime(time_t t, struct tm *tm) { gmtime_r(&t, tm); }
