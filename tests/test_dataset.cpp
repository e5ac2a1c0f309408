// The data set the build makes: every file the game opens is there, in its
// format and within its limits, and the palette indices the screens draw
// with look as the screens mean them.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <dirent.h>

#include "drivers/digfile.h"
#include "gfx/vga256.h"
#include "platform/machine/dac.h"
#include "tests/harness.h"
#include "tests/test_png.h"

namespace {

std::string datafile(const std::string &name) { return std::string(QUIN_DATA_DIR) + "/" + name; }

struct Pic {
  std::string name;
  int w, h;
  bool exact;
};

// The pictures and their sizes, from where the screens show them.
std::vector<Pic> pictures() {
  std::vector<Pic> v;
  auto frames = [&](const std::string &stem, int n) {
    for (int i = 0; i < n; i++) v.push_back({stem + std::to_string(i) + ".gd", 12, 12, true});
  };
  v.push_back({"mwall.gd", 12, 12, true});
  v.push_back({"shot.gd", 12, 12, true});
  frames("ship", 3), frames("rock", 9), frames("mush", 9), frames("snake", 10), frames("exp", 4);
  frames("spider", 8), frames("bee", 3);
  v.push_back({"fireship.gd", 12, 12, true});
  for (const char *s : {"fuzzle.gd", "quintrel.gd", "pavane.gd", "title.gd", "victory.gd", "backgnd0.gd"})
    v.push_back({s, 320, 200, true});
  v.push_back({"quin.gd", 34, 10, false});         // status bar at (22, 2)
  v.push_back({"score0.gd", 12, 12, false});       // x = 161 to 172
  v.push_back({"score1.gd", 14, 12, false});       // x = 172 to 186
  v.push_back({"level0.gd", 12, 12, false});
  v.push_back({"level1.gd", 14, 12, false});
  v.push_back({"ship-icn.gd", 14, 10, false});     // at (275, 1)
  v.push_back({"quinbig.gd", 74, 18, false});      // inside the 80 x 21 inset
  v.push_back({"gameover.gd", 78, 42, false});     // inside the statistics panel
  for (int i = 1; i <= 4; i++) v.push_back({"ozr" + std::to_string(i) + "4.gd", 150, 120, true});
  return v;
}

std::vector<std::pair<std::string, uint32_t>> sounds() {
  std::vector<std::pair<std::string, uint32_t>> v;
  for (const char *s : {"squish", "scream", "bonk", "blag", "shot", "exp"}) v.push_back({std::string(s) + ".dig", 16000});
  for (const char *s : {"blank", "notfound", "ooh", "fuzzle", "silly", "allel", "baby", "3mice", "tele", "bonus",
                        "energy", "quintrel", "laugh", "gameover", "winner", "loser", "banjo", "music3", "music0",
                        "music2"})
    v.push_back({std::string(s) + ".dig", 64000});
  for (int i = 0; i <= 13; i++) v.push_back({"level" + std::to_string(i) + ".dig", 64000});
  for (int i = 1; i <= 4; i++) v.push_back({"ozr" + std::to_string(i) + "4.dig", 64000});
  return v;
}

std::vector<uint8_t> palette(const std::string &name) {
  std::vector<uint8_t> p;
  readbytes(datafile(name), p);
  return p;
}

// Perceived brightness of a palette entry, 0..63.
double luma(const std::vector<uint8_t> &p, int i) {
  return 0.3 * p[3 * i] + 0.59 * p[3 * i + 1] + 0.11 * p[3 * i + 2];
}

double distance(const std::vector<uint8_t> &p, int a, int b) {
  double d = 0;
  for (int k = 0; k < 3; k++) d += std::pow(p[3 * a + k] - p[3 * b + k], 2);
  return std::sqrt(d);
}

std::vector<uint8_t> samples(const std::string &name) {
  std::vector<uint8_t> s;
  readbytes(datafile(name), s);
  digunscramble(s.data(), (uint32_t)s.size());
  return s;
}

}  // namespace

