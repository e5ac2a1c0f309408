// Replay files: the header read back as written and hostile files refused by
// line, the keep rule of replays/, the data set's hash, and replays run
// headless: a recording proves its score and state again, another version or
// data set is refused, an older recording still plays through --script, and
// a replay never writes the files its lines name; and in the window, a live
// game kept in replays/ and watched again, with its keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>

#include "game/highscore.h"
#include "platform/host/datahash.h"
#include "platform/host/options.h"
#include "platform/host/replay.h"
#include "platform/host/replayfile.h"
#include "platform/host/replaykeep.h"
#include "platform/host/script.h"
#include "tests/fixture_scores.h"
#include "tests/harness.h"
#include "tests/xserver.h"

namespace fs = std::filesystem;

namespace {

bool exists(const std::string &p) {
  std::error_code ec;
  return fs::exists(p, ec);
}

// Everything one header can say, and the least it must.
replay_header fullheader() {
  replay_header h;
  h.version = "quintrel 1.0.0";
  h.data = "0123456789abcdef";
  h.seed = 4294967295u;
  h.started = "20261221-101500";
  h.args = {"!", "-cirzo", "two words", "100%", "line\nbreak\r", "caf\xc3\xa9", ""};
  h.env = {"BLASTER=A220 I5 D1 T4", "EMPTY="};
  h.nomouse = true;
  h.scores_known = true;
  for (int i = 0; i < 170; i++) h.scores.push_back((uint8_t)(i * 37));
  h.ended = true;
  h.end = 24410;
  h.exit = 3;
  h.result = "score=1230 level=2 shots=96 hits=41 name=A B%";
  return h;
}

void expectsame(const replay_header &a, const replay_header &b, const std::string &what) {
  EXPECT_EQ(a.version, b.version) << what;
  EXPECT_EQ(a.data, b.data) << what;
  EXPECT_EQ(a.seed, b.seed) << what;
  EXPECT_EQ(a.started, b.started) << what;
  EXPECT_EQ(a.args, b.args) << what;
  EXPECT_EQ(a.env, b.env) << what;
  EXPECT_EQ(a.nomouse, b.nomouse) << what;
  EXPECT_EQ(a.scores_known, b.scores_known) << what;
  EXPECT_EQ(a.scores, b.scores) << what;
  EXPECT_EQ(a.ended, b.ended) << what;
  EXPECT_EQ(a.end, b.end) << what;
  EXPECT_EQ(a.exit, b.exit) << what;
  EXPECT_EQ(a.result, b.result) << what;
}

}  // namespace

// Written and read back, every value comes through the escaping as it was,
// and to a script reader (an older version's) the header and the trailer are
// comments: the same events either way.
TEST(ReplayFile, AHeaderAndTrailerReadBackAsWritten) {
  replay_header minimal;
  minimal.version = "v";
  minimal.data = "ffffffffffffffff";
  replay_header shortscores = fullheader();
  shortscores.scores.resize(5);
  shortscores.args.clear();
  struct {
    const char *what;
    replay_header h;
  } cases[] = {{"full", fullheader()}, {"minimal", minimal}, {"short score file", shortscores}};
  const std::string events = "150 key space\n160 text a#b\n200 mouse 639 199\n";
  for (auto &c : cases) {
    std::string text = replay_headertext(c.h) + events + (c.h.ended ? replay_trailertext(c.h) : "");
    replay_file f;
    std::string err;
    ASSERT_TRUE(replay_parse(text, f, err)) << c.what << ": " << err << "\n" << text;
    expectsame(c.h, f.h, c.what);
    std::vector<pc_event> plain;
    ASSERT_TRUE(script_parse(text, plain, err)) << c.what << ": " << err;
    ASSERT_EQ(plain.size(), f.events.size()) << c.what;
    EXPECT_EQ(f.events.size(), 5u) << c.what;  // the key, three typed, the move
    for (size_t i = 0; i < plain.size(); i++) EXPECT_EQ(script_line(plain[i]), script_line(f.events[i])) << c.what;
  }
}

