// The data set the build makes: every file the game opens is there, in its
// format and within its limits, and the palette indices the screens draw
// with look as the screens mean them.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <dirent.h>

#include "drivers/digfile.h"
#include "tests/harness.h"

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

// WCAG's relative luminance of an entry as the screen shows it, and the
// contrast ratio of two entries (1 to 21).
double luminance(const std::vector<uint8_t> &p, int i) {
  const double w[3] = {0.2126, 0.7152, 0.0722};
  double l = 0;
  for (int k = 0; k < 3; k++) {
    double c = ((p[3 * i + k] * 255 + 31) / 63) / 255.0;
    l += w[k] * (c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4));
  }
  return l;
}
double ratio(const std::vector<uint8_t> &p, int a, int b) {
  double x = luminance(p, a), y = luminance(p, b);
  return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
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
  for (const char *n : {"standard.pd", "fire.pd", "fuzzle.pd", "quintrel.pd", "pavane.pd", "standard-contrast.pd",
                        "fire-contrast.pd"}) {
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

// What the colours tell apart on the play field, in both palettes: the
// "'95" over its shadow in 4, one row down and right (a shadow darker than
// its glyph), and the energy gauge, whose inside (38) reads as empty (dark,
// within 2:1 of black) with the red meter (12) on it at 3:1 or more. The
// contrast palette tells them and the name being typed (14) from the
// table's rows (1) apart by brightness, not by hue alone.
TEST(DataSet, TheColoursKeepTheirRoles) {
  NEEDDATA();
  struct Pair {
    const char *what;
    int light, dark;
    double least;
  };
  struct Case {
    const char *pd;
    std::vector<Pair> pairs;
  } cases[] = {
      {"standard.pd", {{"the '95 over its shadow", 12, 4, 1.3}, {"the meter on the empty gauge", 12, 38, 3}}},
      {"standard-contrast.pd",
       {{"the '95 over its shadow", 12, 4, 1.8},
        {"the meter on the empty gauge", 12, 38, 4.5},
        {"the name typed over the table's rows", 14, 1, 1.5}}},
  };
  for (const Case &c : cases) {
    std::vector<uint8_t> p = palette(c.pd);
    ASSERT_EQ(p.size(), 768u) << c.pd;
    for (const Pair &q : c.pairs) {
      EXPECT_GT(luminance(p, q.light), luminance(p, q.dark)) << c.pd << ": " << q.what << ": the wrong way round";
      EXPECT_GE(ratio(p, q.light, q.dark), q.least) << c.pd << ": " << q.what;
      printf("[  NOTE    ] %s: %s at %.2f:1\n", c.pd, q.what, ratio(p, q.light, q.dark));
    }
    EXPECT_LE(ratio(p, 38, 0), 2.0) << c.pd << ": the empty gauge looks lit";
  }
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
