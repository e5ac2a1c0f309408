// Replays and the end of a recorded run (see replay.h).
#include "platform/host/replay.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <random>

#include "platform/host/datahash.h"
#include "platform/host/options.h"
#include "platform/host/record.h"
#include "platform/host/refuse.h"
#include "platform/host/replayfile.h"
#include "platform/host/replaykeep.h"
#include "platform/machine/options.h"
#include "platform/machine/power.h"
#include "platform/os/os.h"
#include "platform/pc.h"

namespace fs = std::filesystem;

std::string REPLAY_FILE;

static bool PLAYING;          // a replay is set up
static bool TRACKING;         // the result is followed (a replay or a recording)
static bool STOPPED;          // the viewer stopped it
static bool ENDSATLIMIT;      // the recording ended at --max-ticks, and so does the replay
static bool CUTSHORT;         // --max-ticks ends the replay where the viewer said
static replay_header HEADER;  // the replay's
static std::string SCRATCH;   // the replay's own save directory, removed at the end
static std::vector<uint8_t> STARTSCORES;  // the score file at the start (empty: none)
static std::vector<pc_event> EVENTS;  // the replay's, until they are queued
static int64_t LASTTICK;      // the replay's last event
static bool HAVELAST;
static uint8_t LASTFB[64000], LASTDAC[768];
static void (*SHUTDOWN)();    // the backend's own

// ---- the result --------------------------------------------------------------------
namespace {
struct game {
  bool any = false;
  uint32_t score = 0;
  unsigned level = 0, shots = 0, hits = 0;
  long turns = 0;  // the game's turns: back to 0 when the next game begins
};
}  // namespace
static game NOW, BEST;  // as the game stands at the last look; the best game done

// A scratch file for the dump: the system's, else one of ours in its
// temporary folder (removed at the end).
static std::string DUMPFILE;
static FILE *DUMP;
static FILE *dumpfile() {
  static bool tried;
  if (DUMP || tried) return DUMP;
  tried = true;
  if ((DUMP = tmpfile())) return DUMP;
  std::error_code ec;
  std::random_device rd;
  char name[40];
  snprintf(name, sizeof name, "quintrel-dump-%08x", (unsigned)rd());
  DUMPFILE = (fs::temp_directory_path(ec) / name).string();
  return DUMP = fopen(DUMPFILE.c_str(), "w+b");
}

// The game's values from the dump's lines, written into the scratch file.
static bool look(game &g) {
  FILE *f = dumpfile();
  if (!f) return false;
  rewind(f);
  pc_dump(f);
  fflush(f);
  long n = ftell(f);
  if (n <= 0 || n > 1 << 20) return false;
  std::string text((size_t)n, '\0');
  rewind(f);
  if (fread(&text[0], 1, text.size(), f) != text.size()) return false;
  g = game{};
  g.any = true;
  for (size_t at = 0; at < text.size();) {
    size_t nl = text.find('\n', at);
    if (nl == std::string::npos) nl = text.size();
    std::string l = text.substr(at, nl - at);
    at = nl + 1;
    size_t eq = l.find('=');
    if (eq == std::string::npos) continue;
    std::string k = l.substr(0, eq);
    long long v = strtoll(l.c_str() + eq + 1, nullptr, 10);
    if (k == "score") g.score = (uint32_t)v;
    else if (k == "level") g.level = (unsigned)v;
    else if (k == "shots") g.shots = (unsigned)v;
    else if (k == "hits") g.hits = (unsigned)v;
    else if (k == "turns") g.turns = (long)v;
  }
  return true;
}

static void done(const game &g) {
  if (g.any && (!BEST.any || g.score > BEST.score)) BEST = g;
}

// Neither the score nor the turns go down in a game: when either is lower
// than at the last look, that game is over (its name was entered, or the next
// one began) and the last look holds its result. Of two games with one score
// the first is the best.
static void follow() {
  game g;
  if (!look(g)) return;
  if (NOW.any && (g.score < NOW.score || g.turns < NOW.turns)) done(NOW);
  NOW = g;
}

std::string replay_resultline(uint32_t score, unsigned level, unsigned shots, unsigned hits, const std::string &typed) {
  std::string name = typed;
  while (!name.empty() && name.back() == '.') name.pop_back();
  return "score=" + std::to_string(score) + " level=" + std::to_string(level) + " shots=" + std::to_string(shots) +
         " hits=" + std::to_string(hits) + " name=" + replay_escape(name);
}