// A malformed or oversized file is refused with one line naming where.
TEST(ReplayFile, MalformedOrOversizedFilesAreRefusedByLine) {
  const std::string head = "# replay version=v\n# replay data=0123456789abcdef\n# replay seed=1\n";
  std::string args, manyevents, longline = "1 text " + std::string(SCRIPT_MAXLINE, 'a') + "\n";
  for (size_t i = 0; i <= REPLAY_MAXARGS; i++) args += "# replay arg=x\n";
  // lines of `text` typing most keys a line may, past the bound on events
  std::string typing = "1 text " + std::string(SCRIPT_MAXLINE - 7, 'a') + "\n";
  for (size_t n = 0; n * (SCRIPT_MAXLINE - 7) <= REPLAY_MAXEVENTS; n++) manyevents += typing;
  struct {
    std::string text, says;
  } cases[] = {
      {"# replay version=v\n# replay seed=1\n", "the header names no data set or no seed"},
      {"# replay version=v\n# replay data=0123456789abcdef\n", "the header names no data set or no seed"},
      {head + "# replay seed=2\n", "line 4: seed given twice"},
      {"# replay data=0123456789abcdeX\n", "line 1: data: 16 hex digits"},
      {"# replay seed=4294967296\n", "line 1: seed: a number"},
      {"# replay seed=99999999999999999999999\n", "line 1: seed: a number"},
      {"# replay scores=abc\n", "line 1: scores: none, or up to 170 bytes"},
      {"# replay scores=" + std::string(342, 'a') + "\n", "line 1: scores: none, or up to 170 bytes"},
      {"# replay arg=50%\n", "line 1: arg: a value too long or badly escaped"},
      {"# replay arg=" + std::string(REPLAY_MAXVALUE + 1, 'x') + "\n", "line 1: arg: a value too long"},
      {"# replay env=NOEQUALS\n", "line 1: env: NAME=VALUE"},
      {"# replay nomouse=yes\n", "line 1: nomouse: 0 or 1"},
      {"# replay end=" + std::to_string(REPLAY_MAXTICKS + 1) + "\n", "line 1: end: a tick from 0"},
      {"# replay exit=256\n", "line 1: exit: a code from 0 to 255"},
      {"# replay novalue\n", "line 1: a replay line is KEY=VALUE"},
      {head + args, "line " + std::to_string(4 + REPLAY_MAXARGS) + ": more than 64 arguments"},
      {head + "10 key a\n20 kee b\n", "line 5: unknown verb 'kee'"},
      {head + std::to_string(REPLAY_MAXTICKS + 1) + " key a\n", "line 4: tick 5760001 is past the 8 hours"},
      {head + longline, "line 4: longer than 4096 characters"},
      {head + manyevents, "more than 2000000 events"},
      {std::string(REPLAY_MAXBYTES + 1, '\n'), "larger than 32 MiB"},
  };
  for (auto &c : cases) {
    replay_file f;
    std::string err;
    EXPECT_FALSE(replay_parse(c.text, f, err)) << c.says;
    EXPECT_NE(err.find(c.says), std::string::npos) << "wanted: " << c.says << "\ngot: " << err;
    EXPECT_EQ(err.find('\n'), std::string::npos) << err;
    EXPECT_TRUE(f.events.empty() && f.h.version.empty()) << c.says << ": a refused file leaves nothing read";
  }
}