TEST(DataSet, EveryPictureIsATypeZeroGdOfItsSize) {
  NEEDDATA();
  for (auto &p : pictures()) {
    std::vector<uint8_t> b;
    ASSERT_TRUE(readbytes(datafile(p.name), b)) << p.name << " is missing";
    ASSERT_GE(b.size(), 3u) << p.name;
    EXPECT_EQ(b[0], 0) << p.name << " is not a type 0 GD file";
    int w = 2 * b[1], h = 2 * b[2];
    if (p.exact) {
      EXPECT_EQ(w, p.w) << p.name;
      EXPECT_EQ(h, p.h) << p.name;
    } else {
      EXPECT_LE(w, p.w) << p.name;
      EXPECT_LE(h, p.h) << p.name;
      EXPECT_GT(w * h, 0) << p.name;
    }
    EXPECT_EQ(b.size(), 3u + (size_t)w * h) << p.name << " holds more or fewer pixels than its header says";
  }
}

TEST(DataSet, PlayFieldSpritesKeepToTheirCell) {
  NEEDDATA();
  // Cells are 11 pixels apart: a 12th column or row would touch the next
  // cell and block the snake there. Every frame has something to show.
  for (auto &p : pictures()) {
    if (p.w != 12 || !p.exact || p.name.rfind("exp", 0) == 0) continue;
    std::vector<uint8_t> b;
    ASSERT_TRUE(readbytes(datafile(p.name), b));
    int ink = 0;
    for (int i = 0; i < 12; i++) {
      EXPECT_EQ(b[3 + 11 * 12 + i], 0) << p.name << " reaches into row 11";
      EXPECT_EQ(b[3 + i * 12 + 11], 0) << p.name << " reaches into column 11";
    }
    for (size_t i = 3; i < b.size(); i++) ink += b[i] != 0;
    EXPECT_GT(ink, p.name == "shot.gd" ? 6 : 20) << p.name << " is nearly empty";
  }
}

TEST(DataSet, PalettesAre768SixBitValues) {
  NEEDDATA();
  for (const char *n : {"standard.pd", "fire.pd", "fuzzle.pd", "quintrel.pd", "pavane.pd"}) {
    std::vector<uint8_t> p = palette(n);
    ASSERT_EQ(p.size(), 768u) << n;
    for (size_t i = 0; i < p.size(); i++) ASSERT_LT(p[i], 64) << n << " byte " << i;
  }
}

TEST(DataSet, StandardPaletteLooksAsTheScreensMeanIt) {
  NEEDDATA();
  std::vector<uint8_t> p = palette("standard.pd");
  ASSERT_EQ(p.size(), 768u);
  EXPECT_EQ(luma(p, 0), 0);
  EXPECT_GT(luma(p, 15), 60) << "15 is the white ink";
  // Bevels: the status bar's light edge above its fill above its dark edge;
  // a panel's upper edge (28) above its lower (20), both above its dark fill,
  // so that its light inks read (an inset has them the other way round).
  EXPECT_GT(luma(p, 74), luma(p, 70) + 4);
  EXPECT_GT(luma(p, 70), luma(p, 66) + 4);
  EXPECT_GT(luma(p, 28), luma(p, 20) + 4);
  EXPECT_GT(luma(p, 20), luma(p, 24) + 4);
  EXPECT_LT(luma(p, 22), luma(p, 24)) << "the inset is darker than the panel";
  EXPECT_LT(luma(p, 16), 8) << "16 is the shadow";
  // Inks stand out on the fills they are printed on.
  EXPECT_GT(std::fabs(luma(p, 15) - luma(p, 70)), 25) << "white on the status bar";
  EXPECT_GT(std::fabs(luma(p, 15) - luma(p, 24)), 20) << "white on the panel";
  EXPECT_GT(std::fabs(luma(p, 1) - luma(p, 24)), 15) << "the dark ink on the panel";
  EXPECT_GT(std::fabs(luma(p, 14) - luma(p, 37)), 25) << "yellow on the name-entry bar";
  EXPECT_GT(distance(p, 12, 38), 30) << "the energy meter in its gauge";
  EXPECT_GT(distance(p, 2, 22), 20) << "green on the inset";
  // The named colours are what they say.
  EXPECT_GT(p[3 * 12], 50) << "12 is a bright red";
  EXPECT_LT(p[3 * 12 + 1], 30);
  EXPECT_GT(p[3 * 4], p[3 * 4 + 1] + 20) << "4 is a dark red";
  EXPECT_LT(luma(p, 4), luma(p, 12));
  EXPECT_GT(p[3 * 2 + 1], p[3 * 2] + 20) << "2 is green";
  EXPECT_GT(p[3 * 14] + p[3 * 14 + 1], 100) << "14 is yellow";
  EXPECT_LT(p[3 * 14 + 2], 40);
  for (int i = 24; i <= 31; i++) EXPECT_GT(luma(p, i), 15) << "star colour " << i << " on black";
  for (int i = 116; i <= 127; i++) EXPECT_GT(luma(p, i), 35) << "spark colour " << i;
}