void replay_seen(const pc_event &e, int64_t tick) {
  if (!TRACKING) return;
  // a game ends on a key, a click or the quit; moves of the mouse or a stick end none
  if (e.kind != EV_MOUSE && e.kind != EV_PAD) follow();
  if (PLAYING && tick >= LASTTICK) {
    memcpy(LASTFB, MEM + 0xA0000, sizeof LASTFB);
    memcpy(LASTDAC, pc_dac(), sizeof LASTDAC);
    HAVELAST = true;
  }
  record_event(e, tick);
}

void replay_stopped() { STOPPED = true; }

bool replay_lastscreen(uint8_t *fb, uint8_t *dac) {
  if (!HAVELAST) return false;
  memcpy(fb, LASTFB, sizeof LASTFB);
  memcpy(dac, LASTDAC, sizeof LASTDAC);
  return true;
}

bool replay_playing() { return PLAYING; }

// ---- setting a replay up -----------------------------------------------------------

// A fresh directory under the system's temporary one.
static std::string scratchdir() {
  std::error_code ec;
  fs::path tmp = fs::temp_directory_path(ec);
  if (ec) tmp = ".";
  std::random_device rd;
  for (int i = 0; i < 100; i++) {
    char name[40];
    snprintf(name, sizeof name, "quintrel-replay-%08x", (unsigned)rd());
    fs::path p = tmp / name;
    if (fs::create_directory(p, ec)) return p.string();
  }
  return "";
}

bool replay_setup(const pc_backend &b, std::vector<std::string> &args, std::string &err) {
  PLAYING = false;
  if (REPLAY_FILE.empty()) return true;
  if (args.size() > 1)
    return refuse(err, "a replay brings the program's arguments with it: give none besides --replay " + REPLAY_FILE);
  if (!PCOPT.record.empty()) return refuse(err, "--replay plays a recording: it does not take --record");
  replay_file f;
  if (!replay_load(REPLAY_FILE, f, err)) return false;
  if (f.h.version.empty())
    return refuse(err, "replay " + REPLAY_FILE +
                           " has no replay header (an older recording): play it with --headless --script FILE, "
                           "the --seed its first line names and the program's arguments");
  const std::string &data = datahash_run();
  if (f.h.version != PC_VERSION || f.h.data != data)
    return refuse(err, "replay " + REPLAY_FILE + " was made by " + replay_escape(f.h.version) + " with data set " +
                           f.h.data + "; this is " + PC_VERSION + " with data set " +
                           (data.empty() ? "(unreadable)" : data) + " in " + PCOPT.data);
  HEADER = f.h;
  args.resize(args.empty() ? 0 : 1);
  args.insert(args.end(), HEADER.args.begin(), HEADER.args.end());
  PCOPT.seed = HEADER.seed;
  PCOPT.seed_given = true;
  PCOPT.env = HEADER.env;
  PCOPT.nomouse = HEADER.nomouse;
  CUTSHORT = PCOPT.max_ticks >= 0;
  ENDSATLIMIT = HEADER.ended && HEADER.exit == 3 && !CUTSHORT;
  if (ENDSATLIMIT) PCOPT.max_ticks = HEADER.end;
  // never the player's own saves: --save's folder when it is another, else a scratch one
  std::string home = b.savehome ? b.savehome() : "";
  if (PCOPT.save.empty() || PCOPT.save == home) {
    SCRATCH = scratchdir();
    if (SCRATCH.empty()) return refuse(err, "no scratch directory for the replay's saves: give one with --save DIR");
    PCOPT.save = SCRATCH;
  }
  std::string scores = PCOPT.save + "/quintrel.sco";
  std::error_code ec;
  fs::remove(scores, ec);
  if (HEADER.scores_known) {
    const char *why = os_replace_file(scores, HEADER.scores.data(), HEADER.scores.size());
    if (why) return refuse(err, std::string("replay: cannot set the score file up: ") + why);
  }
  STARTSCORES = HEADER.scores;
  EVENTS.clear();
  LASTTICK = 0;
  for (auto &e : f.events)
    if (e.kind != EV_SHOT && e.kind != EV_DUMP && e.kind != EV_SNAP) {
      EVENTS.push_back(std::move(e));
      LASTTICK = std::max(LASTTICK, EVENTS.back().tick);
    }
  PLAYING = true;
  return true;
}

// ---- the start and the end ---------------------------------------------------------

// The program's exit code as a replay's end compares it: the display lost is
// the player's quit.
static int same(int code) { return code == 6 ? 0 : code; }

