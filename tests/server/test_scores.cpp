// quintrel-scores as a process: started on a free loopback port with a fresh
// database (a SQLite file, or a database of a scratch PostgreSQL cluster),
// fed replays over HTTP and read back through its table. The verifier is
// tests/server/fakeverifier where a test needs exact control, and the game
// itself end to end.
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <thread>

using json = nlohmann::json;

namespace {

std::string slurp(const std::string &p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

void spit(const std::string &p, const std::string &s) {
  std::ofstream f(p, std::ios::binary);
  f << s;
}

std::string scratch(const std::string &tag) {
  const char *t = getenv("TMPDIR");
  std::string tmpl = std::string(t && *t ? t : "/tmp") + "/quinscores-" + tag + "-XXXXXX";
  std::vector<char> v(tmpl.begin(), tmpl.end());
  v.push_back('\0');
  if (!mkdtemp(v.data())) return "";
  chmod(v.data(), 0777);  // the PostgreSQL cluster's user writes here too
  return v.data();
}

int freeport() {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(s, reinterpret_cast<sockaddr *>(&a), sizeof a);
  socklen_t n = sizeof a;
  getsockname(s, reinterpret_cast<sockaddr *>(&a), &n);
  close(s);
  return ntohs(a.sin_port);
}

// Runs argv, waits; its exit code (-1 when it did not exit), output in out.
int run(const std::vector<std::string> &argv, std::string *out = nullptr) {
  std::string tmp = scratch("run");
  std::string o = tmp + "/out.txt";
  pid_t p = fork();
  if (p == 0) {
    FILE *f = freopen(o.c_str(), "w", stdout);
    dup2(fileno(f), 2);
    std::vector<char *> a;
    for (auto &s : argv) a.push_back(const_cast<char *>(s.c_str()));
    a.push_back(nullptr);
    execvp(a[0], a.data());
    _exit(127);
  }
  int st = 0;
  waitpid(p, &st, 0);
  if (out) *out = slurp(o);
  unlink(o.c_str());
  rmdir(tmp.c_str());
  return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

// A scratch PostgreSQL cluster for the whole run, owned by an unprivileged
// user (the server refuses to run as root), listening only on a unix socket
// in its directory. Each test makes a database of its own in it.
struct pgcluster {
  std::string bin, dir, why;
  int port = 0;
  bool up = false;
  int dbs = 0;

  bool start() {
    for (const char *v : {"/usr/lib/postgresql/15/bin", "/usr/lib/postgresql/16/bin", "/usr/lib/postgresql/17/bin"})
      if (access((std::string(v) + "/initdb").c_str(), X_OK) == 0) bin = v;
    if (bin.empty()) { why = "PostgreSQL is not installed (no initdb): the PostgreSQL cases are skipped"; return false; }
    dir = scratch("pg");
    port = freeport();  // (it names the socket in dir: no TCP, so no clash with another cluster)
    std::vector<std::string> as = {"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"};
    if (geteuid() != 0) as.clear();
    auto cmd = [&](std::vector<std::string> v) {
      std::vector<std::string> all = as;
      all.insert(all.end(), v.begin(), v.end());
      return all;
    };
    std::string out;
    if (run(cmd({bin + "/initdb", "-D", dir + "/data", "-A", "trust", "-U", "postgres", "--no-sync"}), &out) != 0) {
      why = "initdb failed: " + out;
      return false;
    }
    if (run(cmd({bin + "/pg_ctl", "-D", dir + "/data", "-l", dir + "/log", "-w", "-t", "120", "-o",
                 "-p " + std::to_string(port) + " -k " + dir + " -c listen_addresses= -c fsync=off -c max_connections=200",
                 "start"}), &out) != 0) {
      why = "pg_ctl start failed: " + out + slurp(dir + "/log");
      return false;
    }
    up = true;
    return true;
  }
  void stop() {
    if (!up) return;
    std::vector<std::string> v = {"setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups", bin + "/pg_ctl",
                                  "-D", dir + "/data", "-m", "immediate", "-w", "stop"};
    if (geteuid() != 0) v.erase(v.begin(), v.begin() + 4);
    run(v);
    up = false;
  }
  // A fresh database; its URI.
  std::string newdb(std::string &err) {
    std::string name = "t" + std::to_string(getpid()) + "_" + std::to_string(++dbs);
    std::string out;
    if (run({bin + "/createdb", "-h", dir, "-p", std::to_string(port), "-U", "postgres", name}, &out) != 0) {
      err = out;
      return "";
    }
    return "postgresql://postgres@/" + name + "?host=" + dir + "&port=" + std::to_string(port);
  }
};

pgcluster *PG = nullptr;
int STARTS = 0;

class pgenv : public ::testing::Environment {
public:
  void SetUp() override {}
  void TearDown() override {
    if (!PG) return;
    PG->stop();
    if (!::testing::UnitTest::GetInstance()->Failed() && !PG->dir.empty()) run({"rm", "-rf", PG->dir});
  }
};
::testing::Environment *const PGENV = ::testing::AddGlobalTestEnvironment(new pgenv);

// One server process.
struct server {
  pid_t pid = -1;
  int port = 0;
  std::string dir, log;

  bool start(const std::string &d, const std::vector<std::string> &args, const std::vector<std::string> &env = {}) {
    dir = d;
    log = dir + "/server-" + std::to_string(++STARTS) + ".txt";
    pid = fork();
    if (pid == 0) {
      setpgid(0, 0);
      FILE *f = freopen(log.c_str(), "w", stdout);
      dup2(fileno(f), 2);
      for (auto &e : env) putenv(const_cast<char *>(e.c_str()));
      // port 0: the system picks a free one, and the server names it
      std::vector<std::string> all = {QUIN_SCORES_BIN, "--listen", "127.0.0.1:0", "--scratch", dir};
      all.insert(all.end(), args.begin(), args.end());
      std::vector<char *> a;
      for (auto &s : all) a.push_back(const_cast<char *>(s.c_str()));
      a.push_back(nullptr);
      execv(a[0], a.data());
      _exit(127);
    }
    // It says where it listens (a generous hang guard, never a timing claim).
    for (int i = 0; i < 6000; i++) {
      std::string l = slurp(log);
      size_t p = l.find("listening on 127.0.0.1:");
      if (p != std::string::npos && l.find('\n', p) != std::string::npos) {
        port = std::stoi(l.substr(p + 23));
        return true;
      }
      int st;
      if (waitpid(pid, &st, WNOHANG) == pid) { pid = -1; return false; }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
  int stop(int sig = SIGTERM) {
    if (pid < 0) return -1;
    kill(pid, sig);
    int st = 0;
    waitpid(pid, &st, 0);
    pid = -1;
    return WIFEXITED(st) ? WEXITSTATUS(st) : -WTERMSIG(st);
  }
  ~server() { stop(SIGKILL); }
  httplib::Client client() const {
    httplib::Client c("127.0.0.1", port);
    c.set_read_timeout(120, 0);
    c.set_write_timeout(120, 0);
    c.set_connection_timeout(30, 0);
    return c;
  }
};

// A replay as the fake verifier reads it: a real header, its "# fake" lines, events.
std::string fakereplay(const std::vector<std::string> &fake, const std::string &tag = "") {
  std::string s = "# a recorded session\n# replay version=quintrel 1.0.0\n# replay data=0123456789abcdef\n# replay seed=7\n";
  // (the "# fake" lines are comments, which the server does not count as the
  // game: a variable line makes each set of them another game)
  std::string all;
  for (auto &f : fake) s += "# fake " + f + "\n", all += f + ";";
  if (!all.empty()) s += "# replay env=FAKE=" + all + "\n";
  if (!tag.empty()) s += "# replay env=TAG=" + tag + "\n";  // another game to the server
  return s + "150 key space\n# replay end=900\n# replay exit=0\n";
}

struct answer {
  int status = 0;
  json j;
};

answer post(const server &s, const std::string &body, const std::string &query = "") {
  auto c = s.client();
  auto r = c.Post(("/api/replays" + query).c_str(), body, "text/plain");
  answer a;
  if (!r) return a;
  a.status = r->status;
  a.j = json::parse(r->body, nullptr, false);
  return a;
}

json getjson(const server &s, const std::string &path) {
  auto c = s.client();
  auto r = c.Get(path.c_str());
  if (!r || r->status != 200) return json();
  return json::parse(r->body, nullptr, false);
}

// Waits for a replay to leave the queue (a generous hang guard); its status.
json settled(const server &s, int64_t id) {
  json j;
  for (int i = 0; i < 30000; i++) {
    j = getjson(s, "/api/replays/" + std::to_string(id) + "/status");
    if (j.is_object() && (j["state"] == "verified" || j["state"] == "rejected")) return j;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return j;
}

class ScoresServer : public ::testing::TestWithParam<std::string> {
protected:
  std::string dir, db;

  void SetUp() override {
    dir = scratch("srv");
    ASSERT_FALSE(dir.empty());
    if (GetParam() == "sqlite") {
      db = dir + "/scores.db";
    } else {
      if (!PG) {
        PG = new pgcluster;
        PG->start();
      }
      if (!PG->up) GTEST_SKIP() << PG->why;
      std::string err;
      db = PG->newdb(err);
      ASSERT_FALSE(db.empty()) << err;
    }
  }
  void TearDown() override {
    if (!dir.empty() && !HasFailure()) run({"rm", "-rf", dir});
  }
  std::vector<std::string> fake(std::vector<std::string> more = {}) {
    std::vector<std::string> a = {"--db", db, "--verifier", QUIN_FAKE_VERIFIER};
    a.insert(a.end(), more.begin(), more.end());
    return a;
  }
};

TEST_P(ScoresServer, AcceptedVerifiedAndRankedWithTheServersScore) {
  server s;
  ASSERT_TRUE(s.start(dir, fake({"--workers", "2"}))) << slurp(s.log);
  // the claim matches; the name is cut to ten characters
  answer a = post(s, fakereplay({"result=score=1234 level=3 shots=50 hits=20 name=ABCDEFGHIJKLMN"}), "?claim=1234");
  ASSERT_EQ(a.status, 202) << a.j.dump();
  EXPECT_EQ(a.j["accepted"], true);
  // where it stands as the answer is made: a worker woken by the upload may
  // have claimed it already, or even finished it
  std::string state = a.j.value("state", "");
  EXPECT_TRUE(state == "queued" || state == "running" || state == "verified") << a.j.dump();
  EXPECT_EQ(a.j["duplicate"], false);
  json st = settled(s, a.j["id"]);
  ASSERT_EQ(st["state"], "verified") << st.dump();
  EXPECT_EQ(st["claim_matches"], true);
  EXPECT_EQ(st["ticks"], 900);
  json t = getjson(s, "/api/table?version=quintrel%201.0.0");
  ASSERT_EQ(t["entries"].size(), 1u) << t.dump();
  json e = t["entries"][0];
  EXPECT_EQ(e["score"], 1234);
  EXPECT_EQ(e["level"], 3);
  EXPECT_EQ(e["shots"], 50);
  EXPECT_EQ(e["hits"], 20);
  EXPECT_EQ(e["name"], "ABCDEFGHIJ");
  EXPECT_EQ(e["rank"], 1);
  // the file comes back as it was sent
  auto c = s.client();
  auto f = c.Get(("/api/replays/" + std::to_string(int64_t(a.j["id"]))).c_str());
  ASSERT_TRUE(f);
  EXPECT_EQ(f->body, fakereplay({"result=score=1234 level=3 shots=50 hits=20 name=ABCDEFGHIJKLMN"}));
  // another version's table is another table
  EXPECT_EQ(getjson(s, "/api/table?version=quintrel%200.9")["entries"].size(), 0u);
  EXPECT_EQ(s.stop(), 0);
}

TEST_P(ScoresServer, TheTableIsOrderedByTheVerifiersScoresNotTheClaims) {
  server s;
  ASSERT_TRUE(s.start(dir, fake({"--workers", "3"})));
  struct c { int64_t score; const char *claim; const char *name; int matches; };  // matches: -1 no claim
  const c cases[] = {{10, "?claim=999999", "FORGER", 0}, {500, "", "HONEST", -1}, {70, "?claim=70", "TRUE", 1}, {500, "?claim=1", "LATER", 0}};
  std::vector<int64_t> ids;
  for (const c &k : cases) {
    answer a = post(s, fakereplay({"result=score=" + std::to_string(k.score) + " level=1 shots=1 hits=1 name=" + k.name}), k.claim);
    ASSERT_EQ(a.status, 202) << a.j.dump();
    ids.push_back(a.j["id"]);
  }
  for (size_t i = 0; i < ids.size(); i++) {
    json st = settled(s, ids[i]);
    ASSERT_EQ(st["state"], "verified") << st.dump();
    if (cases[i].matches < 0) EXPECT_TRUE(st["claim_matches"].is_null()) << cases[i].name;
    else EXPECT_EQ(st["claim_matches"], cases[i].matches == 1) << cases[i].name;
  }
  json t = getjson(s, "/api/table");  // no version: the one verified last
  ASSERT_EQ(t["version"], "quintrel 1.0.0");
  std::vector<std::string> names;
  for (auto &e : t["entries"]) names.push_back(e["name"]);
  // equal scores: the one sent first first
  EXPECT_EQ(names, (std::vector<std::string>{"HONEST", "LATER", "TRUE", "FORGER"}));
  EXPECT_EQ(t["entries"][3]["score"], 10);
  // each replay's status says where it stands, as the table ranks it
  const int rank[] = {4, 1, 3, 2};
  for (size_t i = 0; i < ids.size(); i++) {
    json st = getjson(s, "/api/replays/" + std::to_string(ids[i]) + "/status");
    EXPECT_EQ(st["rank"], rank[i]) << cases[i].name << st.dump();
    EXPECT_EQ(st["of"], 4) << cases[i].name;
  }
}

TEST_P(ScoresServer, RefusedOrEndlessReplaysAreRejectedWithTheirReasonAndNeverRanked) {
  server s;
  ASSERT_TRUE(s.start(dir, fake({"--workers", "4", "--max-ticks", "1000", "--max-seconds", "10"})));
  answer good = post(s, fakereplay({"result=score=5 level=1 shots=1 hits=1 name=OK"}));
  ASSERT_EQ(settled(s, good.j["id"])["state"], "verified");
  struct c { std::vector<std::string> fake; const char *reason; };
  const c cases[] = {
    {{"exit=2", "stderr=quintrel: replay x was made by quintrel 0.9 with data set 00; this is quintrel 1.0.0", "result=score=99999 level=9 shots=1 hits=1 name=BAD"},
     "exit code 2): quintrel: replay x was made by quintrel 0.9"},
    {{"exit=1", "stderr=does not end as it was recorded", "result=score=99999 level=9 shots=1 hits=1 name=BAD"}, "exit code 1"},
    {{"ticks=5000", "result=score=99999 level=9 shots=1 hits=1 name=BAD"}, "tick bound (1000 ticks)"},
    {{"sleep=600", "result=score=99999 level=9 shots=1 hits=1 name=BAD"}, "wall-time bound"},
    {{"exit=0"}, "no result line"},
  };
  std::vector<int64_t> ids;
  for (const c &k : cases) {
    answer a = post(s, fakereplay(k.fake));
    ASSERT_EQ(a.status, 202) << a.j.dump();
    ids.push_back(a.j["id"]);
  }
  for (size_t i = 0; i < ids.size(); i++) {
    json st = settled(s, ids[i]);
    EXPECT_EQ(st["state"], "rejected") << st.dump();
    EXPECT_NE(std::string(st.value("reason", "")).find(cases[i].reason), std::string::npos) << st.dump();
    EXPECT_FALSE(st.contains("score")) << st.dump();
  }
  json t = getjson(s, "/api/table?version=quintrel%201.0.0");
  ASSERT_EQ(t["entries"].size(), 1u) << t.dump();
  EXPECT_EQ(t["entries"][0]["name"], "OK");
}

TEST_P(ScoresServer, UploadsRefusedAtTheDoorLeaveNothing) {
  server s;
  ASSERT_TRUE(s.start(dir, fake({"--workers", "1", "--max-bytes", "2000"})));
  struct c { const char *what; std::string body, query; int status; const char *error; };
  const c cases[] = {
    {"too large", fakereplay({}) + std::string(2000, '#'), "", 413, "too large"},
    {"not a replay", "hello\n", "", 400, "not a replay"},
    {"binary", std::string("# replay version=v\0\n", 20), "", 400, "control byte"},
    {"empty", "", "", 400, "empty"},
    {"a claim that is no score", fakereplay({}), "?claim=-5", 400, "claim"},
  };
  for (const c &k : cases) {
    answer a = post(s, k.body, k.query);
    EXPECT_EQ(a.status, k.status) << k.what;
    EXPECT_EQ(a.j.value("accepted", true), false) << k.what;
    EXPECT_NE(a.j.value("error", std::string()).find(k.error), std::string::npos) << k.what << ": " << a.j.dump();
  }
  EXPECT_EQ(getjson(s, "/api/stats"), json::object());
}

TEST_P(ScoresServer, TheSameBytesTwiceCountOnce) {
  server s;
  ASSERT_TRUE(s.start(dir, fake({"--workers", "2"})));
  std::string r = fakereplay({"result=score=300 level=2 shots=9 hits=4 name=TWICE"});
  answer a = post(s, r, "?claim=300"), b = post(s, r, "?claim=5");
  ASSERT_EQ(a.status, 202);
  ASSERT_EQ(b.status, 200) << b.j.dump();
  EXPECT_EQ(b.j["duplicate"], true);
  EXPECT_EQ(a.j["id"], b.j["id"]);
  settled(s, a.j["id"]);
  answer c = post(s, r);  // after it is verified too
  EXPECT_EQ(c.j["duplicate"], true);
  EXPECT_EQ(c.j["state"], "verified");
  // the same game with a comment more and another result written in its trailer is the same game
  answer d = post(s, "# look at this\n" + r + "# replay result=score=99999 level=1 shots=1 hits=1 name=X\n", "?claim=99999");
  EXPECT_EQ(d.status, 200);
  EXPECT_EQ(d.j["id"], a.j["id"]);
  // another game is another entry
  answer e = post(s, fakereplay({"result=score=300 level=2 shots=9 hits=4 name=TWICE"}, "another"));
  EXPECT_EQ(e.status, 202);
  ASSERT_EQ(e.j["duplicate"], false);
  settled(s, e.j["id"]);
  json t = getjson(s, "/api/table");
  ASSERT_EQ(t["entries"].size(), 2u) << t.dump();
  EXPECT_EQ(t["entries"][0]["claim"], 300);  // the first upload's claim stands
}

TEST_P(ScoresServer, RateLimitsAndTheQueuesBound) {
  {
    server s;
    ASSERT_TRUE(s.start(dir, fake({"--workers", "0", "--rate", "3"})));
    for (int i = 0; i < 3; i++) EXPECT_EQ(post(s, fakereplay({}, "r" + std::to_string(i))).status, 202) << i;
    answer a = post(s, fakereplay({}, "r3"));
    EXPECT_EQ(a.status, 429);
    EXPECT_EQ(a.j["accepted"], false);
  }
  server s;
  ASSERT_TRUE(s.start(dir, fake({"--workers", "0", "--rate", "0", "--queue-max", "5"})));
  // three are queued from before
  EXPECT_EQ(post(s, fakereplay({}, "q1")).status, 202);
  EXPECT_EQ(post(s, fakereplay({}, "q2")).status, 202);
  answer a = post(s, fakereplay({}, "q3"));
  EXPECT_EQ(a.status, 503);
  EXPECT_EQ(a.j["error"], "queue full");
  EXPECT_EQ(getjson(s, "/api/stats")["queued"], 5);
}

TEST_P(ScoresServer, KilledMidQueueEveryAcceptedUploadIsRankedOrStillQueued) {
  std::string log = dir + "/verified.txt";
  std::vector<int64_t> ids;
  // (PostgreSQL's queue is shared: a job a killed worker held waits out its lease)
  std::vector<std::string> lease = {"--max-seconds", "15", "--lease", "16"};
  {
    server s;
    std::vector<std::string> two = lease;
    two.insert(two.end(), {"--workers", "2"});
    ASSERT_TRUE(s.start(dir, fake(two), {"FAKE_LOG=" + log}));
    for (int i = 0; i < 12; i++) {
      answer a = post(s, fakereplay({"id=" + std::to_string(i), "sleep=0.3",
                                     "result=score=" + std::to_string(100 + i) + " level=1 shots=1 hits=1 name=K" + std::to_string(i)}));
      ASSERT_EQ(a.status, 202);
      ids.push_back(a.j["id"]);
    }
    // the kill lands while some are running and the rest wait
    for (int i = 0; i < 3000 && slurp(log).empty(); i++) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(s.stop(SIGKILL), -SIGKILL);
  }
  server s;
  lease.push_back("--workers");
  lease.push_back("4");
  ASSERT_TRUE(s.start(dir, fake(lease), {"FAKE_LOG=" + log})) << slurp(s.log);
  json t;
  for (int64_t id : ids) {
    json st = settled(s, id);
    EXPECT_EQ(st["state"], "verified") << st.dump();
  }
  t = getjson(s, "/api/table");
  ASSERT_EQ(t["entries"].size(), ids.size()) << t.dump();
  std::set<int64_t> scores;
  for (auto &e : t["entries"]) scores.insert(int64_t(e["score"]));
  EXPECT_EQ(scores.size(), ids.size());  // each once
  EXPECT_NE(slurp(s.log).find("queued again"), std::string::npos) << slurp(s.log);
}

TEST_P(ScoresServer, ThePageEscapesNamesAndLinksToTheWatcher) {
  server s;
  ASSERT_TRUE(s.start(dir, fake({"--workers", "1", "--public-url", "https://example.org/scores/"})));
  answer a = post(s, fakereplay({"result=score=42 level=1 shots=1 hits=1 name=<b>&'\""}));
  ASSERT_EQ(settled(s, a.j["id"])["state"], "verified");
  auto c = s.client();
  auto r = c.Get("/");
  ASSERT_TRUE(r);
  EXPECT_NE(r->body.find("&lt;b&gt;&amp;&#39;&quot;"), std::string::npos) << r->body;
  EXPECT_EQ(r->body.find("<b>"), std::string::npos);
  std::string link = "../index.html?replay=https://example.org/scores/api/replays/" + std::to_string(int64_t(a.j["id"]));
  EXPECT_NE(r->body.find("href=\"" + link + "\">watch</a>"), std::string::npos) << r->body;
}

// The game itself verifies: a game recorded headless with --record is ranked
// with the score the game prints; the same file with its recorded result
// edited is refused by the game.
TEST_P(ScoresServer, EndToEndWithTheGame) {
  std::string help;
  run({QUIN_BIN, "--help"}, &help);
  if (help.find("--replay") == std::string::npos) GTEST_SKIP() << "this quintrel has no --replay";
  ASSERT_EQ(access((std::string(QUIN_DATA_DIR) + "/").c_str(), R_OK), 0) << "the data set is not built";
  std::string script = dir + "/game.txt", rec = dir + "/game.qrp";
  spit(script, "100 key space\n300 key space\n400 key space\n600 key 2\n700 key space\n800 down 1\n3000 up 1\n"
               "3001 key k\n3500 key space\n4000 key k\n4500 key space\n5000 key k\n5500 key space\n6000 key esc\n"
               "6500 key esc\n7000 quit\n");
  std::string out;
  ASSERT_EQ(run({QUIN_BIN, "--headless", "--data", QUIN_DATA_DIR, "--save", dir, "--seed", "5", "--script", script,
                 "--record", rec, "--max-ticks", "20000", "!"}, &out), 0) << out;
  std::string body = slurp(rec);
  // what the recording says it scored (the test reads it; the server never does)
  size_t p = body.find("# replay result=score=");
  ASSERT_NE(p, std::string::npos) << body;
  int64_t recorded = std::stoll(body.substr(p + 22));
  ASSERT_GT(recorded, 0);

  server s;
  ASSERT_TRUE(s.start(dir, {"--db", db, "--verifier", QUIN_BIN, "--workers", "2"})) << slurp(s.log);
  answer a = post(s, body, "?claim=" + std::to_string(recorded));
  ASSERT_EQ(a.status, 202) << a.j.dump();
  json st = settled(s, a.j["id"]);
  ASSERT_EQ(st["state"], "verified") << st.dump();
  EXPECT_EQ(st["score"], recorded);
  EXPECT_EQ(st["claim_matches"], true);
  EXPECT_EQ(st["version"].get<std::string>().rfind("quintrel ", 0), 0u);

  // The file's own account of its result is not what is ranked: with it
  // edited the game still plays what happened, and it is the same game.
  std::string forged = body;
  forged.replace(p + 22, std::to_string(recorded).size(), std::to_string(recorded * 100));
  answer f = post(s, forged, "?claim=" + std::to_string(recorded * 100));
  EXPECT_EQ(f.status, 200) << f.j.dump();
  EXPECT_EQ(f.j["duplicate"], true);
  // an edited event is another game, played as it is: the server's own score, the claim flagged
  std::string edited = body;
  size_t ev = edited.find("\n800 down 1\n");
  ASSERT_NE(ev, std::string::npos) << body;
  edited.replace(ev, 12, "\n900 down 1\n");
  answer g = post(s, edited, "?claim=" + std::to_string(recorded));
  ASSERT_EQ(g.status, 202) << g.j.dump();
  json gs = settled(s, g.j["id"]);
  EXPECT_EQ(gs["state"], "verified") << gs.dump();
  EXPECT_EQ(gs["claim_matches"], gs["score"] == recorded) << gs.dump();
  std::string old = body;
  size_t v = old.find("version=quintrel ");
  old.replace(v, std::string("version=quintrel ").size(), "version=quintrel 0.");
  answer o = post(s, old);
  json os = settled(s, o.j["id"]);
  EXPECT_EQ(os["state"], "rejected");
  EXPECT_NE(os.value("reason", "").find("quintrel 0."), std::string::npos) << os.dump();

  json t = getjson(s, "/api/table");
  ASSERT_EQ(t["entries"].size(), 2u) << t.dump();  // the game and the edited one, not the refused one
  EXPECT_EQ(t["entries"][0]["score"], std::max(recorded, int64_t(gs["score"])));
  // a game longer than the tick bound: the game stops it, the server rejects it
  server b;
  ASSERT_TRUE(b.start(dir, {"--db", dir + "/short.db", "--verifier", QUIN_BIN, "--workers", "1", "--max-ticks", "1000"}));
  answer l = post(b, body);
  json ls = settled(b, l.j["id"]);
  EXPECT_EQ(ls["state"], "rejected") << ls.dump();
  EXPECT_NE(ls.value("reason", "").find("tick bound (1000 ticks)"), std::string::npos) << ls.dump();
  EXPECT_EQ(getjson(b, "/api/table?version=" + httplib::detail::encode_query_param(st["version"].get<std::string>()))["entries"].size(), 0u);
}

// PostgreSQL: two worker processes (--no-http) and the server share one
// queue; every job is verified once.
class ScoresShared : public ScoresServer {};

TEST_P(ScoresShared, WorkerProcessesShareOneQueueAndNoJobIsVerifiedTwice) {
  std::string log = dir + "/verified.txt";
  server s;
  ASSERT_TRUE(s.start(dir, fake({"--workers", "0", "--rate", "0"}))) << slurp(s.log);
  const int N = 60;
  std::vector<int64_t> ids;
  for (int i = 0; i < N; i++) {
    answer a = post(s, fakereplay({"id=" + std::to_string(i), "sleep=0.05",
                                   "result=score=" + std::to_string(i) + " level=1 shots=1 hits=1 name=W"}));
    ASSERT_EQ(a.status, 202);
    ids.push_back(a.j["id"]);
  }
  std::vector<pid_t> workers;
  for (int w = 0; w < 2; w++) {
    pid_t p = fork();
    if (p == 0) {
      std::string l = dir + "/worker" + std::to_string(w) + ".txt";
      FILE *f = freopen(l.c_str(), "w", stdout);
      dup2(fileno(f), 2);
      setenv("FAKE_LOG", log.c_str(), 1);
      execl(QUIN_SCORES_BIN, QUIN_SCORES_BIN, "--no-http", "--db", db.c_str(), "--verifier", QUIN_FAKE_VERIFIER,
            "--workers", "3", "--scratch", dir.c_str(), (char *)nullptr);
      _exit(127);
    }
    workers.push_back(p);
  }
  for (int64_t id : ids) EXPECT_EQ(settled(s, id)["state"], "verified");
  for (pid_t p : workers) {
    kill(p, SIGTERM);
    int st = 0;
    waitpid(p, &st, 0);
    EXPECT_TRUE(WIFEXITED(st) && WEXITSTATUS(st) == 0);
  }
  std::map<std::string, int> seen;
  std::istringstream in(slurp(log));
  for (std::string l; std::getline(in, l);) seen[l]++;
  EXPECT_EQ(seen.size(), size_t(N));
  for (auto &k : seen) EXPECT_EQ(k.second, 1) << "job " << k.first << " verified " << k.second << " times";
  EXPECT_EQ(getjson(s, "/api/table")["entries"].size(), size_t(N));
}

INSTANTIATE_TEST_SUITE_P(Store, ScoresServer, ::testing::Values("sqlite", "postgresql"),
                         [](const ::testing::TestParamInfo<std::string> &i) { return i.param; });
// (one SQLite file has one server: sharing is PostgreSQL's)
INSTANTIATE_TEST_SUITE_P(Store, ScoresShared, ::testing::Values("postgresql"),
                         [](const ::testing::TestParamInfo<std::string> &i) { return i.param; });

TEST(ScoresCommand, HelpVersionAndBadArguments) {
  std::string out;
  EXPECT_EQ(run({QUIN_SCORES_BIN, "--help"}, &out), 0);
  EXPECT_NE(out.find("--verifier PATH"), std::string::npos);
  EXPECT_EQ(run({QUIN_SCORES_BIN, "--version"}, &out), 0);
  EXPECT_EQ(out.rfind("quintrel-scores ", 0), 0u);
  const std::vector<std::string> bad[] = {{"--listen", "127.0.0.1"}, {"--workers", "-1"}, {"--bogus"}, {"--max-ticks"}};
  for (auto &b : bad) {
    std::vector<std::string> v = {QUIN_SCORES_BIN};
    v.insert(v.end(), b.begin(), b.end());
    EXPECT_EQ(run(v, &out), 2) << b[0];
  }
  std::string d = scratch("cmd");
  EXPECT_EQ(run({QUIN_SCORES_BIN, "--verifier", d + "/none", "--db", d + "/x.db"}, &out), 5) << out;
  EXPECT_EQ(run({QUIN_SCORES_BIN, "--verifier", QUIN_FAKE_VERIFIER, "--db", d + "/no/such/dir/x.db"}, &out), 3) << out;
  run({"rm", "-rf", d});
}

}  // namespace
