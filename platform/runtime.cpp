// The runtime library's services that touch the host: time of day, the
// environment, file places and the program's end.
#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <algorithm>
#include <string>

#include "platform/machine.h"
#include "platform/pc.h"
#include "platform/sound.h"

int PC_EXITCODE;

uint32_t PC_TIMEOFDAY;  // what the program was last told, for --record
uint32_t timeofday() {
  if (PCOPT.seed_given || PCOPT.headless) return PC_TIMEOFDAY = PCOPT.seed;
  return PC_TIMEOFDAY = (uint32_t)time(nullptr);
}

const char *getenv_dos(const char *name) {
  size_t n = strlen(name);
  for (auto &e : PCOPT.env)
    if (e.size() > n && e.compare(0, n, name) == 0 && e[n] == '=') return e.c_str() + n + 1;
  if (PCOPT.headless) return nullptr;  // a headless run sees only what --env gave
  return getenv(name);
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
  struct stat st;
  if (stat(buf.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) buf.clear();
  return buf.c_str();
}

const std::string &savedir() { return PCOPT.save.empty() ? PCOPT.data : PCOPT.save; }

const char *datapath(const char *name) {
  static std::string buf[4];
  static int k;
  k = (k + 1) & 3;
  placed(PCOPT.data, name, buf[k]);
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

bool pc_sound_heard() {
  if (PCOPT.nosound) return false;
  if (!pc_live()) return PCOPT.headless && !PCOPT.audio_out.empty();
  const pc_backend *b = pc_get_backend();
  return b && b->audio;
}

void pc_exit(int code, unsigned max_drain_ms) {
  static bool exiting;
  pc_leaving();
  fflush(stdout);
  const pc_backend *b = pc_get_backend();
  if (!exiting && max_drain_ms) {
    // A closed process cannot play its last sound out, so the machine runs on
    // (at most max_drain_ms) while it plays.
    exiting = true;
    int64_t end = NOW + (int64_t)max_drain_ms * PC_PITHZ / 1000;
    while (NOW < end && sound_busy()) pc_wait_until(std::min<int64_t>(end, NOW + PC_PITHZ / 100));
    unsigned waited = 0;
    while (b && b->audio_queued_ms && pc_live() && waited < 200 && b->audio_queued_ms() > 0) {
      struct timespec ts{0, 10 * 1000000};
      nanosleep(&ts, nullptr);
      waited += 10;
    }
  }
  exiting = true;
  if (code == 0 && pc_quit_code()) code = pc_quit_code();  // the player's way out, for a lost display
  if (PCOPT.exit_report)
    fprintf(stderr, "exit %d: timer divisor %u, vector 1Ch %s\n", code, pc_pit_divisor(),
            pc_vector1c_is_bios() ? "restored" : "still hooked");
  PC_EXITCODE = code;
  if (b && b->shutdown) b->shutdown();
  fflush(nullptr);
  exit(code);
}