// replays/ keeps the last twenty games, and every older one whose score and
// name stand in the high-score table. A game still being written (or left
// so by a crash) counts but is kept by no entry; other files are not the
// rule's. Each case: the games at 100 s (AB, 500) to 120 s (CD), and more.
TEST(ReplayKeep, TheLastTwentyAndEveryGameInTheTableStay) {
  auto entry = [](const char *typed, uint32_t score) {
    replay_entry e;
    e.name = typed;
    e.score = score;
    return e;
  };
  struct game {
    int at;  // when it began, in seconds
    uint32_t score;
    const char *name;
    bool part;
  };
  struct {
    const char *what;
    std::vector<game> more;
    std::vector<replay_entry> table;
    std::set<int> gone;  // the games removed, by when they began
  } cases[] = {
      {"twenty-one games leave twenty", {}, {}, {100}},
      {"a table entry keeps its game past the twenty", {{99, 30, "CD", false}}, {entry("AB........", 500)}, {99}},
      {"the same score under another name keeps nothing", {}, {entry("XY", 500)}, {100}},
      {"a stale .part counts, and no entry keeps it", {{99, 0, "", true}}, {entry("AB", 500)}, {99}},
  };
  for (auto &c : cases) {
    std::string dir = scratchdir("keep");
    std::vector<game> games = c.more;
    for (int at = 100; at <= 120; at++) games.push_back({at, at == 100 ? 500u : (uint32_t)at, at == 100 ? "AB" : "CD", false});
    std::map<int, std::string> files;
    for (auto &g : games) {
      char stamp[40];
      snprintf(stamp, sizeof stamp, "20261221-10%02u%02u", (unsigned)g.at / 60 % 60, (unsigned)g.at % 60);
      files[g.at] = g.part ? replay_partname(stamp) : replay_filename(stamp, g.score, g.name);
    }
    // made newest first: the rule goes by the names' moments, not the files' ages
    for (auto it = files.rbegin(); it != files.rend(); ++it) writefile(dir, it->second, "");
    writefile(dir, "quintrel.sco", "");
    writefile(dir, "notes.txt", "");
    std::vector<std::string> removed = replay_prune(dir, c.table);
    std::set<int> gone;
    for (auto &f : files)
      if (!exists(dir + "/" + f.second)) gone.insert(f.first);
    EXPECT_EQ(gone, c.gone) << c.what;
    EXPECT_EQ(removed.size(), c.gone.size()) << c.what;
    EXPECT_TRUE(exists(dir + "/quintrel.sco") && exists(dir + "/notes.txt")) << c.what;
  }
}

// The host reads the score file as the game writes it: each entry, a short
// file's missing records as the fresh table's, and the entries a session
// added; a kept file's name carries the typed name without its dots.
TEST(ReplayKeep, TheTableIsReadAsTheGameWritesIt) {
  std::vector<uint8_t> before = tentable('N'), after = before;
  hsentry e;
  memcpy(e.name, "AB........", 11);
  e.score = 150, e.level = 2, e.mark = 'S';
  packentry(e, after.data() + 9 * HSREC);
  std::vector<replay_entry> t = replay_table(after);
  ASSERT_EQ(t.size(), 10u);
  for (int i = 0; i < 10; i++) {
    hsentry g;
    unpackentry(after.data() + i * HSREC, g);
    EXPECT_EQ(t[i].name, g.name) << i;
    EXPECT_EQ(t[i].score, g.score) << i;
    EXPECT_EQ(t[i].level, g.level) << i;
    EXPECT_EQ(t[i].mark, g.mark) << i;
  }
  std::vector<uint8_t> cut(before.begin(), before.begin() + 2 * HSREC + 5);
  hsentry fresh[10];
  parsescores(cut.data(), cut.size(), fresh);
  std::vector<replay_entry> c = replay_table(cut);
  for (int i = 0; i < 10; i++) EXPECT_TRUE(c[i].name == fresh[i].name && c[i].score == fresh[i].score) << i;
  std::vector<replay_entry> added = replay_added(replay_table(before), t);
  ASSERT_EQ(added.size(), 1u);
  EXPECT_EQ(added[0].name, "AB........");
  EXPECT_EQ(replay_filename("20261221-101500", 150, added[0].name), "quintrel-20261221-101500-150-AB.qrp");
  EXPECT_EQ(replay_filename("20261221-101500", 0, ".........."), "quintrel-20261221-101500-0.qrp");
  EXPECT_EQ(replay_safename("A/B C.D."), "A_B_C_D");
}

