// The game's side of the world table: what the sender makes of the score
// server's answers, and end to end a game played in the window (on Xvfb),
// sent by the game itself to quintrel-scores on a free loopback port with a
// fresh SQLite file, ranked with the score the server played, and said on
// the terminal; with the server out of reach, kept and sent at the next start.
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <regex>

#include "platform/net/netanswer.h"
#include "tests/fixture_scores.h"
#include "tests/harness.h"
#include "tests/xserver.h"

namespace fs = std::filesystem;
using json = nlohmann::json;

// Each answer to an upload: whether it was sent (and its id), kept for the
// next start, and the reason said.
TEST(SubmitAnswers, AnUploadIsSentKeptOrDroppedByWhatTheServerSaid) {
  struct c { const char *what, *transport; long status; const char *body; bool sent; int64_t id; bool keep; const char *why; };
  const c cases[] = {
      {"accepted", "", 202, R"({"accepted":true,"id":12,"state":"queued","duplicate":false})", true, 12, false, ""},
      {"the same game again", "", 200, R"({"accepted":true,"id":3,"duplicate":true})", true, 3, false, ""},
      {"server down", "Couldn't connect to server", 0, "", false, 0, true, "Couldn't connect to server"},
      {"malformed", "", 400, R"({"accepted":false,"error":"malformed: no version"})", false, 0, false, "malformed: no version"},
      {"too large", "", 413, R"({"accepted":false,"error":"too large: at most 10 bytes"})", false, 0, false, "too large: at most 10 bytes"},
      {"rate limit", "", 429, R"({"accepted":false,"error":"too many uploads"})", false, 0, true, "too many uploads"},
      {"queue full", "", 503, R"({"accepted":false,"error":"queue full"})", false, 0, true, "queue full"},
      {"not a score server", "", 404, "<html>no</html>", false, 0, true, "the server answered HTTP 404"},
      {"a 200 that is not one", "", 200, "<html>hello</html>", false, 0, true, "the server's answer is not one of a score server"},
      {"accepted without an id", "", 202, R"({"accepted":true})", false, 0, true, "the server's answer is not one of a score server"},
  };
  for (const c &k : cases) {
    net_upload u = net_read_upload(k.transport, k.status, k.body);
    EXPECT_EQ(u.sent, k.sent) << k.what;
    EXPECT_EQ(u.id, k.id) << k.what;
    EXPECT_EQ(u.keep, k.keep) << k.what;
    EXPECT_EQ(u.why, k.why) << k.what;
  }
}

TEST(SubmitAnswers, AStatusIsDoneOnceTheServerHasPlayedIt) {
  struct c { long status; const char *body; bool done; const char *line; };
  const c cases[] = {
      {200, R"({"state":"queued"})", false, ""},
      {200, R"({"state":"running"})", false, ""},
      {200, R"({"state":"verified","score":410,"rank":12,"of":340})", true, "rank 12 of 340 (score 410)"},
      {200, R"({"state":"verified","score":410})", true, "ranked (score 410)"},
      {200, R"({"state":"rejected","reason":"the game ended otherwise"})", true, "not ranked: the game ended otherwise"},
      {404, R"({"error":"no such replay"})", false, ""},
      {200, "not json", false, ""},
  };
  for (const c &k : cases) {
    net_status s = net_read_status(k.status, k.body);
    EXPECT_EQ(s.done, k.done) << k.body;
    EXPECT_EQ(s.line, k.line) << k.body;
  }
}

