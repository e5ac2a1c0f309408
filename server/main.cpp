// quintrel-scores: the world high-score table. It takes replay files over
// HTTP, plays each one again with the game itself (the verifier, in a
// process of its own) and ranks only the result it saw; a score a client
// claims is compared, never believed. `quintrel-scores --help` lists the
// options; docs/scores.md says how to run it.
#include <httplib.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>
#include <vector>

#include "server/store.h"
#include "server/upload.h"
#include "server/verify.h"

using json = nlohmann::json;

#ifndef QUIN_VERSION
// Used when the build defines no QUIN_VERSION, so that --version still has a string to print.
#define QUIN_VERSION "?"
#endif

// The defaults quoted here are plain text, separate from the initialisers in options and the
// fallbacks in main, so a changed default must be changed in both places.
static const char *USAGE =
    "Usage: quintrel-scores [OPTION]...\n"
    "The world high-score table: takes replay files, plays each again with the game\n"
    "and ranks the score it saw.\n"
    "\n"
    "  --listen ADDR:PORT  where to answer HTTP (default 127.0.0.1:8096; port 0: any free\n"
    "                      port, printed on the first line of output)\n"
    "  --db WHERE          a SQLite file (default quintrel-scores.db) or a PostgreSQL URI\n"
    "                      (postgresql://USER@HOST:PORT/DB, or ?host=/socket/dir)\n"
    "  --verifier PATH     the game that verifies (default: quintrel beside this program),\n"
    "                      run as PATH --headless --replay FILE --max-ticks N\n"
    "  --workers N         verifications at once (default: the number of cores; 0: none,\n"
    "                      this process only takes uploads)\n"
    "  --no-http           take no uploads: only verify what the queue holds (a worker\n"
    "                      process beside others on one PostgreSQL database)\n"
    "  --max-ticks N       a replay that plays longer fails (default 720000: an hour)\n"
    "  --max-seconds S     a verifier running longer is killed (default 120)\n"
    "  --lease S           PostgreSQL: a job claimed S seconds ago by a worker that is\n"
    "                      gone is queued again (default --max-seconds + 30; keep it above)\n"
    "  --max-bytes N       the largest upload (default 4194304)\n"
    "  --queue-max N       uploads waiting at most; more are refused (default 10000)\n"
    "  --rate N            uploads a minute from one address (default 20; 0: no limit)\n"
    "  --trust-proxy       take the client's address from X-Forwarded-For (behind a\n"
    "                      reverse proxy on this machine)\n"
    "  --public-url URL    the address this server is reached at, for the watch links\n"
    "                      (default: none; the links name /api/replays/ID)\n"
    "  --scratch DIR       where the verifiers' scratch directories go (default $TMPDIR or /tmp)\n"
    "  --version           print the version and exit\n"
    "  --help              print this and exit\n"
    "\n"
    "HTTP: POST /api/replays[?claim=N] (the body is the replay file), GET /api/table\n"
    "[?version=V], GET /api/replays/ID (the file), GET /api/replays/ID/status, GET /api/stats,\n"
    "GET / (the table as a page).\n"
    "\n"
    "Exit codes: 0 stopped by SIGTERM or SIGINT; 2 bad arguments; 3 the database cannot\n"
    "be opened; 4 the address cannot be listened on; 5 the verifier cannot be run.\n";