// The hash follows the names and bytes of what the program reads, and
// nothing the game writes beside them.
TEST(DataHash, FollowsWhatTheProgramReadsOnly) {
  auto fixture = [](const std::vector<std::pair<std::string, std::string>> &files) {
    std::string d = scratchdir("hash");
    for (auto &f : files) writefile(d, f.first, f.second);
    return d;
  };
  const std::vector<std::pair<std::string, std::string>> base = {
      {"a.gd", "picture"}, {"b.pd", "palette"}, {"c.dig", "sound"}, {"d.res", "archive"}};
  const std::string h = datahash(fixture(base));
  ASSERT_EQ(h.size(), 16u);
  auto with = [&](std::vector<std::pair<std::string, std::string>> v,
                  std::vector<std::pair<std::string, std::string>> more) {
    v.insert(v.end(), more.begin(), more.end());
    return v;
  };
  std::vector<std::pair<std::string, std::string>> reversed(base.rbegin(), base.rend());
  std::vector<std::pair<std::string, std::string>> changed = base, renamed = base, moved = base;
  changed[1].second = "palettf";
  renamed[0].first = "e.gd";
  moved[0].second = "pictur", moved[1].second = "epalette";  // the same bytes, split elsewhere
  struct {
    const char *what;
    std::vector<std::pair<std::string, std::string>> files;
    bool same;
  } cases[] = {
      {"made in another order", reversed, true},
      {"the saves beside it", with(base, {{"quintrel.sco", "x"}, {"screen.swp", "y"}, {"notes.txt", "z"}}), true},
      {"a byte changed", changed, false},
      {"a file renamed", renamed, false},
      {"a file more", with(base, {{"e.dig", ""}}), false},
      {"a file more, in capitals", with(base, {{"E.GD", "x"}}), false},
      {"bytes moved between files", moved, false},
  };
  for (auto &c : cases) EXPECT_EQ(datahash(fixture(c.files)) == h, c.same) << c.what;
  EXPECT_EQ(datahash(scratchdir("hash") + "/none"), "");
}

// ---- replays of whole sessions, headless -------------------------------------------

namespace {

// A game with its name typed into the table: started from the title, played
// firing for a while, ended with ESC; through the fire, the statistics, the
// name entry ("AB") and the table to the title, where q quits. Its dumps
// named live-*.txt.
const char *const GAME =
    "150 key space\n400 mouse 100 150\n450 down 1\n900 up 1\n950 dump live-play.txt\n1000 key esc\n"
    "2000 key x\n2300 key space\n2400 text ab\n2450 key enter\n2600 key space\n2900 dump live-title.txt\n"
    "3000 key q\n";
// The same dumps for the replay's own --script, under other names.
const char *const DUMPS = "950 dump play.txt\n2900 dump title.txt\n";

// The score file the game starts from: ten entries, the last low enough for this game.
std::vector<uint8_t> starttable() {
  std::vector<uint8_t> t = tentable('N');
  t[9 * HSREC + 11] = 50, t[9 * HSREC + 12] = 0;
  return t;
}

// The game recorded headless into dir/rec.qrp.
quinrun recorded(const std::string &dir) {
  writebytes(dir + "/quintrel.sco", starttable());
  return runquin({"--seed", "7", "--record", "rec.qrp", "!"}, GAME, dir);
}

std::string lastline(std::string s) {
  if (!s.empty() && s.back() == '\n') s.pop_back();
  size_t at = s.rfind('\n');
  return at == std::string::npos ? s : s.substr(at + 1);
}

std::string recordedresult(const std::string &rec) {
  std::smatch m;
  std::string text = readfile(rec);
  return std::regex_search(text, m, std::regex("\n# replay result=([^\n]*)\n")) ? std::string(m[1]) : "";
}

// A copy of the data set (links to its files) for one to be changed.
std::string datacopy() {
  std::string d = scratchdir("data");
  for (auto &e : fs::directory_iterator(QUIN_DATA_DIR)) fs::create_symlink(e.path(), d + "/" + e.path().filename().string());
  return d;
}

}  // namespace

