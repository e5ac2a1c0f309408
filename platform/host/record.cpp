// Recording (see record.h).
#include "platform/host/record.h"

#include <cstdio>
#include <ctime>
#include <filesystem>

#include "platform/host/script.h"
#include "platform/host/unsent.h"
#include "platform/machine/options.h"
#include "platform/os/os.h"

static bool EVERY;           // the backend keeps every game
static FILE *RECORD;
static std::string FILENAME;  // what is written now
static std::string DIR;       // replays/ when the file is one of the kept ones; else empty
static std::string STAMP;     // the kept file's moment (YYYYMMDD-HHMMSS)
static std::string KEPT;      // the file closed at the end
static bool CUT;              // past the bounds: nothing more is written
static size_t EVENTS, BYTES;
static bool PENDING;          // a mouse move held back for the next event to decide
static pc_event HELD;

void record_every_game() { EVERY = true; }
bool record_wanted() { return EVERY || !PCOPT.record.empty(); }
bool record_on() { return RECORD != nullptr; }
const std::string &record_kept() { return KEPT; }

// A write that fails (a full disk) ends the recording, said once; the run goes on.
static void put(const std::string &s) {
  if (!RECORD) return;
  fputs(s.c_str(), RECORD);
  BYTES += s.size();
  if (!ferror(RECORD)) return;
  std::string why = os_lasterror();
  fclose(RECORD);
  RECORD = nullptr;
  fprintf(stderr, "quintrel: cannot write the recording %s: %s; the session is recorded no further\n",
          FILENAME.c_str(), why.c_str());
}

// The stamp moved on by a second (YYYYMMDD-HHMMSS), for a name taken already.
static std::string later(const std::string &stamp) {
  struct tm tm {};
  if (sscanf(stamp.c_str(), "%4d%2d%2d-%2d%2d%2d", &tm.tm_year, &tm.tm_mon, &tm.tm_mday, &tm.tm_hour, &tm.tm_min,
             &tm.tm_sec) != 6)
    return stamp;
  tm.tm_year -= 1900, tm.tm_mon -= 1, tm.tm_sec += 1;
  tm.tm_isdst = -1;
  time_t t = mktime(&tm);
  struct tm n {};
  os_localtime(t, &n);
  char s[32];
  strftime(s, sizeof s, "%Y%m%d-%H%M%S", &n);
  return s;
}

void record_start(const replay_header &h, const std::string &stamp) {
  RECORD = nullptr;
  KEPT.clear();
  CUT = PENDING = false;
  EVENTS = BYTES = 0;
  DIR.clear();
  std::string why;
  if (!PCOPT.record.empty()) {
    FILENAME = PCOPT.record;
    RECORD = os_create(FILENAME, why);  // (never a FIFO or a device, and never a wait for one)
  } else if (EVERY) {
    std::string save = PCOPT.save.empty() ? PCOPT.data : PCOPT.save;
    DIR = (save.empty() ? std::string(".") : save) + "/replays";
    if (!os_mkdirs(DIR)) {
      fprintf(stderr, "quintrel: this game is not recorded: cannot make the directory %s\n", DIR.c_str());
      DIR.clear();
      return;
    }
    // a name no other game has: a second on when two begin at once
    STAMP = stamp;
    for (int i = 0; i < 100; i++) {
      FILENAME = DIR + "/" + replay_partname(STAMP);
      if (!os_exists(FILENAME)) {
        RECORD = os_create(FILENAME, why);
        break;
      }
      STAMP = later(STAMP);
    }
  } else {
    return;
  }
  if (!RECORD) {
    fprintf(stderr, "quintrel: this session is not recorded: cannot write %s\n",
            why.empty() ? FILENAME.c_str() : why.c_str());
    DIR.clear();
    return;
  }
  put(replay_headertext(h));
  if (RECORD) fflush(RECORD);
}

static void line(const pc_event &e) {
  if (CUT) return;
  if (++EVENTS > REPLAY_MAXEVENTS || e.tick > REPLAY_MAXTICKS || BYTES + 2 * SCRIPT_MAXLINE > REPLAY_MAXBYTES) {
    put("# the session went on past what a replay holds: it is cut off here\n");
    CUT = true;
    return;
  }
  put(script_line(e) + "\n");
}

void record_event(const pc_event &e, int64_t tick) {
  if (!RECORD) return;
  pc_event r = e;
  r.tick = tick;
  if (PENDING && !(r.kind == EV_MOUSE && HELD.tick == r.tick)) line(HELD);
  PENDING = r.kind == EV_MOUSE;
  if (PENDING) HELD = r;
  else line(r);
  if (!PENDING && RECORD) fflush(RECORD);
}

void record_end(const replay_header &trailer, uint32_t score, const std::string &typed,
                const std::vector<replay_entry> &table) {
  if (!RECORD) return;
  if (PENDING) line(HELD);
  PENDING = false;
  if (!CUT) put(replay_trailertext(trailer));
  if (!RECORD) return;
  fclose(RECORD);
  RECORD = nullptr;
  if (!DIR.empty()) {
    // the kept name, by the game's result; a second on where one has it already
    std::string to, stamp = STAMP;
    for (int i = 0; i < 100; i++, stamp = later(stamp)) {
      to = DIR + "/" + replay_filename(stamp, score, typed);
      if (!os_exists(to)) break;
    }
    std::error_code ec;
    std::filesystem::rename(FILENAME, to, ec);
    if (!ec) FILENAME = to;
    replay_prune(DIR, table);
    // a game that scored, ended by the player, goes to the world table when one is set
    if (!ec && score > 0 && (trailer.exit == 0 || trailer.exit == 6)) unsent_game(FILENAME);
  }
  KEPT = FILENAME;
  if (trailer.exit == 1) {
    fflush(stdout);
    fprintf(stderr, "quintrel: the replay of this session is %s: attach it to a report\n", FILENAME.c_str());
  }
}
