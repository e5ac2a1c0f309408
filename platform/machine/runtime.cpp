// The runtime library's services that touch the host: time of day, the
// environment, file places and the program's end.
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <algorithm>
#include <string>

#include "platform/machine/machine.h"
#include "platform/machine/outfile.h"
#include "platform/pc.h"
#include "platform/os/os.h"

int PC_EXITCODE;

static uint32_t TOLD;  // what the program was last told, for --record
uint32_t pc_told_timeofday() { return TOLD; }
// --seed, else the backend's time of day (the headless one gives --seed's
// default; so does a machine with no backend, as the tests run it).
uint32_t timeofday() {
  if (PCOPT.seed_given || !HAVE_BACKEND || !BACKEND.timeofday) return TOLD = PCOPT.seed;
  return TOLD = BACKEND.timeofday();
}

const char *getenv_dos(const char *name) {
  size_t n = strlen(name);
  for (auto &e : PCOPT.env)
    if (e.size() > n && e.compare(0, n, name) == 0 && e[n] == '=') return e.c_str() + n + 1;
  // the host's own environment where the backend has one (headless: none)
  return HAVE_BACKEND && BACKEND.getenv ? BACKEND.getenv(name) : nullptr;
}

bool envfield(const char *env, char letter, bool hex, int *v) {
  for (const char *p = env; *p; p++) {
    if (toupper((unsigned char)*p) != letter) continue;
    unsigned u;
    int d;
    if (hex ? sscanf(p + 1, "%x", &u) != 1 : sscanf(p + 1, "%d", &d) != 1) return false;
    *v = hex ? (int)u : d;
    return true;
  }
  return false;
}

// A file name as the program gives it, under a directory. The program only
// ever names plain files, but a name that tries to leave the directory is
// kept inside it by its last path component.
static const char *placed(const std::string &dir, const char *name, std::string &buf) {
  const char *base = strrchr(name, '/');
  base = base ? base + 1 : name;
  if (dir.empty() || dir == ".") buf = base;
  else buf = dir + "/" + base;
  return buf.c_str();
}

// A name that is there but is no plain file (a FIFO, a device, a directory)
// is never opened, so no read blocks on it: the empty path, which every open
// refuses, and the caller's own message follows.
static const char *plainfile(std::string &buf) {
  os_kind k = os_filekind(buf);
  if (k != OS_NONE && k != OS_FILE) buf.clear();
  return buf.c_str();
}

const std::string &savedir() { return PCOPT.save.empty() ? PCOPT.data : PCOPT.save; }

// The contrast palette: a palette file NAME.pd opens as NAME-contrast.pd
// where the data set holds one (the play and fire palettes), so the program
// loads, fades and keeps its colours as ever, only other ones.
static void contrastpd(std::string &path) {
  size_t n = path.size();
  if (PCOPT.palette != 1 || n < 3 || path.compare(n - 3, 3, ".pd")) return;
  std::string alt = path.substr(0, n - 3) + "-contrast.pd";
  if (os_filekind(alt) == OS_FILE) path = alt;
}

const char *datapath(const char *name) {
  static std::string buf[4];
  static int k;
  k = (k + 1) & 3;
  placed(PCOPT.data, name, buf[k]);
  contrastpd(buf[k]);
  return plainfile(buf[k]);
}

const char *savepath(const char *name) {
  static std::string buf[4];
  static int k;
  k = (k + 1) & 3;
  placed(savedir(), name, buf[k]);
  return plainfile(buf[k]);
}

std::string saveplace(const char *name) {
  std::string buf;
  placed(savedir(), name, buf);
  return buf;
}

// The program's own scratch (the swap files): neither a link followed nor the
// disk made to wait for it.
const char *pc_savefile(const char *name, const void *data, size_t n) {
  return os_replace_file(saveplace(name), data, n, 0);
}

// Long enough for any other game's read and rewrite; a game that holds the
// lock longer (stopped, or hung) is not waited for.
static const int SAVELOCK_MS = 2000;
// A save file longer than this is none of the program's.
static const size_t SAVEREAD_MAX = 1 << 20;

const char *pc_updatesave(const char *name, uint8_t *buf, size_t cap, long (*change)(uint8_t *buf, long got)) {
  static std::string why;
  std::string file = saveplace(name), text;
  os_lock *lock = os_lockfile(file, SAVELOCK_MS);
  void (*hold)(const char *, bool) = HAVE_BACKEND ? BACKEND.save_hold : nullptr;
  if (hold) hold(file.c_str(), true);
  long got = -1;  // no file to read: what stands there (if anything) is left to the replacement to refuse
  if (os_filekind(file) == OS_FILE) {
    if (!os_readsmall(file, text, why, SAVEREAD_MAX, "a save file")) {
      if (hold) hold(file.c_str(), false);
      os_unlock(lock);
      return why.c_str();
    }
    got = (long)std::min(text.size(), cap);
    memcpy(buf, text.data(), (size_t)got);
  }
  long n = change(buf, got);
  const char *failed = n < 0 ? nullptr : os_replace_file(file, buf, (size_t)n, OS_FOLLOW | OS_DURABLE);
  if (hold) hold(file.c_str(), false);
  os_unlock(lock);
  return failed;
}

bool pc_sound_heard() {
  if (PCOPT.nosound) return false;
  return HAVE_BACKEND && BACKEND.sound_heard && BACKEND.sound_heard();
}

static bool exiting;  // pc_exit has begun
bool pc_exiting() { return exiting; }

void pc_exit(int code, unsigned max_drain_ms) {
  pc_leaving();
  fflush(stdout);
  const pc_backend *b = pc_get_backend();
  if (!exiting && max_drain_ms) {
    // A closed process cannot play its last sound out, so the machine runs on
    // (at most max_drain_ms) while it plays; a quit the host asks for then
    // (the window closed, or a key or a click on the credits) ends it at
    // once (events.cpp).
    exiting = true;
    int64_t end = NOW + (int64_t)max_drain_ms * PC_PITHZ / 1000;
    while (NOW < end && pc_sound_busy()) pc_wait_until(std::min<int64_t>(end, NOW + PC_PITHZ / 100));
    unsigned waited = 0;
    while (b && b->audio_queued_ms && pc_live() && waited < 200 && b->audio_queued_ms() > 0) {
      os_sleep_ms(10);
      waited += 10;
    }
  }
  exiting = true;
  if (code == 0 && pc_quit_code()) code = pc_quit_code();  // the player's way out, for a lost display
  code = pc_out_finish(code);  // the outputs' last blocks; one that failed is exit code 7
  if (PCOPT.exit_report)
    fprintf(stderr, "exit %d: timer divisor %u, vector 1Ch %s\n", code, pc_pit_divisor(),
            pc_vector1c_is_bios() ? "restored" : "still hooked");
  PC_EXITCODE = code;
  if (b && b->shutdown) b->shutdown();
  fflush(nullptr);
  exit(code);
}