// Replayed in a folder of its own, the recording needs nothing but itself: it
// brings the arguments, the seed and the score table it began with (the name
// enters the table at the same row), gives the same state and score file,
// and prints the result its trailer records.
TEST(Replay, AHeadlessRecordingProvesItsScoreAndStateAgain) {
  NEEDDATA();
  std::string live = scratchdir("rec");
  quinrun r = recorded(live);
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  std::string rec = live + "/rec.qrp", result = recordedresult(rec);
  EXPECT_TRUE(std::regex_match(result, std::regex("score=[1-9][0-9]* level=1 shots=[1-9][0-9]* hits=[1-9][0-9]* name=AB")))
      << result;
  std::string again = scratchdir("replay");
  quinrun h = runquin({"--replay", rec}, DUMPS, again);
  ASSERT_EQ(h.code, 0) << h.out << h.err;
  EXPECT_EQ(lastline(h.out), result);
  for (const char *d : {"play", "title"}) {
    auto a = readdump(live + "/live-" + d + ".txt"), b = readdump(again + "/" + d + ".txt");
    EXPECT_FALSE(a.empty()) << d;
    EXPECT_EQ(a, b) << d;
  }
  EXPECT_EQ(readbytes(again + "/quintrel.sco"), readbytes(live + "/quintrel.sco"));
  EXPECT_NE(readbytes(live + "/quintrel.sco"), starttable()) << "the game entered no name";
  EXPECT_FALSE(exists(again + "/live-play.txt")) << "the replay wrote a dump its file names";
}

// A replay made by another version, or with another data set, is refused
// before the run with one line naming both; so is a file without a header
// (an older recording), which still plays as a script with its arguments.
TEST(Replay, AnotherVersionOrDataSetIsRefusedAndAnOldRecordingStillPlays) {
  NEEDDATA();
  std::string live = scratchdir("rec");
  ASSERT_EQ(recorded(live).code, 0);
  std::string text = readfile(live + "/rec.qrp");
  std::string older = std::regex_replace(text, std::regex("version=quintrel [^\n]*"), "version=quintrel 0.9");
  std::string hash = datahash(QUIN_DATA_DIR), data = datacopy();
  fs::remove(data + "/mwall.gd");
  writefile(data, "mwall.gd", readfile(std::string(QUIN_DATA_DIR) + "/mwall.gd") + "x");
  std::string other = datahash(data);
  struct {
    const char *what;
    std::string file;
    std::vector<std::string> args;
    std::string says;
  } cases[] = {
      {"another version", writefile(live, "older.qrp", older), {},
       "was made by quintrel 0.9 with data set " + hash + "; this is quintrel "},
      {"another data set", live + "/rec.qrp", {"--data", data},
       "with data set " + hash + "; this is " + PC_VERSION + " with data set " + other + " in " + data},
      {"no header", writefile(live, "bare.txt", std::regex_replace(text, std::regex("# replay [^\n]*\n"), "")), {},
       "has no replay header (an older recording): play it with --headless --script FILE"},
  };
  for (auto &c : cases) {
    std::vector<std::string> args = {"--replay", c.file};
    args.insert(args.end(), c.args.begin(), c.args.end());
    std::string dir = scratchdir("refused");
    quinrun h = runquin(args, "", dir);
    EXPECT_EQ(h.code, 2) << c.what << ": " << h.out << h.err;
    EXPECT_NE(h.err.find(c.says), std::string::npos) << c.what << ": " << h.err;
    EXPECT_EQ(std::count(h.err.begin(), h.err.end(), '\n'), 1) << c.what << ": " << h.err;
    EXPECT_FALSE(exists(dir + "/debug.swp")) << c.what << ": the program ran";
  }
  // the older recording plays as it always did: a script, the seed and the arguments given
  std::string bare = scratchdir("bare");
  writebytes(bare + "/quintrel.sco", starttable());
  quinrun o = runquin({"--seed", "7", "!"}, readfile(live + "/bare.txt"), bare);
  EXPECT_EQ(o.code, 0) << o.err;
  EXPECT_EQ(readdump(bare + "/live-title.txt"), readdump(live + "/live-title.txt"));
  EXPECT_FALSE(readdump(live + "/live-title.txt").empty());
}