namespace {

// The environment of a live run that reaches loopback directly.
std::vector<std::string> env(const Xserver &x) {
  std::vector<std::string> e = liveenv(x.display);
  for (const char *p : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
    e.push_back(std::string(p) + "=");
  return e;
}

// Waits until file holds a whole line with text, written by whatever has it
// open (the sender outlives the game): false after a generous hang guard.
bool waitline(const std::string &file, const std::string &text) {
  auto end = std::chrono::steady_clock::now() + std::chrono::minutes(5);
  for (;;) {
    std::string s = readfile(file);
    size_t at = s.find(text);
    if (at != std::string::npos && s.find('\n', at) != std::string::npos) return true;
    if (std::chrono::steady_clock::now() > end) return false;
    usleep(20000);
  }
}

// quintrel-scores on a free port of its choosing, with a fresh SQLite file,
// verifying with the game.
struct scores {
  pid_t pid = -1;
  std::string dir, url;
  bool start() {
    dir = scratchdir("scores");
    pid = startprog({QUIN_SCORES_BIN, "--listen", "127.0.0.1:0", "--db", dir + "/scores.db", "--scratch", dir,
                     "--verifier", QUIN_BIN, "--workers", "1"}, {}, dir);
    if (pid < 0 || !waitfor(dir + "/stdout.txt", pid, "listening on 127.0.0.1:")) return false;
    std::smatch m;
    std::string out = readfile(dir + "/stdout.txt");
    if (!std::regex_search(out, m, std::regex("listening on 127\\.0\\.0\\.1:([0-9]+)\n"))) return false;
    url = "http://127.0.0.1:" + std::string(m[1]);
    return true;
  }
  json get(const std::string &path) {
    httplib::Client c(url);
    c.set_read_timeout(120, 0);
    auto r = c.Get(path.c_str());
    return r && r->status == 200 ? json::parse(r->body, nullptr, false) : json();
  }
  ~scores() {
    if (pid > 0) kill(pid, SIGTERM), waitpid(pid, nullptr, 0);
  }
};

// A port on loopback that refuses every connection: bound, never listening,
// held for the length of the test.
struct deadport {
  int fd = socket(AF_INET, SOCK_STREAM, 0), port = 0;
  deadport() {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t n = sizeof a;
    if (bind(fd, reinterpret_cast<sockaddr *>(&a), n) == 0 && getsockname(fd, reinterpret_cast<sockaddr *>(&a), &n) == 0)
      port = ntohs(a.sin_port);
  }
  ~deadport() { close(fd); }
};

// The one kept replay of a live run in dir, and the score its file says it ended with.
std::string keptone(const std::string &dir, int64_t &score) {
  std::vector<std::string> kept;
  std::error_code ec;
  for (auto &e : fs::directory_iterator(dir + "/replays", ec))
    if (e.path().extension() == ".qrp") kept.push_back(e.path().string());
  if (kept.size() != 1) return "";
  std::smatch m;
  std::string text = readfile(kept[0]);
  score = std::regex_search(text, m, std::regex("\n# replay result=score=([0-9]+) ")) ? std::stoll(m[1]) : -1;
  return kept[0];
}

std::vector<std::string> unsent(const std::string &dir) {
  std::vector<std::string> v;
  std::error_code ec;
  for (auto &e : fs::directory_iterator(dir + "/unsent", ec)) v.push_back(e.path().filename().string());
  return v;
}

// A live game (ABGAME: it enters the table as AB, then quits) with args.
quinrun playlive(const Xserver &x, const std::string &dir, const std::vector<std::string> &args) {
  writefile(dir, "s.txt", ABGAME);
  std::vector<std::string> a = {QUIN_BIN, "--seed", "3", "--data", QUIN_DATA_DIR, "--save", dir, "--script", "s.txt"};
  a.insert(a.end(), args.begin(), args.end());
  a.push_back("!");
  return runprog(a, env(x), dir);
}

// Lines of text holding what.
size_t count(const std::string &text, const std::string &what) {
  size_t n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
  return n;
}

#define NEEDLIVE()                                                   \
  NEEDDATA();                                                        \
  Xserver x;                                                         \
  if (!x.start()) GTEST_SKIP() << "no Xvfb here";

}  // namespace

// Two senders started at once on one folder (a game that ends as the one
// started at the game's start still sends) take turns: each replay is sent
// and said once, and nothing is left.
TEST(Submit, TwoSendersAtOnceSendEachReplayOnce) {
  NEEDDATA();
  scores s;
  ASSERT_TRUE(s.start()) << readfile(s.dir + "/stdout.txt");
  std::string dir = scratchdir("senders"), out = dir + "/unsent";
  ASSERT_TRUE(fs::create_directory(out));
  // two games (the seeds differ), kept under the names a live game gets
  for (const char *seed : {"3", "5"}) {
    std::string d = scratchdir("rec");
    quinrun r = runquin({"--seed", seed, "--record", "r.qrp", "!"}, ABGAME, d);
    ASSERT_EQ(r.code, 0) << r.err;
    fs::copy_file(d + "/r.qrp", out + "/quintrel-20261221-10150" + seed + "-410-AB.qrp");
  }
  std::vector<std::string> e = {"http_proxy=", "HTTP_PROXY=", "all_proxy=", "ALL_PROXY="};
  std::string a = scratchdir("sender"), b = scratchdir("sender");
  pid_t pa = startprog({QUIN_BIN, "--send-unsent", out, s.url}, e, a);
  pid_t pb = startprog({QUIN_BIN, "--send-unsent", out, s.url}, e, b);
  ASSERT_GT(pa, 0);
  ASSERT_GT(pb, 0);
  quinrun ra = waitlive(pa, a), rb = waitlive(pb, b);
  EXPECT_EQ(ra.code, 0);
  EXPECT_EQ(rb.code, 0);
  std::string said = ra.err + rb.err;
  EXPECT_EQ(count(said, "quintrel: world table: "), 2u) << said;
  EXPECT_EQ(count(said, "quintrel: world table: rank "), 2u) << said;
  EXPECT_NE(said.find("world table: rank 2 of 2 ("), std::string::npos) << said;
  EXPECT_TRUE(unsent(dir).empty());
  EXPECT_EQ(s.get("/api/table")["entries"].size(), 2u);
}

// The game sends its own replay once the game is over and kept; the server
// plays it, ranks the score it saw, and the game's terminal says the rank.
TEST(WindowSubmit, ALiveGameIsRankedWithTheScoreTheServerPlayedAndTheTerminalSaysSo) {
  NEEDLIVE();
  scores s;
  ASSERT_TRUE(s.start()) << readfile(s.dir + "/stdout.txt") << readfile(s.dir + "/stderr.txt");
  std::string dir = scratchdir("submit");
  quinrun r = playlive(x, dir, {"--scores-server", s.url + "/"});
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  int64_t recorded = -1;
  std::string kept = keptone(dir, recorded);
  ASSERT_FALSE(kept.empty());
  ASSERT_GT(recorded, 0) << readfile(kept);
  // the line comes from the sender, which the game did not wait for
  ASSERT_TRUE(waitline(dir + "/stderr.txt", "quintrel: world table: ")) << readfile(dir + "/stderr.txt");
  ASSERT_TRUE(waitline(dir + "/stderr.txt", "quintrel: world table: rank 1 of 1 (score " + std::to_string(recorded) + ")"))
      << readfile(dir + "/stderr.txt");
  json t = s.get("/api/table");
  ASSERT_EQ(t["entries"].size(), 1u) << t.dump();
  EXPECT_EQ(t["entries"][0]["score"], recorded);
  EXPECT_EQ(t["entries"][0]["name"], "AB");
  EXPECT_EQ(t["entries"][0]["claim_matches"], true);
  // what the server has is the kept file, byte for byte; nothing is left to send
  httplib::Client c(s.url);
  auto f = c.Get(("/api/replays/" + std::to_string(t["entries"][0]["id"].get<int64_t>())).c_str());
  ASSERT_TRUE(f);
  EXPECT_EQ(f->body, readfile(kept));
  EXPECT_TRUE(unsent(dir).empty());
  // the game's own screens and output are as ever: the table's line is the only one
  EXPECT_EQ(r.out.find("world table"), std::string::npos);
}

// The server out of reach: the game ends as ever, the terminal says the
// replay was not sent and it waits in unsent/; the next start (the server
// named in the settings file now) sends it while the title plays, and the
// quit that follows does not wait for anything.
TEST(WindowSubmit, AReplayNotSentWaitsAndTheNextStartSendsIt) {
  NEEDLIVE();
  deadport dead;
  ASSERT_GT(dead.port, 0);
  std::string dir = scratchdir("unsent");
  quinrun r = playlive(x, dir, {"--scores-server", "http://127.0.0.1:" + std::to_string(dead.port)});
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  int64_t recorded = -1;
  std::string kept = keptone(dir, recorded);
  ASSERT_FALSE(kept.empty());
  ASSERT_TRUE(waitline(dir + "/stderr.txt", "quintrel: world table: not sent: ")) << readfile(dir + "/stderr.txt");
  EXPECT_NE(readfile(dir + "/stderr.txt").find("(kept in " + dir + "/unsent for the next start)\n"), std::string::npos)
      << readfile(dir + "/stderr.txt");
  ASSERT_EQ(unsent(dir), std::vector<std::string>{fs::path(kept).filename().string()});
  EXPECT_EQ(readfile(dir + "/unsent/" + fs::path(kept).filename().string()), readfile(kept));

  scores s;
  ASSERT_TRUE(s.start()) << readfile(s.dir + "/stdout.txt");
  std::string next = scratchdir("next");
  writefile(next, "q.cfg", "# the club's table\nscores_server = " + s.url + "\n");
  pid_t pid = startprog({QUIN_BIN, "--data", QUIN_DATA_DIR, "--save", dir, "--config", "q.cfg", "!"}, env(x), next);
  ASSERT_GT(pid, 0);
  bool said = waitfor(next + "/stderr.txt", pid, "quintrel: world table: rank 1 of 1 (score " + std::to_string(recorded) + ")");
  kill(pid, SIGTERM);  // the player's quit
  quinrun n = waitlive(pid, next);
  EXPECT_TRUE(said) << n.err;
  EXPECT_EQ(n.code, 0) << n.err;
  EXPECT_TRUE(unsent(dir).empty());
  json t = s.get("/api/table");
  ASSERT_EQ(t["entries"].size(), 1u) << t.dump();
  EXPECT_EQ(t["entries"][0]["score"], recorded);
}
