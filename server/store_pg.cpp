// The PostgreSQL store (store.h), through libpqxx: the same table as SQLite's;
// jobs are claimed with FOR UPDATE SKIP LOCKED, so that worker processes on
// other machines share one queue and no job is handed out twice. Each
// thread that calls it (the HTTP threads, the workers) has a connection of
// its own, made when it first needs one and made again when it broke.
#include "server/store.h"

#ifndef QUIN_POSTGRES

// Keeps the replay queue in PostgreSQL when QUIN_POSTGRES is defined; without it, opening such a
// store just yields null and an error text. In the full build open() connects and creates the
// table, and each later call hands a lambda of SQL to run(), which wraps it in a transaction on
// the calling thread's connection. A row goes from queued to running in claim(), then to verified
// or rejected, or back to queued through release() or requeue(). The lambdas may run twice, so
// they set their results afresh on each pass.
std::unique_ptr<store> store_open_postgres(const std::string &uri, std::string &err) {
  err = "this quintrel-scores was built without PostgreSQL (libpqxx)";
  return nullptr;
}

#else

#include <ctime>
#include <optional>
#include <pqxx/pqxx>

namespace {

// IF NOT EXISTS lets each start run this again on a filled database. The UNIQUE hash is what add's
// ON CONFLICT relies on. replays_queue serves the search for the oldest queued id, and
// replays_table matches the filter and order of table(). The columns without NOT NULL stay NULL
// until there is something to put in them.
const char *SCHEMA =
    "CREATE TABLE IF NOT EXISTS replays ("
    " id BIGSERIAL PRIMARY KEY,"
    " hash TEXT NOT NULL UNIQUE,"
    " body BYTEA NOT NULL,"
    " size BIGINT NOT NULL,"
    " addr TEXT NOT NULL,"
    " submitted BIGINT NOT NULL,"
    " claim BIGINT,"
    " state TEXT NOT NULL DEFAULT 'queued',"
    " attempts INTEGER NOT NULL DEFAULT 0,"
    " worker TEXT,"
    " claimed_at BIGINT,"
    " version TEXT NOT NULL,"
    " score BIGINT, level BIGINT, shots BIGINT, hits BIGINT, ticks BIGINT,"
    " name TEXT,"
    " claim_matches INTEGER,"
    " reason TEXT,"
    " verified_at BIGINT);"
    "CREATE INDEX IF NOT EXISTS replays_queue ON replays(state, id);"
    "CREATE INDEX IF NOT EXISTS replays_table ON replays(version, state, score DESC, id);";

// The order matters: row() reads these 17 columns by position, 0 to 16, and get() appends body as
// number 17. A column added here shifts both.
const char *COLUMNS =
    "id, state, hash, size, submitted, claim, claim_matches, version, score, level, shots, hits, ticks, name, reason, "
    "verified_at, attempts";

// NULL becomes 0, so callers that must tell NULL from 0 test is_null() first.
int64_t i64(const pqxx::field &f) { return f.is_null() ? 0 : f.as<int64_t>(); }

// Expects the columns of COLUMNS in their order; extra columns after them are ignored.
stored_replay row(const pqxx::row &q) {
  stored_replay r;
  r.id = i64(q[0]);
  r.state = q[1].c_str();
  r.hash = q[2].c_str();
  r.size = i64(q[3]);
  r.submitted = i64(q[4]);
  r.has_claim = !q[5].is_null();
  r.claim = i64(q[5]);
  // NULL means no claim or no verified result yet, and is told as -1, since 0 means that the claim
  // did not match.
  r.claim_matches = q[6].is_null() ? -1 : int(i64(q[6]));
  r.version = q[7].c_str();
  r.score = i64(q[8]);
  r.level = i64(q[9]);
  r.shots = i64(q[10]);
  r.hits = i64(q[11]);
  // A tick count of 0 is a value of its own, so a missing one is -1 and not the 0 that i64 would
  // give.
  r.ticks = q[12].is_null() ? -1 : i64(q[12]);
  r.name = q[13].is_null() ? "" : q[13].c_str();
  r.reason = q[14].is_null() ? "" : q[14].c_str();
  r.verified = i64(q[15]);
  r.attempts = int(i64(q[16]));
  return r;
}

// Takes the length from the decoded field and not from a terminator, so a body with zero bytes
// comes back whole.
std::string bytes_of(const pqxx::field &f) {
  pqxx::binarystring b(f);
  return b.str();
}

// This thread's connection (one store a process).
thread_local std::unique_ptr<pqxx::connection> CONN;

class pg_store : public store {
  std::string uri;