// A replay that does not come to its recorded end fails, saying both.
TEST(Replay, AReplayThatDoesNotGiveItsRecordedResultFails) {
  NEEDDATA();
  std::string live = scratchdir("rec");
  ASSERT_EQ(recorded(live).code, 0);
  std::string text = readfile(live + "/rec.qrp"), result = recordedresult(live + "/rec.qrp");
  struct {
    const char *what;
    std::string text;
  } cases[] = {
      {"another score", std::regex_replace(text, std::regex("result=score=[0-9]+"), "result=score=99999")},
      {"another end", std::regex_replace(text, std::regex("\n# replay exit=0\n"), "\n# replay exit=1\n")},
      {"its quit left out", std::regex_replace(text, std::regex("\n3000 key q\n"), "\n")},
  };
  for (auto &c : cases) {
    quinrun h = runquin({"--replay", writefile(live, "changed.qrp", c.text)}, "", scratchdir("replay"));
    EXPECT_EQ(h.code, 1) << c.what << ": " << h.out << h.err;
    EXPECT_NE(h.err.find("does not end as it was recorded: recorded "), std::string::npos) << c.what << ": " << h.err;
  }
}

// A replay's lines that would write files (dumps and shots where the file
// says, screenshots) write nothing; a tick past what a replay may last is
// refused before the run.
TEST(Replay, AHostileReplayWritesNoFileAndKeepsToItsBounds) {
  NEEDDATA();
  std::string live = scratchdir("rec");
  ASSERT_EQ(recorded(live).code, 0);
  std::string target = scratchdir("target");
  std::string text = readfile(live + "/rec.qrp");
  std::string evil = std::regex_replace(text, std::regex("\n150 key space\n"),
                                        "\n150 key space\n160 dump " + target + "/dump.txt\n170 shot " + target +
                                            "/shot.png\n180 screenshot\n");
  std::string dir = scratchdir("replay");
  quinrun h = runquin({"--replay", writefile(live, "evil.qrp", evil)}, "", dir);
  EXPECT_EQ(h.code, 0) << h.out << h.err;
  EXPECT_TRUE(fs::is_empty(target)) << "a line of the replay wrote a file";
  EXPECT_FALSE(exists(dir + "/screenshots"));
  std::string late = std::regex_replace(text, std::regex("\n3000 key q\n"), "\n99999999 key q\n");
  quinrun l = runquin({"--replay", writefile(live, "late.qrp", late)}, "", scratchdir("replay"));
  EXPECT_EQ(l.code, 2);
  EXPECT_NE(l.err.find("tick 99999999 is past the 8 hours a replay may last"), std::string::npos) << l.err;
}