// The backend's shutdown, hooked: the result, the recording's trailer, a
// replay's line and its exit code; then the backend's own.
static void ended() {
  int code = PC_EXITCODE;
  follow();
  done(NOW);
  std::vector<uint8_t> after;
  replay_readscores(savepath("quintrel.sco"), after);
  std::vector<replay_entry> table = replay_table(after);
  std::string typed;
  for (auto &e : replay_added(replay_table(STARTSCORES), table))
    if (e.score == BEST.score && e.level == BEST.level) {
      typed = e.name;
      break;
    }
  std::string result = replay_resultline(BEST.score, BEST.level, BEST.shots, BEST.hits, typed);
  if (record_on()) {
    replay_header t;
    t.end = code == 3 && PCOPT.max_ticks >= 0 ? PCOPT.max_ticks : pc_now() / PC_SCRIPTTICK;
    t.exit = code;
    t.result = result;
    record_end(t, BEST.score, typed, table);
  }
  if (PLAYING) {
    int out = code == 0 || code == 5 || (code == 3 && ENDSATLIMIT) ? 0 : code;
    if (STOPPED) {
      printf("replay stopped at tick %lld\n", (long long)(pc_now() / PC_SCRIPTTICK));
      out = 0;
    } else {
      printf("%s\n", result.c_str());
      fflush(stdout);
      if (HEADER.ended && !CUTSHORT && (same(HEADER.exit) != same(code) || (!HEADER.result.empty() && HEADER.result != result))) {
        fprintf(stderr, "quintrel: replay %s does not end as it was recorded: recorded %s (exit code %d), replayed %s (exit code %d)\n",
                REPLAY_FILE.c_str(), HEADER.result.c_str(), HEADER.exit, result.c_str(), code);
        out = 1;
      }
    }
    if (!SCRATCH.empty()) {
      std::error_code ec;
      fs::remove_all(SCRATCH, ec);
    }
    PC_EXITCODE = out;
  }
  if (DUMP) fclose(DUMP);
  DUMP = nullptr;
  if (!DUMPFILE.empty()) {
    std::error_code ec;
    fs::remove(DUMPFILE, ec);
  }
  fflush(nullptr);
  if (SHUTDOWN) SHUTDOWN();
  if (PLAYING) exit(PC_EXITCODE);
}

// The moment a kept replay is named by: the backend's calendar now.
static std::string stamp(const pc_backend &b) {
  struct tm tm {};
  if (b.calendar) b.calendar(&tm);
  char s[32];
  strftime(s, sizeof s, "%Y%m%d-%H%M%S", &tm);
  return s;
}

void replay_start(const std::vector<std::string> &args) {
  TRACKING = STOPPED = HAVELAST = false;
  NOW = BEST = game{};
  const pc_backend *b = pc_get_backend();
  if (!b) return;
  if (PLAYING) {
    pc_post_all(std::move(EVENTS));
    EVENTS.clear();
  } else if (record_wanted()) {
    // the seed is the recording's: fixed now, so that the program is told what the header says
    if (!PCOPT.seed_given) {
      PCOPT.seed = b->timeofday();
      PCOPT.seed_given = true;
    }
    replay_header h;
    h.version = PC_VERSION;
    h.data = datahash_run();
    h.seed = PCOPT.seed;
    h.started = stamp(*b);
    if (args.size() > 1) h.args.assign(args.begin() + 1, args.end());
    h.env = PCOPT.env;
    // the names the program reads (pc.h: getenv_dos), as it will find them
    for (const char *name : {"BLASTER"}) {
      bool given = false;
      for (auto &e : PCOPT.env) given |= e.compare(0, strlen(name) + 1, std::string(name) + "=") == 0;
      const char *v = getenv_dos(name);
      if (!given && v) h.env.push_back(std::string(name) + "=" + v);
    }
    h.nomouse = PCOPT.nomouse;
    bool fits = h.args.size() <= REPLAY_MAXARGS && h.env.size() <= REPLAY_MAXARGS;
    for (auto *list : {&h.args, &h.env})
      for (auto &v : *list) fits &= v.size() <= REPLAY_MAXVALUE;
    if (!fits) {
      fprintf(stderr, "quintrel: this session is not recorded: its arguments are more than a replay holds\n");
      return;
    }
    h.scores_known = replay_readscores(savepath("quintrel.sco"), h.scores);
    STARTSCORES = h.scores;
    record_start(h, h.started);
    if (!record_on()) return;
  } else {
    return;
  }
  TRACKING = true;
  pc_backend hooked = *b;
  SHUTDOWN = hooked.shutdown;
  hooked.shutdown = ended;
  pc_set_backend(hooked);
}