TEST(DataSet, CollisionIdsAreDistinctColours) {
  NEEDDATA();
  // The game-over 'c' screen shows the collision page as colours.
  std::vector<uint8_t> p = palette("standard.pd");
  ASSERT_EQ(p.size(), 768u);
  std::vector<int> ids = {0, 1, 2, 3, 5, 9, 110, 150, 151, 200};
  for (size_t a = 0; a < ids.size(); a++)
    for (size_t b = a + 1; b < ids.size(); b++)
      EXPECT_GT(distance(p, ids[a], ids[b]), 12) << ids[a] << " and " << ids[b] << " look alike";
  for (int i = 100; i <= 119; i++) EXPECT_GT(luma(p, i), 8) << "segment id " << i << " is visible on black";
}

TEST(DataSet, FirePaletteRisesFromBlackToWhite) {
  NEEDDATA();
  std::vector<uint8_t> p = palette("fire.pd");
  ASSERT_EQ(p.size(), 768u);
  EXPECT_EQ(luma(p, 0), 0);
  EXPECT_GT(luma(p, 255), 60);
  for (int i = 1; i < 256; i++) EXPECT_GE(luma(p, i) + 0.5, luma(p, i - 1)) << "heat " << i;
  EXPECT_GT(p[3 * 64], p[3 * 64 + 1] + 10) << "low heat is red";
  EXPECT_GT(luma(p, 200), 45) << "the victory text (heat 200) reads on the dark pit";
}

TEST(DataSet, SoundsFitTheirSlots) {
  NEEDDATA();
  for (auto &s : sounds()) {
    std::vector<uint8_t> b;
    ASSERT_TRUE(readbytes(datafile(s.first), b)) << s.first << " is missing";
    EXPECT_GT(b.size(), 0u) << s.first;
    EXPECT_LE(b.size(), s.second) << s.first << " is longer than its slot";
  }
  std::vector<uint8_t> blank = samples("blank.dig");
  EXPECT_GT(blank.size(), 700u) << "the idle sound must outlast the refill's 700 bytes";
  for (uint8_t v : blank) ASSERT_EQ(v, 128) << "blank.dig is not silent";
}

TEST(DataSet, SoundsAreNotSilentAndDoNotClip) {
  NEEDDATA();
  for (auto &s : sounds()) {
    if (s.first == "blank.dig") continue;
    std::vector<uint8_t> v = samples(s.first);
    int peak = 0, clipped = 0;
    for (uint8_t x : v) peak = std::max(peak, std::abs(x - 128)), clipped += x == 0 || x == 255;
    EXPECT_GT(peak, 40) << s.first << " is too quiet";
    EXPECT_EQ(clipped, 0) << s.first << " clips";
  }
}

TEST(DataSet, SoundsEndInSilenceThatMayBeCut) {
  NEEDDATA();
  // The refill restarts the idle slot (or the music loop) with 90 to 700
  // bytes still to play; those bytes are silent, so nothing clicks.
  for (auto &s : sounds()) {
    std::vector<uint8_t> v = samples(s.first);
    ASSERT_GT(v.size(), 700u) << s.first;
    for (size_t i = v.size() - 700; i < v.size(); i++) ASSERT_EQ(v[i], 128) << s.first << " at " << i;
  }
}