  // Runs f in a transaction; a connection that broke is made again once.
  template <typename F> bool run(F f) {
    std::unique_ptr<pqxx::connection> &c = CONN;
    // Two passes at most: when the server dropped an idle connection the first pass finds out and
    // the second runs on a new one. So f must be fit to run twice, and whatever it sets or appends
    // to outside itself has to be reset at its start.
    for (int attempt = 0; attempt < 2; attempt++) {
      try {
        if (!c || !c->is_open()) c = std::make_unique<pqxx::connection>(uri);
        pqxx::work w(*c);
        // A plain return from f, even an early one, leads to the commit; only an exception
        // abandons the transaction, which w's destructor then rolls back.
        f(w);
        w.commit();
        return true;
      } catch (const pqxx::broken_connection &) {
        // This handler has to stand before the one for std::exception, which would catch a broken
        // connection too and end the call without a second try.
        c.reset();
      } catch (const std::exception &e) {
        fprintf(stderr, "quintrel-scores: database: %s\n", e.what());
        return false;
      }
    }
    return false;
  }

public:
  bool open(const std::string &u, std::string &err) {
    uri = u;
    try {
      // Only the opening thread gets its connection here; the others make theirs in run() from the
      // saved uri.
      CONN = std::make_unique<pqxx::connection>(uri);
      pqxx::work w(*CONN);
      // The lock belongs to the transaction, so the commit below frees it and a failure does as
      // well.
      w.exec("SELECT pg_advisory_xact_lock(7295031)");  // two servers starting at once make the table once
      w.exec(SCHEMA);
      w.commit();
    } catch (const std::exception &e) {
      err = std::string("cannot open the database: ") + e.what();
      return false;
    }
    return true;
  }

  bool add(const new_replay &r, int64_t maxqueued, int64_t &id, bool &dup, std::string &err) override {
    dup = false;
    bool full = false;
    bool ok = run([&](pqxx::work &w) {
      // Reset inside the lambda too, since a first pass that broke may have set them.
      full = false;
      dup = false;
      auto d = w.exec_params("SELECT id FROM replays WHERE hash = $1", r.hash);
      // Looked up before the queue is counted, so that sending a known replay again gives its id
      // even while the queue is full.
      if (!d.empty()) { id = d[0][0].as<int64_t>(); dup = true; return; }
      auto n = w.exec1("SELECT count(*) FROM replays WHERE state IN ('queued', 'running')");
      // Running jobs count as well: with maxqueued 100, 90 queued and 10 running already refuse
      // the next upload.
      if (n[0].as<int64_t>() >= maxqueued) { full = true; return; }
      pqxx::binarystring body(r.body.data(), r.body.size());
      // Two uploads of one file at once: the second finds the first's row.
      auto ins = w.exec_params(
          "INSERT INTO replays (hash, body, size, addr, submitted, claim, version) VALUES ($1, $2, $3, $4, $5, $6, $7) "
          "ON CONFLICT (hash) DO NOTHING RETURNING id",
          r.hash, body, int64_t(r.body.size()), r.addr, int64_t(time(nullptr)),
          r.has_claim ? std::optional<int64_t>(r.claim) : std::optional<int64_t>(), r.version);
      // With DO NOTHING a conflict returns no row, so an empty result means that another upload
      // won the race. The insert waited for that one to commit, so the next SELECT can see its
      // row.
      if (!ins.empty()) {
        id = ins[0][0].as<int64_t>();
      } else {
        id = w.exec_params1("SELECT id FROM replays WHERE hash = $1", r.hash)[0].as<int64_t>();
        dup = true;
      }
    });
    if (!ok) { err = "database error"; return false; }
    if (full) { err = "queue full"; return false; }
    return true;
  }

  bool claim(const std::string &worker, int64_t &id, std::string &body) override {
    bool got = false;
    run([&](pqxx::work &w) {
      // The inner SELECT locks one row and passes over rows that other claimers hold, so they need
      // not wait for each other. claimed_at is what requeue() later compares, and body comes back
      // in the same statement to save a second query.
      auto q = w.exec_params(
          "UPDATE replays SET state = 'running', attempts = attempts + 1, worker = $1, claimed_at = $2 WHERE id = "
          "(SELECT id FROM replays WHERE state = 'queued' ORDER BY id LIMIT 1 FOR UPDATE SKIP LOCKED) RETURNING id, body",
          worker, int64_t(time(nullptr)));
      got = !q.empty();
      if (got) {
        id = q[0][0].as<int64_t>();
        body = bytes_of(q[0][1]);
      }
    });
    return got;
  }

