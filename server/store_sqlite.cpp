// The SQLite store (store.h): one file in WAL mode with synchronous=FULL, so
// that a row committed is a row kept whatever moment the process is killed.
// Each thread that calls it (the HTTP threads, the workers) has a
// connection of its own: readers never wait for a writer (WAL), writers take
// turns at the file's lock (BEGIN IMMEDIATE, busy_timeout).
#include <sqlite3.h>

#include <ctime>
#include <cstdio>

#include "server/store.h"

namespace {

// Keeps the replay queue in a single SQLite file. open() sets the file to WAL and creates the
// table; after that each call fetches the calling thread's connection through conn(), prepares its
// SQL in a stmt and steps it. add() and claim() take the write lock explicitly because they join
// several steps or hand out a job, while the other calls are single statements that SQLite commits
// by itself. A job's state column carries it from queued to running and on to verified or
// rejected, and updates that end a job apply only while it is running.
const char *SCHEMA =
    "CREATE TABLE IF NOT EXISTS replays ("
    " id INTEGER PRIMARY KEY AUTOINCREMENT,"
    " hash TEXT NOT NULL UNIQUE,"
    " body BLOB NOT NULL,"
    " size INTEGER NOT NULL,"
    " addr TEXT NOT NULL,"
    " submitted INTEGER NOT NULL,"
    " claim INTEGER,"
    " state TEXT NOT NULL DEFAULT 'queued',"
    " attempts INTEGER NOT NULL DEFAULT 0,"
    " worker TEXT,"
    " claimed_at INTEGER,"
    " version TEXT NOT NULL,"
    " score INTEGER, level INTEGER, shots INTEGER, hits INTEGER, ticks INTEGER,"
    " name TEXT,"
    " claim_matches INTEGER,"
    " reason TEXT,"
    " verified_at INTEGER);"
    "CREATE INDEX IF NOT EXISTS replays_queue ON replays(state, id);"
    "CREATE INDEX IF NOT EXISTS replays_table ON replays(version, state, score DESC, id);";

// Owns one prepared statement and finalizes it at the end of its scope, so the scope decides when
// its hold on the database ends. Parameters count from 1, columns from 0. bind, blob and null
// return the statement itself so that calls can be chained.
struct stmt {
  sqlite3_stmt *s = nullptr;
  // A failed prepare leaves s null; step() then reports SQLITE_ERROR, so callers meet it as a
  // failed step.
  stmt(sqlite3 *db, const char *sql) { sqlite3_prepare_v2(db, sql, -1, &s, nullptr); }
  ~stmt() { sqlite3_finalize(s); }
  stmt &bind(int i, int64_t v) { sqlite3_bind_int64(s, i, v); return *this; }
  // SQLITE_TRANSIENT makes SQLite copy the bytes, so v may be gone before step() runs.
  stmt &bind(int i, const std::string &v) { sqlite3_bind_text(s, i, v.data(), int(v.size()), SQLITE_TRANSIENT); return *this; }
  stmt &blob(int i, const std::string &v) { sqlite3_bind_blob(s, i, v.data(), int(v.size()), SQLITE_TRANSIENT); return *this; }
  stmt &null(int i) { sqlite3_bind_null(s, i); return *this; }
  int step() { return s ? sqlite3_step(s) : SQLITE_ERROR; }
  int64_t i64(int c) { return sqlite3_column_int64(s, c); }
  bool isnull(int c) { return sqlite3_column_type(s, c) == SQLITE_NULL; }
  // Read as a blob with its length, so zero bytes inside survive and the same method serves both
  // text columns and body. NULL and the empty value both give an empty string. The pointer is
  // fetched before the length, the order SQLite asks for.
  std::string text(int c) {
    const void *p = sqlite3_column_blob(s, c);
    return p ? std::string(static_cast<const char *>(p), size_t(sqlite3_column_bytes(s, c))) : std::string();
  }
};

// row() reads these by position, 0 to 16, and get() adds body as 17, so any change here has to be
// carried into both.
const char *COLUMNS =
    "id, state, hash, size, submitted, claim, claim_matches, version, score, level, shots, hits, ticks, name, reason, "
    "verified_at, attempts";

// q must stand on a row, which means that its last step() returned SQLITE_ROW.
stored_replay row(stmt &q) {
  stored_replay r;
  r.id = q.i64(0);
  r.state = q.text(1);
  r.hash = q.text(2);
  r.size = q.i64(3);
  r.submitted = q.i64(4);
  r.has_claim = !q.isnull(5);
  r.claim = q.i64(5);
  // SQLite reads NULL as the integer 0, which here would say that the claim did not match; hence
  // the test for NULL first.
  r.claim_matches = q.isnull(6) ? -1 : int(q.i64(6));
  r.version = q.text(7);
  r.score = q.i64(8);
  r.level = q.i64(9);
  r.shots = q.i64(10);
  r.hits = q.i64(11);
  // The same for ticks: 0 is a real count, -1 says that none was stored.
  r.ticks = q.isnull(12) ? -1 : q.i64(12);
  r.name = q.text(13);
  r.reason = q.text(14);
  r.verified = q.i64(15);
  r.attempts = int(q.i64(16));
  return r;
}

// This thread's connection (one store a process).
struct connection {
  sqlite3 *db = nullptr;
  // Runs when the thread ends; closing a null handle does nothing, so a thread whose connect
  // failed needs no special case.
  ~connection() { sqlite3_close(db); }
};
thread_local connection CONN;

bool connect(const std::string &path, std::string &err) {
  // A reference, so that opening and the resets to null below act on the thread's own slot.
  sqlite3 *&db = CONN.db;
  // path plays no part once the thread is connected, which holds only as long as the process has
  // one store.
  if (db) return true;
  // NOMUTEX drops SQLite's own locking of the connection, which is possible because no other
  // thread uses this one.
  if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
    // A failed open usually still gives a handle, which holds the message and has to be closed.
    // The text is copied into err before the close frees it.
    err = "cannot open " + path + ": " + (db ? sqlite3_errmsg(db) : "out of memory");
    sqlite3_close(db);
    db = nullptr;
    return false;
  }
  // In milliseconds: a statement that finds the file locked retries for up to 60 seconds before it
  // fails with SQLITE_BUSY.
  sqlite3_busy_timeout(db, 60000);
  // This setting belongs to the connection and not to the file, so it is made for each thread. WAL
  // mode is stored in the file, so setting it once in open() is enough.
  if (sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr) != SQLITE_OK) {
    err = "cannot set up " + path + ": " + sqlite3_errmsg(db);
    sqlite3_close(db);
    db = nullptr;
    return false;
  }
  return true;
}