// The face gallery shows a new face every 250 ms and starts its voice anew
// (as it always did), so each face's voice is a bark that is whole within
// 250 ms: it starts at once and has died away before it would be cut.
TEST(DataSet, FaceVoicesAreWholeWithinAQuarterSecond) {
  NEEDDATA();
  const size_t cut = 11111 / 4;
  for (int i = 1; i <= 4; i++) {
    std::string n = "ozr" + std::to_string(i) + "4.dig";
    std::vector<uint8_t> v = samples(n);
    size_t first = v.size(), last = 0;
    int peak = 0;
    for (size_t k = 0; k < v.size(); k++)
      if (std::abs(v[k] - 128) > 2) first = std::min(first, k), last = k, peak = std::max(peak, std::abs(v[k] - 128));
    ASSERT_LT(first, v.size()) << n << " is silent";
    printf("%s: heard from %.0f to %.0f ms\n", n.c_str(), first * 1000.0 / 11111, last * 1000.0 / 11111);
    EXPECT_LT(first, 11111u / 50) << n << " starts late";
    EXPECT_LT(last, cut) << n << " is still sounding when the next face cuts it";
    EXPECT_GT(last - first, 11111u / 10) << n << " is shorter than a word";
    EXPECT_GT(peak, 60) << n;
  }
}

TEST(DataSet, MusicLoopsRestartFromSilence) {
  NEEDDATA();
  for (const char *n : {"music3.dig", "music0.dig", "music2.dig"}) {
    std::vector<uint8_t> v = samples(n);
    ASSERT_GT(v.size(), 3 * 11111u) << n << " is shorter than three seconds";
    EXPECT_LE(std::abs(v[0] - 128), 2) << n << " starts with a step";
    int peak = 0;
    for (size_t i = 0; i < v.size() - 700; i++) peak = std::max(peak, std::abs(v[i] - 128));
    EXPECT_GT(peak, 60) << n;
  }
}

TEST(DataSet, TheLevelFanfaresDiffer) {
  NEEDDATA();
  std::vector<std::vector<uint8_t>> all;
  for (int i = 0; i <= 13; i++) {
    all.push_back(samples("level" + std::to_string(i) + ".dig"));
    for (int j = 0; j < i; j++) EXPECT_NE(all[i], all[j]) << "level" << i << " is level" << j;
  }
}

TEST(DataSet, TheBuildIsReproducible) {
  NEEDDATA();
#ifndef QUINTOOL_BIN
  GTEST_SKIP() << "quintool is not built";
#else
  // A second build from the same sources gives the same files, byte for byte.
  std::string dir = scratchdir("rebuild");
  quinrun r = runprog({QUINTOOL_BIN, "build-assets", std::string(QUIN_SRC_DIR) + "/assets", dir + "/data"}, {}, dir);
  ASSERT_EQ(r.code, 0) << r.err;
  auto names = [](const std::string &d) {
    std::vector<std::string> v;
    if (DIR *h = opendir(d.c_str())) {
      while (dirent *e = readdir(h))
        if (e->d_name[0] != '.') v.push_back(e->d_name);
      closedir(h);
    }
    std::sort(v.begin(), v.end());
    return v;
  };
  // every file of the fresh build, the same in the built data set (which may
  // also hold what a player's runs saved there: scores, swap files)
  std::vector<std::string> b = names(dir + "/data");
  EXPECT_GT(b.size(), 100u);
  for (auto &n : b) EXPECT_EQ(readfile(datafile(n)), readfile(dir + "/data/" + n)) << n << " differs";
#endif
}