namespace {

// Two fields start as markers that main resolves after parse: workers -1 becomes the number of
// cores, and lease 0 becomes max_seconds + 30.
struct options {
  std::string host = "127.0.0.1";
  int port = 8096;
  std::string db = "quintrel-scores.db";
  int workers = -1;
  bool http = true;
  size_t max_bytes = UPLOAD_MAXBYTES_DEFAULT;
  int64_t queue_max = 10000;
  double rate = 20;
  bool trust_proxy = false;
  std::string public_url;
  int64_t lease = 0;
  verify_config vc;
};

// Accepts a whole decimal string within lo..hi, both ends included, and writes out only on
// success. errno is cleared first because strtoll reports overflow through it; end == s catches a
// string without digits, and *end catches trailing text, so "12x" fails.
bool number(const char *s, int64_t lo, int64_t hi, int64_t &out) {
  char *end = nullptr;
  errno = 0;
  long long v = strtoll(s, &end, 10);
  if (errno || end == s || *end || v < lo || v > hi) return false;
  out = v;
  return true;
}

std::string beside_me(const std::string &name) {
  char buf[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return name;
  // readlink adds no closing zero, so the string is built from the returned length.
  std::string p(buf, size_t(n));
  size_t slash = p.rfind('/');
  // The directory part keeps its slash. Were there no slash, npos + 1 wraps to 0 and the bare name
  // comes back, as it does when the link cannot be read.
  return p.substr(0, slash + 1) + name;
}

// Returns the exit code to leave with, 0 after --help or --version and 2 for a bad argument, or -1
// when the program should go on. Later options overwrite earlier ones.
int parse(int argc, char **argv, options &o) {
  for (int i = 1; i < argc; i++) {
    std::string a = argv[i];
    // Moves i onto the value, so the loop's own step then lands on the next option.
    auto value = [&](const char *&v) {
      if (i + 1 >= argc) { fprintf(stderr, "quintrel-scores: %s needs a value\n", a.c_str()); return false; }
      v = argv[++i];
      return true;
    };
    const char *v = nullptr;
    int64_t n = 0;
    auto bad = [&]() { fprintf(stderr, "quintrel-scores: bad value for %s: '%s'\n", a.c_str(), v); return 2; };
    if (a == "--help") { fputs(USAGE, stdout); return 0; }
    if (a == "--version") { printf("quintrel-scores %s\n", QUIN_VERSION); return 0; }
    if (a == "--no-http") { o.http = false; continue; }
    if (a == "--trust-proxy") { o.trust_proxy = true; continue; }
    // From here on each option takes the argument after it; a new flag without a value has to be
    // handled above this line.
    if (!value(v)) return 2;
    if (a == "--listen") {
      std::string s = v;
      // The last colon splits host from port, so an IPv6 host keeps its own colons: "[::1]:8096"
      // gives "[::1]" and 8096, and the brackets are then stripped for the bind.
      size_t c = s.rfind(':');
      if (c == std::string::npos || !number(s.c_str() + c + 1, 0, 65535, n)) return bad();
      o.host = s.substr(0, c);
      if (o.host.size() > 2 && o.host.front() == '[' && o.host.back() == ']') o.host = o.host.substr(1, o.host.size() - 2);
      o.port = int(n);
    } else if (a == "--db") { o.db = v;
    } else if (a == "--verifier") { o.vc.verifier = v;
    } else if (a == "--workers") { if (!number(v, 0, 1024, n)) return bad(); o.workers = int(n);
    } else if (a == "--max-ticks") { if (!number(v, 1, 1000000000000LL, n)) return bad(); o.vc.max_ticks = n;
    } else if (a == "--max-seconds") { if (!number(v, 1, 86400, n)) return bad(); o.vc.max_seconds = double(n);
    } else if (a == "--max-bytes") { if (!number(v, 1, 1 << 30, n)) return bad(); o.max_bytes = size_t(n);
    } else if (a == "--queue-max") { if (!number(v, 1, 100000000, n)) return bad(); o.queue_max = n;
    } else if (a == "--rate") { if (!number(v, 0, 1000000, n)) return bad(); o.rate = double(n);
    } else if (a == "--public-url") { o.public_url = v; while (!o.public_url.empty() && o.public_url.back() == '/') o.public_url.pop_back();
    } else if (a == "--lease") { if (!number(v, 2, 86400 * 7, n)) return bad(); o.lease = n;
    } else if (a == "--scratch") { o.vc.scratch = v;
    } else { fprintf(stderr, "quintrel-scores: unknown option %s (--help lists them)\n", a.c_str()); return 2; }
  }
  return -1;
}

// Per-address token buckets: `rate` uploads a minute, as many at once.
class limiter {
  std::mutex m;
  // tokens is the balance as it stood at t. No timer refills it: the time since t is credited when
  // the address comes again.
  struct bucket { double tokens; std::chrono::steady_clock::time_point t; };
  std::map<std::string, bucket> b;
  double rate;

public:
  explicit limiter(double per_minute) : rate(per_minute) {}
  bool take(const std::string &addr) {
    if (rate <= 0) return true;
    std::lock_guard<std::mutex> g(m);
    auto now = std::chrono::steady_clock::now();
    // The count starts a sweep and is not a hard cap. A bucket that would be full by now can go
    // without loss, since an address not in the map starts with a full one.
    if (b.size() > 100000) {  // forget the addresses that are full again
      for (auto it = b.begin(); it != b.end();)
        it = std::chrono::duration<double>(now - it->second.t).count() * rate / 60 + it->second.tokens >= rate ? b.erase(it) : std::next(it);
    }
    auto it = b.find(addr);
    if (it == b.end()) it = b.emplace(addr, bucket{rate, now}).first;
    bucket &k = it->second;
    // At 20 a minute an empty bucket gains one token in 3 seconds (3 * 20 / 60), and it stops
    // filling at 20, so a long silence earns no larger burst.
    k.tokens = std::min(rate, k.tokens + std::chrono::duration<double>(now - k.t).count() * rate / 60);
    // Set on a refusal too: the time up to now has just been credited, and keeping the old t would
    // credit it twice.
    k.t = now;
    if (k.tokens < 1) return false;
    k.tokens -= 1;
    return true;
  }
};

// Escapes both kinds of quote, so the result fits inside an attribute value as well as in text.
// One pass over the input means the ampersands it adds are not escaped again.
std::string html_escape(const std::string &s) {
  std::string o;
  for (char c : s) {
    switch (c) {
      case '&': o += "&amp;"; break;
      case '<': o += "&lt;"; break;
      case '>': o += "&gt;"; break;
      case '"': o += "&quot;"; break;
      case '\'': o += "&#39;"; break;
      default: o += c;
    }
  }
  return o;
}

// Percent-encodes a whole address for use as one query value: '?', '&' and '=' are encoded, while
// '/' and ':' stay readable. The bytes are taken as unsigned because isalnum and the hx index need
// values from 0 up; a space, 0x20, becomes %20.
std::string url_encode(const std::string &s) {
  static const char *hx = "0123456789ABCDEF";
  std::string o;
  for (unsigned char c : s) {
    if (isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~' || c == '/' || c == ':') o += char(c);
    else { o += '%'; o += hx[c >> 4]; o += hx[c & 15]; }
  }
  return o;
}

// Shared by the status answer and the table. The result fields are added only for a verified
// replay, so a client must look at state before it reads score.
json entry_json(const stored_replay &r) {
  json j = {{"id", r.id}, {"state", r.state}, {"version", clean_text(r.version, 64)}, {"submitted", r.submitted},
            {"size", r.size}, {"hash", r.hash}, {"attempts", r.attempts}};
  j["claim"] = r.has_claim ? json(r.claim) : json(nullptr);
  if (r.state == "verified") {
    j["score"] = r.score;
    j["level"] = r.level;
    j["shots"] = r.shots;
    j["hits"] = r.hits;
    // A negative ticks means the length is not known, and a negative claim_matches below that
    // there is no comparison to report; both go out as null.
    j["ticks"] = r.ticks >= 0 ? json(r.ticks) : json(nullptr);
    j["name"] = clean_name(r.name);
    j["verified"] = r.verified;
    j["claim_matches"] = r.claim_matches < 0 ? json(nullptr) : json(r.claim_matches == 1);
  }
  if (r.state == "rejected") j["reason"] = clean_text(r.reason, 400);
  j["replay"] = "/api/replays/" + std::to_string(r.id);
  return j;
}

std::atomic<bool> STOP{false};
// WAKE_M guards no data of its own. The jobs are in the store and STOP is atomic, so WAKE merely
// cuts timed waits short, and a notification that finds nobody waiting costs a worker at most its
// half second.
std::mutex WAKE_M;
std::condition_variable WAKE;

// One thread's loop: claim a job, play it, then record it as verified, rejected or released. STOP
// is looked at between jobs, so a verification under way is finished first.
void worker(store *db, const verify_config &vc, const std::string &me) {
  while (!STOP) {
    int64_t id = 0;
    std::string body;
    if (!db->claim(me, id, body)) {
      std::unique_lock<std::mutex> l(WAKE_M);
      // The timeout also lets this worker find jobs that no notify here announced, such as those
      // queued by another process on a shared database.
      WAKE.wait_for(l, std::chrono::milliseconds(500));
      continue;
    }
    verify_result r;
    std::string reason;
    if (verify_replay(vc, id, body, r, reason)) {
      r.name = clean_name(r.name);
      // The verifier plays the file to the end it records (it fails one that
      // ends otherwise), so the length is that end unless it printed its own.
      if (r.ticks < 0) r.ticks = replay_end_tick(body);
      db->verified(id, r);
    } else if (reason.compare(0, 7, "server:") == 0) {
      // The prefix "server:" marks a failure that is not the replay's fault, so the job goes back
      // to the queue instead of being rejected. The pause keeps the worker from claiming the same
      // job again in a tight loop.
      fprintf(stderr, "quintrel-scores: replay %lld: %s; it stays queued\n", (long long)id, reason.c_str());
      db->release(id);
      std::this_thread::sleep_for(std::chrono::seconds(1));
    } else {
      db->rejected(id, reason);
    }
  }
}

}  // namespace

int main(int argc, char **argv) {
  options o;
  // These defaults are set before parse so that --verifier and --scratch can replace them.
  o.vc.verifier = beside_me("quintrel");
  const char *tmp = getenv("TMPDIR");
  o.vc.scratch = tmp && *tmp ? tmp : "/tmp";
  int r = parse(argc, argv, o);
  if (r >= 0) return r;
  // A lease no longer than the time limit would requeue jobs whose verifier may still be running.
  // Zero means the option was not given, and the default worked out below is long enough.
  if (o.lease && o.lease <= int64_t(o.vc.max_seconds)) {
    fprintf(stderr, "quintrel-scores: --lease must be longer than --max-seconds\n");
    return 2;
  }
  // hardware_concurrency may return 0 when it cannot tell, hence the floor of one worker.
  if (o.workers < 0) o.workers = int(std::max(1u, std::thread::hardware_concurrency()));
  // A process without workers does not need the verifier, so the check is skipped for --workers 0.
  if (o.workers > 0 && access(o.vc.verifier.c_str(), X_OK) != 0) {
    fprintf(stderr, "quintrel-scores: the verifier %s cannot be run (%s)\n", o.vc.verifier.c_str(), strerror(errno));
    return 5;
  }
  std::string err;
  std::unique_ptr<store> db = store_open(o.db, err);
  if (!db) {
    fprintf(stderr, "quintrel-scores: %s\n", err.c_str());
    return 3;
  }
  // Jobs a killed process left running go back to the queue: all of them in
  // a SQLite file (one server owns it), those older than a verification's
  // bound in a shared PostgreSQL database.
  bool shared = o.db.compare(0, 8, "postgres") == 0;
  // With --max-seconds 120 this gives 150, so a shared database requeues the jobs claimed more
  // than about 150 seconds ago.
  int64_t lease = o.lease > 0 ? o.lease : int64_t(o.vc.max_seconds) + 30;
  int64_t back = db->requeue(shared ? int64_t(time(nullptr)) - lease : INT64_MAX);
  if (back) fprintf(stderr, "quintrel-scores: %lld unfinished verifications queued again\n", (long long)back);

  // SIGTERM and SIGINT end it, seen by one thread; the rest block them.
  sigset_t sigs;
  sigemptyset(&sigs);
  sigaddset(&sigs, SIGTERM);
  sigaddset(&sigs, SIGINT);
  // Must come before the first thread starts: threads inherit the mask, and sigwait needs the
  // signals blocked in all of them. Otherwise a signal could end the process by its default
  // action.
  pthread_sigmask(SIG_BLOCK, &sigs, nullptr);
  // Writing to a connection the client has closed would otherwise kill the process; now the write
  // just fails.
  signal(SIGPIPE, SIG_IGN);

  httplib::Server svr;
  std::string me = std::to_string(getpid());
  std::vector<std::thread> workers;
  // Each worker claims under its own name, the process id and its index, such as "4242.0". The
  // store and the configuration are passed by pointer and reference, so both must outlive the
  // joins at the end of main.
  for (int i = 0; i < o.workers; i++) workers.emplace_back(worker, db.get(), std::cref(o.vc), me + "." + std::to_string(i));
  std::thread requeuer([&] {  // leases of workers that died elsewhere
    while (!STOP) {
      std::unique_lock<std::mutex> l(WAKE_M);
      // Looks again after half a lease, held between 1 and 30 seconds: a lease of 150 gives 30, a
      // lease of 2 gives 1.
      WAKE.wait_for(l, std::chrono::seconds(std::max<int64_t>(1, std::min<int64_t>(30, lease / 2))));
      if (STOP || !shared) continue;
      if (int64_t n = db->requeue(int64_t(time(nullptr)) - lease))
        fprintf(stderr, "quintrel-scores: %lld unfinished verifications queued again (their lease ran out)\n", (long long)n);
    }
  });
  std::thread stopper([&] {
    int s = 0;
    sigwait(&sigs, &s);
    // Set before the server stops and the waits are woken, so that whoever wakes sees it and
    // leaves its loop.
    STOP = true;
    svr.stop();
    WAKE.notify_all();
  });

  int code = 0;
  if (o.http) {
    // The handlers hold this by reference; it lasts long enough because listen_after_bind returns
    // before the block ends.
    limiter lim(o.rate);
    svr.set_payload_max_length(o.max_bytes);
    svr.set_read_timeout(30, 0);
    svr.set_write_timeout(30, 0);
    auto addr_of = [&](const httplib::Request &q) {
      if (o.trust_proxy && q.has_header("X-Forwarded-For")) {
        std::string f = q.get_header_value("X-Forwarded-For");
        // Each proxy appends the address it saw, so the last entry comes from the nearest proxy,
        // while earlier ones may be whatever the client sent. "a, b" gives "b".
        size_t c = f.rfind(',');
        std::string last = f.substr(c == std::string::npos ? 0 : c + 1);
        while (!last.empty() && last.front() == ' ') last.erase(0, 1);
        return clean_text(last, 64);
      }
      return q.remote_addr;
    };
    auto answer = [](httplib::Response &res, int status, const json &j) {
      res.status = status;
      res.set_content(j.dump() + "\n", "application/json");
    };
    // Gives the library's own errors a JSON body. An answer that a handler has already filled is
    // kept, except for a 413, whose text is replaced by the one naming the limit.
    svr.set_error_handler([&](const httplib::Request &, httplib::Response &res) {
      if (res.status == 413)
        answer(res, 413, {{"accepted", false}, {"error", "too large: at most " + std::to_string(o.max_bytes) + " bytes"}});
      else if (res.body.empty())
        answer(res, res.status, {{"error", "HTTP " + std::to_string(res.status)}});
    });
    svr.Post("/api/replays", [&](const httplib::Request &q, httplib::Response &res) {
      std::string addr = addr_of(q);
      // Taken before the claim and the body are looked at, so malformed and duplicate uploads use
      // up the allowance too.
      if (!lim.take(addr)) return answer(res, 429, {{"accepted", false}, {"error", "too many uploads from this address; try again later"}});
      new_replay n;
      if (q.has_param("claim")) {
        if (!parse_claim(q.get_param_value("claim"), n.claim)) return answer(res, 400, {{"accepted", false}, {"error", "malformed: claim is not a score"}});
        n.has_claim = true;
      }
      upload_info info;
      std::string why;
      // The start of why picks the status, "too large" giving 413 and the rest 400, so that
      // wording is part of the contract with upload_check.
      if (!upload_check(q.body, o.max_bytes, info, why))
        return answer(res, why.compare(0, 9, "too large") == 0 ? 413 : 400, {{"accepted", false}, {"error", why}});
      n.body = q.body;
      n.hash = info.hash;
      n.version = info.version;
      n.addr = addr;
      int64_t id = 0;
      bool dup = false;
      std::string e;
      if (!db->add(n, o.queue_max, id, dup, e))
        return answer(res, 503, {{"accepted", false}, {"error", e}});
      WAKE.notify_one();
      stored_replay s;
      // Read back from the store because a duplicate may have been decided long ago, and a worker
      // may already have taken a new one.
      std::string state = db->get(id, s, nullptr) ? s.state : "queued";
      // 202 says the replay is accepted but still to be verified; 200 says it was already there.
      answer(res, dup ? 200 : 202, {{"accepted", true}, {"id", id}, {"state", state}, {"duplicate", dup},
                                    {"status", "/api/replays/" + std::to_string(id) + "/status"}});
    });
    svr.Get(R"(/api/replays/(\d{1,18})/status)", [&](const httplib::Request &q, httplib::Response &res) {
      stored_replay s;
      // The route lets through at most 18 digits, which fit a 64-bit integer, so stoll cannot
      // overflow here.
      if (!db->get(std::stoll(q.matches[1]), s, nullptr)) return answer(res, 404, {{"error", "no such replay"}});
      json j = entry_json(s);
      int64_t rank, of;  // where it stands in its version's table (which shows the best 100)
      // rank and of have no value until place succeeds, so both are added only then; the reply
      // otherwise leaves them out.
      if (s.state == "verified" && db->place(s.id, rank, of)) j["rank"] = rank, j["of"] = of;
      answer(res, 200, j);
    });
    svr.Get(R"(/api/replays/(\d{1,18}))", [&](const httplib::Request &q, httplib::Response &res) {
      stored_replay s;
      std::string body;
      if (!db->get(std::stoll(q.matches[1]), s, &body)) return answer(res, 404, {{"error", "no such replay"}});
      res.set_header("Access-Control-Allow-Origin", "*");  // the game's page fetches it from wherever it is served
      res.set_header("Content-Disposition", "inline; filename=\"quintrel-" + std::to_string(s.id) + ".qrp\"");
      res.set_content(body, "text/plain; charset=us-ascii");
    });
    auto table_of = [&](const httplib::Request &q) {
      // Without a version parameter the newest version's table is shown; the name is returned too,
      // for the heading and the JSON.
      std::string v = q.has_param("version") ? q.get_param_value("version") : db->newest_version();
      return std::make_pair(v, db->table(v, 100));
    };
    svr.Get("/api/table", [&](const httplib::Request &q, httplib::Response &res) {
      auto t = table_of(q);
      json rows = json::array();
      int rank = 0;
      for (auto &s : t.second) {
        json j = entry_json(s);
        // The rank here is the position in the returned rows, so equal scores still get different
        // numbers.
        j["rank"] = ++rank;
        rows.push_back(j);
      }
      res.set_header("Access-Control-Allow-Origin", "*");
      answer(res, 200, {{"version", clean_text(t.first, 64)}, {"entries", rows}});
    });
    svr.Get("/api/stats", [&](const httplib::Request &, httplib::Response &res) {
      // Begun as an object so that an empty list of counts is sent as {} and not as null.
      json j = json::object();
      for (auto &c : db->counts()) j[c.first] = c.second;
      answer(res, 200, j);
    });
    svr.Get("/", [&](const httplib::Request &q, httplib::Response &res) {
      auto t = table_of(q);
      std::ostringstream h;
      h << "<!DOCTYPE html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>Quintrel'95 world high scores</title>\n"
        << "<style>body{font-family:sans-serif;margin:2em}table{border-collapse:collapse}td,th{padding:.2em .8em;text-align:right}"
        << "td.n{text-align:left;font-family:monospace}</style></head><body>\n"
        << "<h1>World high scores</h1>\n<p>" << html_escape(clean_text(t.first, 64))
        << ": every score here is the one the server saw when it played the game again.</p>\n"
        << "<table>\n<tr><th>#</th><th>name</th><th>score</th><th>level</th><th>shots</th><th>hits</th><th></th></tr>\n";
      int rank = 0;
      for (auto &s : t.second) {
        // With no public URL this is a path starting at /api. It is percent-encoded first, as a
        // query value, and then HTML-escaped, as part of an attribute.
        std::string url = o.public_url + "/api/replays/" + std::to_string(s.id);
        h << "<tr><td>" << ++rank << "</td><td class=\"n\">" << html_escape(clean_name(s.name)) << "</td><td>" << s.score
          << "</td><td>" << s.level << "</td><td>" << s.shots << "</td><td>" << s.hits << "</td><td><a href=\"../index.html?replay="
          << html_escape(url_encode(url)) << "\">watch</a></td></tr>\n";
      }
      // rank is still 0 when the loop saw no rows.
      if (!rank) h << "<tr><td colspan=\"7\">no verified scores yet</td></tr>\n";
      h << "</table>\n</body></html>\n";
      res.set_content(h.str(), "text/html; charset=utf-8");
    });

    int port = o.port;
    bool ok;
    if (port == 0) {
      // The return value is the port the system chose, and the line printed below is how a caller
      // learns it.
      port = svr.bind_to_any_port(o.host);
      ok = port > 0;
    } else {
      ok = svr.bind_to_port(o.host, port);
    }
    if (!ok) {
      fprintf(stderr, "quintrel-scores: cannot listen on %s:%d\n", o.host.c_str(), o.port);
      code = 4;
      STOP = true;
    } else {
      printf("listening on %s:%d\n", o.host.c_str(), port);
      // Output to a pipe or file is held in a buffer, so without the flush a parent waiting for
      // this first line would not see it.
      fflush(stdout);
      // A signal may have arrived during the setup; then serving is not begun.
      if (!STOP) svr.listen_after_bind();
    }
  } else {
    printf("verifying with %d workers\n", o.workers);
    fflush(stdout);
  }
  if (code) {
    // The signal is blocked in every thread, so it stays pending until sigwait takes it. Without
    // it the join below would wait for a signal from outside.
    kill(getpid(), SIGTERM);  // the stopper thread ends its wait
  }
  // With --no-http the main thread spends its whole run here, until a signal comes.
  stopper.join();
  STOP = true;
  WAKE.notify_all();
  // The threads must be joined before main returns: they use db, o and lease, and destroying a
  // joinable std::thread ends the program abnormally. This may last as long as the verifications
  // still running.
  for (auto &w : workers) w.join();
  requeuer.join();
  return code;
}