  // The state = 'running' condition drops a result for a job that has left that state meanwhile.
  // The claim is compared in SQL with the score just verified: a claim of 5000 against a score of
  // 4800 stores 0, an equal one 1, no claim NULL.
  void verified(int64_t id, const verify_result &r) override {
    run([&](pqxx::work &w) {
      w.exec_params(
          "UPDATE replays SET state = 'verified', score = $1, level = $2, shots = $3, hits = $4, ticks = $5, name = $6, "
          "claim_matches = CASE WHEN claim IS NULL THEN NULL WHEN claim = $1 THEN 1 ELSE 0 END, reason = NULL, "
          "verified_at = $7 WHERE id = $8 AND state = 'running'",
          r.score, r.level, r.shots, r.hits, r.ticks >= 0 ? std::optional<int64_t>(r.ticks) : std::optional<int64_t>(),
          r.name, int64_t(time(nullptr)), id);
    });
  }

  void rejected(int64_t id, const std::string &reason) override {
    run([&](pqxx::work &w) {
      w.exec_params("UPDATE replays SET state = 'rejected', reason = $1, verified_at = $2 WHERE id = $3 AND state = 'running'",
                    reason, int64_t(time(nullptr)), id);
    });
  }

  // attempts keeps its count, so a released job still shows how often it was claimed.
  void release(int64_t id) override {
    run([&](pqxx::work &w) { w.exec_params("UPDATE replays SET state = 'queued', worker = NULL WHERE id = $1 AND state = 'running'", id); });
  }

  // The comparison is strict: with before = 1000 a job claimed at 999 goes back and one claimed at
  // 1000 stays.
  int64_t requeue(int64_t before) override {
    int64_t n = 0;
    run([&](pqxx::work &w) {
      n = w.exec_params("UPDATE replays SET state = 'queued', worker = NULL WHERE state = 'running' AND claimed_at < $1", before)
              .affected_rows();
    });
    return n;
  }

  bool get(int64_t id, stored_replay &out, std::string *body) override {
    bool found = false;
    run([&](pqxx::work &w) {
      auto q = w.exec_params(std::string("SELECT ") + COLUMNS + ", body FROM replays WHERE id = $1", id);
      found = !q.empty();
      if (found) {
        out = row(q[0]);
        // 17 is body, right after the columns of COLUMNS; a null body pointer skips the decoding.
        if (body) *body = bytes_of(q[0][17]);
      }
    });
    return found;
  }

  std::vector<stored_replay> table(const std::string &version, int limit) override {
    std::vector<stored_replay> v;
    run([&](pqxx::work &w) {
      v.clear();
      auto q = w.exec_params(std::string("SELECT ") + COLUMNS +
                                 " FROM replays WHERE version = $1 AND state = 'verified' ORDER BY score DESC, id LIMIT $2",
                             version, limit);
      for (const auto &r : q) v.push_back(row(r));
    });
    return v;
  }

  bool place(int64_t id, int64_t &rank, int64_t &of) override {
    bool found = false;
    run([&](pqxx::work &w) {
      // The rank is one more than the number of verified rows ahead. With scores 900 (id 4), 900
      // (id 7) and 700 (id 9), id 7 has only id 4 ahead and gets rank 2 of 3. An unverified or
      // unknown id gives no row, and rank and of stay untouched.
      auto q = w.exec_params("SELECT (SELECT count(*) FROM replays b WHERE b.version = a.version AND b.state = 'verified'"
        " AND (b.score > a.score OR (b.score = a.score AND b.id < a.id))) + 1,"
        " (SELECT count(*) FROM replays c WHERE c.version = a.version AND c.state = 'verified')"
        " FROM replays a WHERE a.id = $1 AND a.state = 'verified'", id);
      found = !q.empty();
      if (found) rank = q[0][0].as<int64_t>(), of = q[0][1].as<int64_t>();
    });
    return found;
  }

  std::string newest_version() override {
    std::string v;
    run([&](pqxx::work &w) {
      // verified_at has whole seconds, so the higher id decides between two replays verified in
      // the same second.
      auto q = w.exec("SELECT version FROM replays WHERE state = 'verified' ORDER BY verified_at DESC, id DESC LIMIT 1");
      if (!q.empty()) v = q[0][0].c_str();
    });
    return v;
  }

  // A state that no row is in does not appear at all, rather than with a 0.
  std::vector<std::pair<std::string, int64_t>> counts() override {
    std::vector<std::pair<std::string, int64_t>> v;
    run([&](pqxx::work &w) {
      v.clear();
      for (const auto &r : w.exec("SELECT state, count(*) FROM replays GROUP BY state ORDER BY state"))
        v.emplace_back(r[0].c_str(), r[1].as<int64_t>());
    });
    return v;
  }
};

}  // namespace

std::unique_ptr<store> store_open_postgres(const std::string &uri, std::string &err) {
  auto s = std::make_unique<pg_store>();
  if (!s->open(uri, err)) return nullptr;
  return s;
}

#endif