namespace {

// ---- contrast of every text on the screen it is drawn on ------------------------------

// WCAG's relative luminance of an sRGB colour, and the contrast of two.
double luminance(const uint8_t *rgb) {
  double l[3];
  for (int k = 0; k < 3; k++) {
    double c = rgb[k] / 255.0;
    l[k] = c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  }
  return 0.2126 * l[0] + 0.7152 * l[1] + 0.0722 * l[2];
}

double contrast(const uint8_t *a, const uint8_t *b) {
  double x = luminance(a), y = luminance(b);
  return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}

// A text as the game prints it: the string ('?' for a character that varies
// from run to run), the top-left of its first cell, its ink, and the colour
// and offset of a drop shadow printed under it (-1 for none). pal is the
// palette on the screen then (nullptr: the VGA's own, at boot).
struct Text {
  const char *shot;  // golden session/shot
  std::string s;
  int x, y, ink;
  const char *pal;
  int shadow = -1, sdx = 0, sdy = 0;
};

const char *STD = "standard.pd";

std::vector<Text> texts() {
  std::vector<Text> v;
  // The boot log, at boot and as the statistics panel's 'd' shows it.
  for (const char *shot : {"a/bootlog.png", "b/debug.png"}) {
    const char *pal = shot[0] == 'a' ? nullptr : STD;
    v.push_back({shot, "   QUINTREL'95   ", 0, 1, 14, pal});
    v.push_back({shot, " v0.95 beta  Fuzzle Software 1995", 102, 1, 15, pal});
    v.push_back({shot, "[Preparing the QUIN-OS/95 Game Operating System]", 0, 13, 15, pal});
    v.push_back({shot, "Grabbing Timer Interrupt.....", 0, 25, 7, pal});
  }
  v.push_back({"b/debug.png", "Overloads: ", 0, 193, 15, STD});
  // The title's panel, with each speed.
  v.push_back({"a/title.png", "this is a", 133, 90, 4, STD});
  v.push_back({"a/title.png", "beta version!", 121, 98, 4, STD});
  v.push_back({"a/title.png", "ESC to Exit", 127, 140, 8, STD});
  v.push_back({"a/title.png", "1-3 Set Speed", 121, 120, 20, STD});
  v.push_back({"a/title.png", " SPC to play", 121, 130, 15, STD});
  v.push_back({"a/title.png", "Speed: Normal", 121, 110, 2, STD});
  v.push_back({"a/fast.png", "Speed: Fast! ", 121, 110, 2, STD});
  v.push_back({"a/slow.png", "Speed: Slow..", 121, 110, 2, STD});
  // The status bar.
  v.push_back({"a/play.png", "'95", 57, 3, 12, STD, 4, 1, 1});
  v.push_back({"a/play.png", "??????", 187, 3, 15, STD});
  v.push_back({"a/play.png", "??", 257, 3, 15, STD});
  v.push_back({"a/play.png", "??", 290, 3, 15, STD});
  v.push_back({"a/play.png", "?", 312, 3, 15, STD});
  // A lost ship: the face gallery and the plain panel.
  v.push_back({"b/gallery.png", "Gotch-Ya!", 130, 40, 12, STD, 16, 1, 1});
  v.push_back({"b/gallery.png", "I, Cirzo, laugh at you!", 91, 175, 2, STD, 16, 1, 1});
  v.push_back({"c/panel.png", "Gotch-Ya!", 130, 40, 12, STD, 16, 1, 1});
  // The creature's victory, in the fire's palette.
  const char *fire[] = {"The Quintrel has defeated you!", "Slowly you decend into the fiery pit...",
                        "Basicly, You is Toast Buddy!"};
  for (int i = 0; i < 3; i++)
    v.push_back({"b/fire.png", fire[i], (320 - 6 * (int)strlen(fire[i])) / 2, 78 + 8 * i, 200, "fire.pd"});
  // The statistics panel and what its keys show.
  for (const char *shot : {"a/stats.png", "b/panel.png"}) {
    v.push_back({shot, "SHOTS: ????", 128, 105, 15, STD, 16, -1, -1});
    v.push_back({shot, "KILLS: ????", 128, 120, 15, STD, 16, -1, -1});
    v.push_back({shot, "RATIO: ???%", 128, 135, 15, STD, 16, -1, -1});
  }
  const char *points[] = {"150 pt", "100 pt", " 50 pt", " 10 pt", "  5 pt"};
  for (int i = 0; i < 5; i++) v.push_back({"b/legend.png", points[i], 165, 63 + 15 * i, 1, STD});
  for (int c = 0; c < 26; c++)
    for (int r = 0; r <= 17; r++) v.push_back({"b/mush.png", "??", 12 * c, 6 * r, 15, STD});
  // The high-score table, with and without a name being typed.
  for (const char *shot : {"a/entry.png", "a/table.png", "b/hiscore.png"}) {
    v.push_back({shot, "      High Scores      ", 91, 39, 2, STD});
    v.push_back({shot, "   Name    Score  Level", 91, 56, 15, STD});
    for (int i = 0; i < 10; i++)
      if (strcmp(shot, "a/entry.png")) v.push_back({shot, std::string(23, '?'), 91, 72 + 8 * i, 1, STD});
  }
  v.push_back({"a/entry.png", "??????????", 91, 72, 14, STD});
  return v;
}

// Three sessions that reach every screen with a text, replayed once for all
// the checks that read their shots: a whole game from the boot log to the
// name entry; a lost ship's faces, the fire and each of the statistics
// panel's screens; the plain panel of "-cirzo".
struct Session {
  const char *name;
  std::vector<std::string> args;
  const char *script;
};

const std::string &sessionshots() {
  static std::string root;
  if (!root.empty()) return root;
  root = scratchdir("contrast");
  static const Session sessions[] = {
      {"a", {"--seed", "11", "--max-ticks", "6600", "--nosound"},
       "50 shot bootlog.png\n100 key space\n2100 shot title.png\n2110 key 1\n2160 shot fast.png\n"
       "2210 key 3\n2260 shot slow.png\n2310 key 1\n2350 key space\n2360 mouse 320 170\n2600 down 1\n"
       "2800 shot play.png\n3500 key k\n3900 key k\n4300 key k\n4500 up 1\n5700 key x\n6000 shot stats.png\n"
       "6100 key space\n6440 shot entry.png\n6450 key enter\n6550 shot table.png\n"},
      {"b", {"--seed", "3", "--max-ticks", "7416", "--nosound", "!"},
       "700 key space\n1500 mouse 260 4\n3116 shot gallery.png\n3316 key x\n3616 key esc\n4416 shot fire.png\n"
       "4716 key x\n5016 shot panel.png\n5116 key s\n5916 shot legend.png\n5966 key x\n6066 key m\n"
       "6166 shot mush.png\n6216 key x\n6316 key d\n6416 shot debug.png\n6466 key x\n6566 key h\n"
       "7316 shot hiscore.png\n"},
      {"c", {"--seed", "3", "--max-ticks", "3216", "--nosound", "!", "-cirzo"},
       "700 key space\n1500 mouse 260 4\n3116 shot panel.png\n"},
  };
  for (const Session &x : sessions) {
    std::string dir = root + "/" + x.name;
    std::filesystem::create_directories(dir);
    quinrun r = runquin(x.args, x.script, dir);
    EXPECT_EQ(r.code, 3) << x.name << r.err;
  }
  return root;
}

struct Seen {
  double worst = 1e9;  // the lowest contrast against a pixel around the ink
  uint8_t bg[3] = {0, 0, 0};
  std::string err;     // what is not as the text says
};

// Finds the text on the shot and measures its ink against every pixel of
// its cells that is neither ink nor shadow.
Seen measure(const Text &t, const std::vector<uint8_t> &px, const uint8_t *ink) {
  Seen s;
  int n = (int)t.s.size();
  std::vector<uint8_t> mask(320 * 200, 0);  // 1 ink, 2 shadow
  auto at = [&](int x, int y) { return &px[(size_t)(y * 320 + x) * 3]; };
  auto isink = [&](int x, int y) { return !memcmp(at(x, y), ink, 3); };
  int inked = 0;
  for (int i = 0; i < n; i++)
    for (int r = 0; r < FONTYS; r++)
      for (int k = 0; k < FONTXS; k++) {
        int x = t.x + 6 * i + k, y = t.y + r;
        char c = t.s[i];
        if (c >= 'a' && c <= 'z') c = (char)(c - 'a' + 'A');
        bool want = c == '?' ? isink(x, y) : FONT[(c - 32) * 36 + r * 6 + k] != 0;
        if (want && !isink(x, y) && s.err.empty())
          s.err = "no ink at " + std::to_string(x) + "," + std::to_string(y) + " (char " + std::to_string(i) + ")";
        if (want) mask[y * 320 + x] = 1, inked++;
      }
  if (t.shadow >= 0)
    for (int y = 0; y < 200; y++)
      for (int x = 0; x < 320; x++)
        if (mask[y * 320 + x] == 1) {
          int sx = x + t.sdx, sy = y + t.sdy;
          if (sx >= 0 && sx < 320 && sy >= 0 && sy < 200 && !mask[sy * 320 + sx]) mask[sy * 320 + sx] = 2;
        }
  if (!inked) return s;
  for (int y = t.y; y < t.y + FONTYS; y++)
    for (int x = t.x; x < t.x + 6 * n; x++)
      if (!mask[y * 320 + x] && !isink(x, y)) {
        double c = contrast(ink, at(x, y));
        if (c < s.worst) s.worst = c, memcpy(s.bg, at(x, y), 3);
      }
  return s;
}

}  // namespace