// A session that ends in a fatal error keeps its replay and says where it
// is; replayed on the same data it meets the same error.
TEST(Replay, AFatalErrorKeepsTheReplayAndSaysWhere) {
  NEEDDATA();
  std::string data = datacopy(), live = scratchdir("rec");
  fs::remove(data + "/victory.gd");  // the game-over picture
  quinrun r = runquin({"--data", data, "--seed", "7", "--record", "rec.qrp", "!"}, GAME, live);
  ASSERT_EQ(r.code, 1) << r.out << r.err;
  EXPECT_NE(r.out.find("victory.gd"), std::string::npos) << r.out;
  EXPECT_NE(r.err.find("the replay of this session is rec.qrp: attach it to a report"), std::string::npos) << r.err;
  EXPECT_NE(readfile(live + "/rec.qrp").find("\n# replay exit=1\n"), std::string::npos);
  quinrun h = runquin({"--data", data, "--replay", live + "/rec.qrp"}, "", scratchdir("replay"));
  EXPECT_EQ(h.code, 1) << h.out << h.err;
  EXPECT_NE(h.out.find("victory.gd"), std::string::npos) << h.out;
  EXPECT_EQ(lastline(h.out), recordedresult(live + "/rec.qrp"));
}

// ---- in the window ---------------------------------------------------------------

namespace {

// A key pressed in the game's window.
bool key(const Xserver &x, const std::string &k) {
  std::string cmd = "DISPLAY=" + x.display + " xdotool search --sync --onlyvisible --name \"^Quintrel'95$\" " +
                    "windowfocus --sync key " + k + " >/dev/null 2>&1";
  return system(cmd.c_str()) == 0;
}

// The replay rec watched in the window in dir (its saves there too), with the
// dumps of script.
pid_t watch(const Xserver &x, const std::string &dir, const std::string &rec, const std::string &script) {
  writefile(dir, "dumps.txt", script);
  return startprog({QUIN_BIN, "--data", QUIN_DATA_DIR, "--save", dir, "--replay", rec, "--script", "dumps.txt"},
                   liveenv(x.display), dir);
}

}  // namespace

// A game played in the window is kept in replays/ under its score and the
// name typed for it, and needs nothing else to be watched again: in the
// window (at 8x, to its last screen, where a key closes it) and headless,
// each gives the live game's state and score file, and the result its file
// records.
TEST(WindowReplay, ALiveGameIsKeptAndReplaysInTheWindowAndHeadless) {
  NEEDDATA();
  Xserver x;
  if (!x.start()) GTEST_SKIP() << "no Xvfb here";
  ASSERT_EQ(system("command -v xdotool >/dev/null 2>&1"), 0) << "xdotool is not installed (scripts/deps.sh test)";
  std::string live = scratchdir("live");
  writebytes(live + "/quintrel.sco", starttable());
  writefile(live, "s.txt", GAME);
  quinrun r = runprog({QUIN_BIN, "--seed", "7", "--data", QUIN_DATA_DIR, "--save", live, "--script", "s.txt", "!"},
                      liveenv(x.display), live);
  ASSERT_EQ(r.code, 0) << r.out << r.err;
  std::vector<std::string> kept;
  for (auto &e : fs::directory_iterator(live + "/replays")) kept.push_back(e.path().filename().string());
  ASSERT_EQ(kept.size(), 1u);
  std::smatch m;
  ASSERT_TRUE(std::regex_match(kept[0], m, std::regex("quintrel-[0-9]{8}-[0-9]{6}-([0-9]+)-AB\\.qrp"))) << kept[0];
  std::string rec = live + "/replays/" + kept[0], result = recordedresult(rec);
  EXPECT_EQ(result.compare(0, 6 + m[1].length() + 1, "score=" + std::string(m[1]) + " "), 0) << result;

  std::string headless = scratchdir("again");
  quinrun h = runquin({"--replay", rec}, DUMPS, headless);
  EXPECT_EQ(h.code, 0) << h.out << h.err;
  EXPECT_EQ(lastline(h.out), result);

  std::string window = scratchdir("watch");
  pid_t pid = watch(x, window, rec, DUMPS);
  ASSERT_GT(pid, 0);
  EXPECT_TRUE(key(x, "plus plus plus"));  // at 8x: a faster replay is the same replay
  bool end = waitfor(window + "/stdout.txt", pid, "replay ended");
  EXPECT_TRUE(end && key(x, "space")) << "no end, or no key for it";
  quinrun w = waitlive(pid, window);
  ASSERT_EQ(w.code, 0) << w.out << w.err;
  EXPECT_NE(w.out.find("\n" + result + "\nreplay ended"), std::string::npos) << w.out;
  for (const std::string &dir : {headless, window}) {
    for (const char *d : {"play", "title"}) {
      auto a = readdump(live + "/live-" + d + ".txt"), b = readdump(dir + "/" + d + ".txt");
      EXPECT_FALSE(a.empty()) << d;
      EXPECT_EQ(a, b) << dir << ": " << d;
    }
    EXPECT_EQ(readbytes(dir + "/quintrel.sco"), readbytes(live + "/quintrel.sco")) << dir;
  }
  EXPECT_FALSE(exists(window + "/replays")) << "watching a replay recorded it again";
}

