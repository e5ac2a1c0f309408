// The operating system's seam on POSIX systems (Linux, the BSDs, macOS, and
// the browser build's emulated file system).
#include "platform/os/os.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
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
// A limit in words: "2 KiB", "64 MiB".
static std::string sizeinwords(size_t n) {
  if (n >= (1u << 20) && n % (1u << 20) == 0) return std::to_string(n >> 20) + " MiB";
  return std::to_string(n / 1024) + " KiB";
}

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
    err = file + ": too long for " + what + " (over " + sizeinwords(limit) + ")", ok = false;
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
// How long a chain may be is the system's to say, as it opens the name: a
// chain it cannot read through (ELOOP) is not written through either.
static std::string resolved(const std::string &path) {
  std::string p = path;
  struct stat st;
  if (stat(p.c_str(), &st) != 0 && errno == ELOOP) return std::string();
  for (int hops = 0; hops < 1000; hops++) {  // (a chain changed under us meanwhile)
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

// The temporary names of a replacement: TARGET.new-PID-SERIAL-XXXXX.
static const char NEWMARK[] = ".new-";

// A new file beside target under a name nobody else has; -1 with errno when
// none can be made. O_EXCL with O_NOFOLLOW: a link planted there is never followed.
static int makenew(const std::string &target, std::string &name) {
  static unsigned serial;
  for (int tries = 0; tries < 100; tries++) {
    char suffix[64];
    struct timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    snprintf(suffix, sizeof suffix, "%s%ld-%u-%05lx", NEWMARK, (long)getpid(), ++serial,
             (unsigned long)(ts.tv_nsec ^ (tries * 7919L)) & 0xFFFFF);
    name = target + suffix;
    int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  errno = EEXIST;
  return -1;
}

// The process a name of makenew's for target was made by; 0 when the name is
// not one of them.
static long maker(const std::string &target, const char *name) {
  size_t slash = target.rfind('/');
  std::string base = target.substr(slash == std::string::npos ? 0 : slash + 1) + NEWMARK;
  if (strncmp(name, base.c_str(), base.size()) != 0) return 0;
  const char *p = name + base.size();
  auto digits = [&p](bool hex) {
    const char *from = p;
    while (hex ? isxdigit((unsigned char)*p) : isdigit((unsigned char)*p)) p++;
    return p - from;
  };
  long pid = atol(p);
  if (digits(false) == 0 || *p++ != '-' || digits(false) == 0 || *p++ != '-' || digits(true) != 5 || *p) return 0;
  return pid;
}

// A writer killed between making its new file and the rename leaves that file
// behind: the ones of target's whose process is gone are removed.
static void sweep(const std::string &target) {
  DIR *d = opendir(dirof(target).c_str());
  if (!d) return;
  while (struct dirent *e = readdir(d)) {
    long pid = maker(target, e->d_name);
    if (pid <= 0 || pid == (long)getpid() || kill((pid_t)pid, 0) == 0 || errno != ESRCH) continue;
    struct stat st;
    if (fstatat(dirfd(d), e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode))
      unlinkat(dirfd(d), e->d_name, 0);
  }
  closedir(d);
}

// The whole new contents in a new file, renamed over target. Returns 0 when
// done; else errno, with the new file gone again.
static int replaceby(const std::string &target, const struct stat *old, const void *data, size_t n, bool durable) {
  std::string tmp;
  int fd = makenew(target, tmp);
  if (fd < 0) return errno;
  bool ok = true;
  if (old) {
    ok = fchmod(fd, old->st_mode & 07777) == 0;
    if (fchown(fd, (uid_t)-1, old->st_gid) != 0) {}  // keep the group where we may
  }
  ok = ok && writeall(fd, data, n) && (!durable || fsync(fd) == 0);
  int err = ok ? 0 : errno;
  if (close(fd) != 0 && ok) ok = false, err = errno;
  if (ok && rename(tmp.c_str(), target.c_str()) != 0) ok = false, err = errno;
  if (!ok) {
    unlink(tmp.c_str());
    return err ? err : EIO;
  }
  if (durable) syncdir(dirof(target));
  return 0;
}

// Rewrites target where it stands: for a file that may be written in a
// directory that may not.
static int inplace(const std::string &target, const void *data, size_t n, bool durable) {
  int fd = open(target.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return errno;
  struct stat st;
  bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
  if (!ok) errno = EINVAL;
  ok = ok && lseek(fd, 0, SEEK_SET) == 0 && writeall(fd, data, n) && ftruncate(fd, (off_t)n) == 0 &&
       (!durable || fsync(fd) == 0);
  int err = ok ? 0 : errno;
  if (close(fd) != 0 && ok) err = errno;
  return err;
}

const char *os_replace_file(const std::string &path, const void *data, size_t n, int how) {
  bool follow = how & OS_FOLLOW, durable = how & OS_DURABLE;
  std::string target = follow ? resolved(path) : path;
  if (target.empty()) return failed(path, strerror(errno));
  struct stat st;
  bool exists = (follow ? stat(target.c_str(), &st) : lstat(target.c_str(), &st)) == 0;
  if (exists && S_ISLNK(st.st_mode)) exists = false;  // not followed: the link itself is replaced
  if (exists && S_ISDIR(st.st_mode)) return failed(target, "a directory is in the way");
  if (exists && !S_ISREG(st.st_mode)) return failed(target, "not a regular file");
  // A file the player made read-only is left as it is, even in a writable directory.
  if (exists && access(target.c_str(), W_OK) != 0) return failed(target, strerror(errno));
  sweep(target);
  int err = replaceby(target, exists ? &st : nullptr, data, n, durable);
  if (err == 0) return nullptr;
  // No new file in that directory (no permission, a full or read-only disk):
  // the old one, rewritten in place, still keeps the result.
  if (exists && inplace(target, data, n, durable) == 0) return nullptr;
  return failed(target, strerror(err));
}

// ---- output files, locks ------------------------------------------------------------------
// The system's null device: output thrown away, never blocking, never failing.
static bool nulldevice(const struct stat &st) {
  struct stat null;
  return S_ISCHR(st.st_mode) && stat("/dev/null", &null) == 0 && S_ISCHR(null.st_mode) && st.st_rdev == null.st_rdev;
}

FILE *os_create(const std::string &path, std::string &err) {
  auto refuse = [&](const std::string &why) {
    err = path + ": " + why;
    return nullptr;
  };
  struct stat st;
  if (stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !nulldevice(st))
    return refuse(S_ISDIR(st.st_mode) ? "a directory is in the way" : "not a regular file");
  // O_NONBLOCK: a FIFO put there after the look is refused, not waited on
  int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0666);
  if (fd < 0) return refuse(errno == ENXIO ? "not a regular file" : strerror(errno));
  std::string why;
  if (fstat(fd, &st) != 0) why = strerror(errno);
  else if (nulldevice(st)) {}
  else if (!S_ISREG(st.st_mode)) why = "not a regular file";
  else if (ftruncate(fd, 0) != 0) why = strerror(errno);
  if (why.empty() && fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) why = strerror(errno);
  FILE *f = why.empty() ? fdopen(fd, "wb") : nullptr;
  if (!f) {
    if (why.empty()) why = strerror(errno);
    close(fd);
    return refuse(why);
  }
  return f;
}

bool os_remove(const std::string &path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && unlink(path.c_str()) == 0;
}

struct os_lock {
  int fd;
};

os_lock *os_lockfile(const std::string &path, int timeout_ms) {
  std::string target = resolved(path);
  if (target.empty()) return nullptr;
  // The folder, not the file: the file is replaced by a rename, and a lock
  // on it would stay with the old one.
  int fd = open(dirof(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct timespec start, now;
  clock_gettime(CLOCK_MONOTONIC, &start);
  // looked at again soon at first (a table's rewrite is over in a few ms),
  // then less often (a sender waits minutes for another)
  for (int pause = 1;; pause = pause < 50 ? pause * 2 : pause) {
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) return new os_lock{fd};
    if (errno != EWOULDBLOCK && errno != EINTR) break;
    clock_gettime(CLOCK_MONOTONIC, &now);
    if ((now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1000000 >= timeout_ms) break;
    os_sleep_ms(pause);
  }
  close(fd);
  return nullptr;
}

void os_unlock(os_lock *l) {
  if (!l) return;
  close(l->fd);  // the lock goes with the descriptor
  delete l;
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
  // A reader gone from the other end of standard output (quintrel | head) is
  // a failed write there, not the end of the game before the table is written.
  signal(SIGPIPE, SIG_IGN);
}

// POSIX streams never translate line ends.
void os_binary_stdio() {}

void os_sleep_ms(int ms) {
  struct timespec ts{ms / 1000, (long)(ms % 1000) * 1000000};
  nanosleep(&ts, nullptr);
}

void os_localtime(time_t t, struct tm *tm) { localtime_r(&t, tm); }
void os_utctime(time_t t, struct tm *tm) { gmtime_r(&t, tm); }
