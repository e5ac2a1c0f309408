// The score server's storage: replays and their verification jobs are one
// table, so that a job is a row and nothing about it lives only in memory.
// Two kinds: SQLite (one file, WAL; the default) and PostgreSQL (--db
// postgresql://...). Every call is a transaction of its own; an accepted
// upload is answered only after its row is committed.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "server/upload.h"

struct stored_replay {
  int64_t id = 0;
  std::string state;     // queued, running, verified, rejected
  std::string hash;
  int64_t size = 0;
  int64_t submitted = 0;  // unix seconds
  bool has_claim = false;
  int64_t claim = 0;
  int claim_matches = -1;  // -1 no claim or not verified yet, else 0 or 1
  std::string version;     // the header's, which the verifier checked
  int64_t score = 0, level = 0, shots = 0, hits = 0, ticks = -1;
  std::string name;
  std::string reason;      // why it was rejected
  int64_t verified = 0;    // unix seconds
  int attempts = 0;
};

struct new_replay {
  std::string body, hash, version, addr;
  bool has_claim = false;
  int64_t claim = 0;
};

class store {
public:
  virtual ~store() = default;
  // Adds a replay as a queued job. Its id; dup set when the same bytes were
  // already there (then id is theirs and nothing is added). False with err
  // when the queue already holds maxqueued jobs (err "queue full") or on a
  // database error.
  virtual bool add(const new_replay &r, int64_t maxqueued, int64_t &id, bool &dup, std::string &err) = 0;
  // Claims the oldest queued job for worker (state running, attempts + 1):
  // false when there is none. Two processes claiming at once never get one job.
  virtual bool claim(const std::string &worker, int64_t &id, std::string &body) = 0;
  // The verifier's result for a claimed job.
  virtual void verified(int64_t id, const verify_result &r) = 0;
  virtual void rejected(int64_t id, const std::string &reason) = 0;
  // A claimed job back to the queue (the server could not run the verifier).
  virtual void release(int64_t id) = 0;
  // Jobs left running by a worker that is gone go back to the queue: every
  // running job claimed before `before` (unix seconds). How many.
  virtual int64_t requeue(int64_t before) = 0;
  virtual bool get(int64_t id, stored_replay &out, std::string *body) = 0;
  // The best verified replays of a version, highest score first (older first
  // among equal scores), at most limit.
  virtual std::vector<stored_replay> table(const std::string &version, int limit) = 0;
  // Where a verified replay stands in its version's table: rank (1 the
  // best; among equal scores the older first, as table orders them) of how
  // many are verified. False when it is not verified (or on a database error).
  virtual bool place(int64_t id, int64_t &rank, int64_t &of) = 0;
  // The version of the replay verified last ("" when none is).
  virtual std::string newest_version() = 0;
  // Counts of rows by state, for /api/stats.
  virtual std::vector<std::pair<std::string, int64_t>> counts() = 0;
};

// Opens (and creates) the store that db names: a postgresql:// or postgres://
// URI, else a SQLite file's path. Null with err when it cannot.
std::unique_ptr<store> store_open(const std::string &db, std::string &err);
std::unique_ptr<store> store_open_sqlite(const std::string &path, std::string &err);
std::unique_ptr<store> store_open_postgres(const std::string &uri, std::string &err);