// Watching, space stops the machine's clock (a dump five seconds of play on
// is not written while it stands) and starts it again where it stood; +
// runs it faster; ESC stops the replay, with no result. None of it changes
// what the game does: the dumps are the headless replay's. (The game is left
// at the title, with a dump far off: it runs on until ESC comes.)
TEST(WindowReplay, PauseSpeedAndStopChangeNothingOfPlay) {
  NEEDDATA();
  Xserver x;
  if (!x.start()) GTEST_SKIP() << "no Xvfb here";
  ASSERT_EQ(system("command -v xdotool >/dev/null 2>&1"), 0) << "xdotool is not installed (scripts/deps.sh test)";
  std::string live = scratchdir("rec");
  writebytes(live + "/quintrel.sco", starttable());
  std::string game = std::regex_replace(GAME, std::regex("3000 key q\n"), "");
  ASSERT_EQ(runquin({"--seed", "7", "--record", "rec.qrp", "!"}, game, live).code, 5);
  const char *dumps = "200 dump a.txt\n1200 dump b.txt\n40000 dump c.txt\n";
  std::string headless = scratchdir("again");
  ASSERT_EQ(runquin({"--replay", live + "/rec.qrp"}, dumps, headless).code, 0);
  std::string dir = scratchdir("watch"), out = dir + "/stdout.txt";
  pid_t pid = watch(x, dir, live + "/rec.qrp", dumps);
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(waitfor(dir + "/a.txt", pid));
  ASSERT_TRUE(key(x, "space"));
  ASSERT_TRUE(waitfor(out, pid, "replay paused at tick "));
  // b falls due five seconds of play after a: a clock that ran on would write it meanwhile
  sleep(6);
  EXPECT_FALSE(exists(dir + "/b.txt")) << "the clock ran on while paused";
  ASSERT_TRUE(key(x, "space") && key(x, "plus") && key(x, "plus"));
  EXPECT_TRUE(waitfor(out, pid, "replay at 4x from tick "));
  ASSERT_TRUE(waitfor(dir + "/b.txt", pid));
  ASSERT_TRUE(key(x, "space"));
  ASSERT_TRUE(waitfor(out, pid, "replay paused at tick ", 2));
  ASSERT_TRUE(key(x, "Escape"));
  quinrun w = waitlive(pid, dir);
  ASSERT_EQ(w.code, 0) << w.out << w.err;
  std::smatch m;
  ASSERT_TRUE(std::regex_search(w.out, m, std::regex("\nreplay stopped at tick ([0-9]+)\n"))) << w.out;
  EXPECT_GE(std::stol(m[1]), 1200);
  EXPECT_FALSE(exists(dir + "/c.txt")) << "the replay ran on to its end";
  EXPECT_EQ(w.out.find("score="), std::string::npos) << "a stopped replay claims a result";
  for (const char *d : {"a.txt", "b.txt"}) {
    EXPECT_FALSE(readdump(dir + "/" + d).empty()) << d;
    EXPECT_EQ(readdump(dir + "/" + d), readdump(headless + "/" + d)) << d;
  }
  EXPECT_EQ(dumpvalue(dir + "/b.txt", "tick"), "1200");
}