class sqlite_store : public store {
  std::string path;

  // This thread's connection, made when it first needs one (a failure is
  // said once and the call fails as a database error would).
  sqlite3 *conn() {
    std::string err;
    if (!connect(path, err)) fprintf(stderr, "quintrel-scores: %s\n", err.c_str());
    return CONN.db;
  }
  // Uses the thread's connection as it is, so conn() or connect() must have succeeded on this
  // thread first.
  bool exec(const char *sql) { return sqlite3_exec(CONN.db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

public:
  bool open(const std::string &p, std::string &err) {
    path = p;
    if (!connect(path, err)) return false;
    if (!exec("PRAGMA journal_mode=WAL") || !exec(SCHEMA)) {
      err = "cannot set up " + path + ": " + sqlite3_errmsg(CONN.db);
      return false;
    }
    return true;
  }

  bool add(const new_replay &r, int64_t maxqueued, int64_t &id, bool &dup, std::string &err) override {
    sqlite3 *db = conn();
    if (!db) { err = "database: cannot connect"; return false; }
    dup = false;
    // Takes the write lock before the first read. With a plain BEGIN two uploads could both find
    // the hash missing and the queue one short of full, and act on the same count.
    if (!exec("BEGIN IMMEDIATE")) { err = std::string("database: ") + sqlite3_errmsg(db); return false; }
    {
      // The inner block finalizes this lookup before the transaction goes on. A known hash skips
      // the limit below, so a repeated upload gets its id even from a full queue.
      stmt q(db, "SELECT id FROM replays WHERE hash = ?");
      q.bind(1, r.hash);
      if (q.step() == SQLITE_ROW) {
        id = q.i64(0);
        dup = true;
      }
    }
    if (!dup) {
      stmt n(db, "SELECT count(*) FROM replays WHERE state IN ('queued', 'running')");
      n.step();
      // Queued and running jobs count together, and reaching maxqueued is already full: at a limit
      // of 50 the 51st job is refused.
      if (n.i64(0) >= maxqueued) {
        exec("ROLLBACK");
        err = "queue full";
        return false;
      }
      stmt ins(db, "INSERT INTO replays (hash, body, size, addr, submitted, claim, version) VALUES (?, ?, ?, ?, ?, ?, ?)");
      ins.bind(1, r.hash).blob(2, r.body).bind(3, int64_t(r.body.size())).bind(4, r.addr).bind(5, int64_t(time(nullptr)));
      if (r.has_claim) ins.bind(6, r.claim); else ins.null(6);
      ins.bind(7, r.version);
      if (ins.step() != SQLITE_DONE) {
        // The message is taken before ROLLBACK, which would replace the connection's last error.
        err = std::string("database: ") + sqlite3_errmsg(db);
        exec("ROLLBACK");
        return false;
      }
      // id is the table's INTEGER PRIMARY KEY and so the rowid. The value is kept per connection,
      // so inserts by other threads cannot change it.
      id = sqlite3_last_insert_rowid(db);
    }
    // Also reached for a duplicate, where nothing was written but the transaction must still end,
    // or the thread's next BEGIN would fail.
    if (!exec("COMMIT")) { err = std::string("database: ") + sqlite3_errmsg(db); exec("ROLLBACK"); return false; }
    return true;
  }

  bool claim(const std::string &worker, int64_t &id, std::string &body) override {
    sqlite3 *db = conn();
    if (!db) return {};
    if (!exec("BEGIN IMMEDIATE")) return false;
    // The lowest queued id is picked and marked in one statement under the write lock, so a second
    // claimer has to wait and then finds the row running. RETURNING hands over the body without
    // another query.
    stmt q(db, "UPDATE replays SET state = 'running', attempts = attempts + 1, worker = ?, claimed_at = ? "
               "WHERE id = (SELECT id FROM replays WHERE state = 'queued' ORDER BY id LIMIT 1) RETURNING id, body");
    q.bind(1, worker).bind(2, int64_t(time(nullptr)));
    bool got = q.step() == SQLITE_ROW;
    if (got) {
      id = q.i64(0);
      body = q.text(1);
      q.step();
    }
    // The UPDATE has to be finished before COMMIT, which SQLite refuses while a writing statement
    // is still in progress. The columns were copied out above, as the reset invalidates them.
    sqlite3_reset(q.s);
    // Without a commit the row stays queued, so the caller must not be told that it has the job.
    if (!exec("COMMIT")) { exec("ROLLBACK"); return false; }
    return got;
  }

  void verified(int64_t id, const verify_result &r) override {
    sqlite3 *db = conn();
    if (!db) return;
    // Takes effect only on a running job, so a result that comes after the job was put back in the
    // queue is dropped. The score is bound twice, as parameter 1 to be stored and as 7 to be
    // compared with the claim.
    stmt q(db, "UPDATE replays SET state = 'verified', score = ?, level = ?, shots = ?, hits = ?, ticks = ?, name = ?, "
               "claim_matches = CASE WHEN claim IS NULL THEN NULL WHEN claim = ? THEN 1 ELSE 0 END, reason = NULL, "
               "verified_at = ? WHERE id = ? AND state = 'running'");
    q.bind(1, r.score).bind(2, r.level).bind(3, r.shots).bind(4, r.hits);
    // A negative count means that the verifier gave none; it is stored as NULL, which row() turns
    // back into -1.
    if (r.ticks >= 0) q.bind(5, r.ticks); else q.null(5);
    q.bind(6, r.name).bind(7, r.score).bind(8, int64_t(time(nullptr))).bind(9, id);
    q.step();
  }

  void rejected(int64_t id, const std::string &reason) override {
    sqlite3 *db = conn();
    if (!db) return;
    stmt q(db, "UPDATE replays SET state = 'rejected', reason = ?, verified_at = ? WHERE id = ? AND state = 'running'");
    q.bind(1, reason).bind(2, int64_t(time(nullptr))).bind(3, id);
    q.step();
  }

  void release(int64_t id) override {
    sqlite3 *db = conn();
    if (!db) return;
    // Only the state and the worker are undone: attempts keeps the try, and claimed_at is
    // overwritten by the next claim.
    stmt q(db, "UPDATE replays SET state = 'queued', worker = NULL WHERE id = ? AND state = 'running'");
    q.bind(1, id);
    q.step();
  }

  int64_t requeue(int64_t before) override {
    sqlite3 *db = conn();
    if (!db) return {};
    // Strictly earlier than before, so a job claimed in that very second is left running.
    stmt q(db, "UPDATE replays SET state = 'queued', worker = NULL WHERE state = 'running' AND claimed_at < ?");
    q.bind(1, before);
    q.step();
    return sqlite3_changes(db);
  }

  bool get(int64_t id, stored_replay &out, std::string *body) override {
    sqlite3 *db = conn();
    if (!db) return {};
    std::string sql = std::string("SELECT ") + COLUMNS + ", body FROM replays WHERE id = ?";
    stmt q(db, sql.c_str());
    q.bind(1, id);
    // On a miss out and body are left as the caller had them.
    if (q.step() != SQLITE_ROW) return false;
    out = row(q);
    if (body) *body = q.text(17);
    return true;
  }

  std::vector<stored_replay> table(const std::string &version, int limit) override {
    sqlite3 *db = conn();
    if (!db) return {};
    std::string sql = std::string("SELECT ") + COLUMNS +
                      " FROM replays WHERE version = ? AND state = 'verified' ORDER BY score DESC, id LIMIT ?";
    stmt q(db, sql.c_str());
    q.bind(1, version).bind(2, int64_t(limit));
    std::vector<stored_replay> v;
    while (q.step() == SQLITE_ROW) v.push_back(row(q));
    return v;
  }

  bool place(int64_t id, int64_t &rank, int64_t &of) override {
    sqlite3 *db = conn();
    if (!db) return false;
    // Counts the verified rows of the same version that table() would list earlier, plus one. A
    // replay with 700 points behind two with 900 is 3rd; of two equal scores the lower id stands
    // ahead.
    stmt q(db, "SELECT (SELECT count(*) FROM replays b WHERE b.version = a.version AND b.state = 'verified'"
        " AND (b.score > a.score OR (b.score = a.score AND b.id < a.id))) + 1,"
        " (SELECT count(*) FROM replays c WHERE c.version = a.version AND c.state = 'verified')"
        " FROM replays a WHERE a.id = ? AND a.state = 'verified'");
    q.bind(1, id);
    if (q.step() != SQLITE_ROW) return false;
    rank = q.i64(0), of = q.i64(1);
    return true;
  }

  std::string newest_version() override {
    sqlite3 *db = conn();
    if (!db) return {};
    // Replays verified within one second share verified_at, so the id settles which is the last.
    stmt q(db, "SELECT version FROM replays WHERE state = 'verified' ORDER BY verified_at DESC, id DESC LIMIT 1");
    return q.step() == SQLITE_ROW ? q.text(0) : std::string();
  }

  std::vector<std::pair<std::string, int64_t>> counts() override {
    sqlite3 *db = conn();
    if (!db) return {};
    stmt q(db, "SELECT state, count(*) FROM replays GROUP BY state ORDER BY state");
    std::vector<std::pair<std::string, int64_t>> v;
    while (q.step() == SQLITE_ROW) v.emplace_back(q.text(0), q.i64(1));
    return v;
  }
};

}  // namespace

std::unique_ptr<store> store_open_sqlite(const std::string &path, std::string &err) {
  auto s = std::make_unique<sqlite_store>();
  if (!s->open(path, err)) return nullptr;
  return s;
}

std::unique_ptr<store> store_open(const std::string &db, std::string &err) {
  // 13 and 11 are the lengths of the two prefixes. The match is exact in case, and anything else,
  // a misspelt scheme included, is taken as a file path.
  if (db.compare(0, 13, "postgresql://") == 0 || db.compare(0, 11, "postgres://") == 0) return store_open_postgres(db, err);
  return store_open_sqlite(db, err);
}