// Every text the program prints is read at 3:1 or better (WCAG's contrast
// ratio) against each pixel around its ink, on the screen it is printed on:
// the golden sessions' shots, so the pictures, panels and palettes are the
// ones the player sees.
TEST(DataSet, EveryTextStandsOutAtThreeToOne) {
  NEEDDATA();
  const std::string &root = sessionshots();
  std::map<std::string, std::vector<uint8_t>> shots;
  int checked = 0;
  for (const Text &t : texts()) {
    auto &px = shots[t.shot];
    if (px.empty()) px = readshot(root + "/" + t.shot);
    ASSERT_FALSE(px.empty()) << t.shot << " was not taken";
    uint8_t ink[3];
    if (t.pal) {
      std::vector<uint8_t> p = palette(t.pal);
      ASSERT_EQ(p.size(), 768u);
      for (int k = 0; k < 3; k++) ink[k] = dac8(p[3 * t.ink + k]);
    } else {  // the VGA's own palette: the ink as the shot has it
      size_t i = t.s.find_first_not_of(' ');
      ASSERT_NE(i, std::string::npos);
      const uint8_t *g = FONT + (toupper((uint8_t)t.s[i]) - 32) * 36;
      int k = 0;
      while (k < 35 && !g[k]) k++;
      memcpy(ink, &px[(size_t)((t.y + k / 6) * 320 + t.x + 6 * (int)i + k % 6) * 3], 3);
    }
    Seen s = measure(t, px, ink);
    EXPECT_EQ(s.err, "") << t.shot << ": \"" << t.s << "\" at " << t.x << "," << t.y << " in colour " << t.ink;
    if (s.worst > 1e8) continue;
    checked++;
    EXPECT_GE(s.worst, 3.0) << t.shot << ": \"" << t.s << "\" at " << t.x << "," << t.y << " in colour " << t.ink
                            << " is " << s.worst << ":1 against rgb(" << (int)s.bg[0] << "," << (int)s.bg[1] << ","
                            << (int)s.bg[2] << ")";
  }
  EXPECT_GT(checked, 400);
}

