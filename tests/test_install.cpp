// `cmake --install` of this build staged under a DESTDIR: every file in its
// place, the desktop entry and the metadata valid, the manual complete, and
// the installed game finding its data set from anywhere.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <regex>
#include <set>

#include "tests/harness.h"
#include "tests/test_png.h"

namespace {

bool isfile(const std::string &p) {
  struct stat st;
  return stat(p.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The build installed once under a fresh DESTDIR with the prefix /usr/local.
struct Staged {
  std::string root, prefix;
  quinrun run;
};
const Staged &staged() {
  static Staged s = [] {
    Staged t;
    t.root = scratchdir("install");
    t.prefix = t.root + "/usr/local";
    t.run = runprog({QUIN_CMAKE, "--install", QUIN_BUILD_DIR, "--prefix", "/usr/local"}, {"DESTDIR=" + t.root},
                    t.root);
    return t;
  }();
  return s;
}

bool have(const char *tool) { return system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0; }

// A headless run that boots without the logs and shoots the title screen.
const char *TITLESHOT = "700 shot title.png\n";

}  // namespace

TEST(Install, PutsEveryFileInItsPlace) {
  const Staged &s = staged();
  ASSERT_EQ(s.run.code, 0) << s.run.out << s.run.err;
  for (const char *f : {"bin/quintrel", "share/quintrel95/standard.pd", "share/quintrel95/ship1.gd",
                        "share/quintrel95/gameover.dig", "share/applications/quintrel95.desktop",
                        "share/metainfo/quintrel95.metainfo.xml", "share/man/man6/quintrel.6"})
    EXPECT_TRUE(isfile(s.prefix + "/" + f)) << f;
  struct stat st;
  ASSERT_EQ(stat((s.prefix + "/bin/quintrel").c_str(), &st), 0);
  EXPECT_TRUE(st.st_mode & S_IXUSR);
  // only the data set goes with it, never what a run left beside it
  for (const auto &e : std::filesystem::directory_iterator(s.prefix + "/share/quintrel95")) {
    std::string ext = e.path().extension().string();
    EXPECT_TRUE(ext == ".gd" || ext == ".pd" || ext == ".dig") << e.path();
  }
  // the icon at each size: square, that size, the ship on a clear ground
  for (int size : {16, 32, 48, 64, 128, 256}) {
    std::string dim = std::to_string(size) + "x" + std::to_string(size);
    std::string icon = s.prefix + "/share/icons/hicolor/" + dim + "/apps/quintrel95.png";
    int w = 0, h = 0;
    std::vector<uint8_t> px = readpng(icon, w, h);
    ASSERT_FALSE(px.empty()) << icon;
    EXPECT_EQ(w, size);
    EXPECT_EQ(h, size);
    long lit = 0;
    for (size_t i = 0; i < px.size(); i += 3) lit += (px[i] | px[i + 1] | px[i + 2]) != 0;
    EXPECT_GT(lit, (long)size * size / 5) << dim;
    EXPECT_LT(lit, (long)size * size * 4 / 5) << dim;
  }
}

// The world table's server, where this build has one, beside the game it
// verifies with (its default verifier), with its documentation.
TEST(Install, TheScoreServerBesideTheGame) {
  if (!QUIN_SCORES_BUILT) GTEST_SKIP() << "this build has no quintrel-scores (scripts/deps.sh scores)";
  const Staged &s = staged();
  ASSERT_EQ(s.run.code, 0) << s.run.out << s.run.err;
  for (const char *f : {"bin/quintrel-scores", "share/doc/quintrel95/scores.md"})
    EXPECT_TRUE(isfile(s.prefix + "/" + f)) << f;
  quinrun h = runprog({s.prefix + "/bin/quintrel-scores", "--help"}, {}, s.root);
  EXPECT_EQ(h.code, 0) << h.err;
  EXPECT_NE(h.out.find("--verifier"), std::string::npos) << h.out;
  EXPECT_EQ(readfile(s.prefix + "/share/doc/quintrel95/scores.md"), readfile(QUIN_SRC_DIR "/docs/scores.md"));
}

TEST(Install, DesktopEntryAndMetadataValidate) {
  const Staged &s = staged();
  ASSERT_EQ(s.run.code, 0) << s.run.err;
  ASSERT_TRUE(have("desktop-file-validate")) << "desktop-file-utils is not installed (scripts/deps.sh test)";
  ASSERT_TRUE(have("appstreamcli")) << "appstream is not installed (scripts/deps.sh test)";
  quinrun d = runprog({"desktop-file-validate", s.prefix + "/share/applications/quintrel95.desktop"}, {}, s.root);
  EXPECT_EQ(d.code, 0) << d.out << d.err;
  EXPECT_EQ(d.out + d.err, "");  // not even a hint
  quinrun m = runprog({"appstreamcli", "validate", "--no-net", "--pedantic",
                       s.prefix + "/share/metainfo/quintrel95.metainfo.xml"},
                      {}, s.root);
  EXPECT_EQ(m.code, 0) << m.out << m.err;
  std::string meta = readfile(s.prefix + "/share/metainfo/quintrel95.metainfo.xml");
  EXPECT_NE(meta.find("<launchable type=\"desktop-id\">quintrel95.desktop</launchable>"), std::string::npos);
  EXPECT_TRUE(std::regex_search(meta, std::regex("<image>[^<]+\\.png</image>")));
  std::string desk = readfile(s.prefix + "/share/applications/quintrel95.desktop");
  EXPECT_NE(desk.find("\nExec=quintrel\n"), std::string::npos);
  EXPECT_NE(desk.find("\nIcon=quintrel95\n"), std::string::npos);
}

// Every option --help lists has its entry in the manual, which formats cleanly.
TEST(Install, ManualListsEveryOption) {
  const Staged &s = staged();
  ASSERT_EQ(s.run.code, 0) << s.run.err;
  std::string man = readfile(s.prefix + "/share/man/man6/quintrel.6");
  quinrun help = runprog({QUIN_BIN, "--help"}, {}, "");
  ASSERT_EQ(help.code, 0);
  std::set<std::string> opts;
  std::regex opt("\n  (--[a-z-]+)");
  for (std::sregex_iterator i(help.out.begin(), help.out.end(), opt), e; i != e; ++i) opts.insert((*i)[1]);
  EXPECT_GT(opts.size(), 10u) << help.out;
  for (auto &o : opts) {
    std::string roff = std::regex_replace(o, std::regex("-"), "\\-");
    EXPECT_NE(man.find(".BI " + roff + " "), man.find(".B " + roff + "\n")) << o << " is not in the manual";
  }
  for (const char *section : {".SH OPTIONS", ".SH KEYS", ".SH FILES"})
    EXPECT_NE(man.find(section), std::string::npos) << section;
  if (have("groff")) {
    quinrun g = runprog({"groff", "-man", "-ww", "-z", s.prefix + "/share/man/man6/quintrel.6"}, {}, s.root);
    EXPECT_EQ(g.code, 0);
    EXPECT_EQ(g.err, "") << "groff's warnings";
  }
}

// The installed game, run from a directory of its own with no --data, finds
// the data set beside its binary and shows what the build's game shows; so
// does the build tree's binary, from its data/ directory.
TEST(Install, InstalledAndBuildTreeBinariesFindTheirData) {
  NEEDDATA();
  const Staged &s = staged();
  ASSERT_EQ(s.run.code, 0) << s.run.err;
  quinrun ref = runquin({"--max-ticks", "720", "!"}, TITLESHOT);
  ASSERT_EQ(ref.code, 3) << ref.err;
  std::vector<uint8_t> want = readbytes(ref.dir + "/title.png");
  ASSERT_FALSE(want.empty());
  for (std::string bin : {s.prefix + "/bin/quintrel", std::string(QUIN_BIN)}) {
    std::string dir = scratchdir("installed");
    writefile(dir, "s.txt", TITLESHOT);
    quinrun r = runprog({bin, "--headless", "--save", dir, "--script", "s.txt", "--max-ticks", "720", "!"}, {}, dir);
    EXPECT_EQ(r.code, 3) << bin << r.out << r.err;
    EXPECT_EQ(readbytes(dir + "/title.png"), want) << bin;
  }
}