// The two spiders crawling over the title's night sky stand out from it at
// 3:1 or better (WCAG's ratio for graphics): the mean luminance of each walk
// frame's pixels against the mean of the sky they cross.
TEST(DataSet, TitleSpidersStandOutFromTheSky) {
  NEEDDATA();
  std::vector<uint8_t> p = palette("standard.pd"), title, spider;
  ASSERT_EQ(p.size(), 768u);
  auto lum = [&](uint8_t i) {
    uint8_t rgb[3];
    for (int k = 0; k < 3; k++) rgb[k] = dac8(p[3 * i + k]);
    return luminance(rgb);
  };
  ASSERT_TRUE(readbytes(datafile("title.gd"), title));
  ASSERT_EQ(title.size(), 3u + 64000u);
  double sky = 0;
  int n = 0;
  for (int y = 40; y < 120; y++)  // below the name, above the meadow, beside the panel
    for (int x = 0; x < 320; x++)
      if (x < 100 || x >= 220) sky += lum(title[3 + y * 320 + x]), n++;
  sky /= n;
  for (int f : {0, 1, 2, 5, 6, 7}) {
    ASSERT_TRUE(readbytes(datafile("spider" + std::to_string(f) + ".gd"), spider));
    double ink = 0;
    int m = 0;
    for (size_t i = 3; i < spider.size(); i++)
      if (spider[i]) ink += lum(spider[i]), m++;
    ASSERT_GT(m, 0);
    ink /= m;
    double ratio = (std::max(ink, sky) + 0.05) / (std::min(ink, sky) + 0.05);
    EXPECT_GE(ratio, 3.0) << "spider frame " << f << ": " << ratio << ":1 on the sky";
  }
}
