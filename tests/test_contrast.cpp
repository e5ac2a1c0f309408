// Contrast on the screens the player sees: every text the program prints
// against the pixels around its ink, and the title's spiders against the
// sky they cross, in the data set's pictures and palettes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "gfx/font.h"
#include "platform/machine/dac.h"
#include "tests/harness.h"
#include "tests/test_png.h"

namespace {

std::string datafile(const std::string &name) { return std::string(QUIN_DATA_DIR) + "/" + name; }

std::vector<uint8_t> palette(const std::string &name) {
  std::vector<uint8_t> p;
  readbytes(datafile(name), p);
  return p;
}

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

// The two palettes: the data set's file for each the program loads, and the
// least contrast each promises for every text.
struct Palette {
  const char *name;  // as --palette takes it
  double least;
  std::string pd(const char *file) const {
    std::string f = file;
    return strcmp(name, "standard") ? f.substr(0, f.size() - 3) + "-contrast.pd" : f;
  }
};
const Palette PALETTES[] = {{"standard", 3.0}, {"contrast", 4.5}};

const std::string &sessionshots(const Palette &pal) {
  static std::map<std::string, std::string> roots;
  std::string &root = roots[pal.name];
  if (!root.empty()) return root;
  root = scratchdir(std::string("contrast-") + pal.name);
  static const Session sessions[] = {
      {"a", {"--seed", "11", "--max-ticks", "6600", "--nosound"},
       "50 shot bootlog.png\n100 key space\n2100 shot title.png\n2110 key 1\n2160 shot fast.png\n"
       "2210 key 3\n2260 shot slow.png\n2310 key 1\n2350 key space\n2360 mouse 320 170\n2600 down 1\n"
       "2800 shot play.png\n3500 key k\n3900 key k\n4300 key k\n4500 up 1\n5700 key x\n6000 shot stats.png\n"
       "6100 key space\n6440 shot entry.png\n6450 key enter\n6550 shot table.png\n"},
      {"b", {"--seed", "3", "--max-ticks", "7453", "--nosound", "!"},
       "723 key space\n1537 mouse 260 4\n3153 shot gallery.png\n3353 key x\n3653 key esc\n4453 shot fire.png\n"
       "4753 key x\n5053 shot panel.png\n5153 key s\n5953 shot legend.png\n6003 key x\n6103 key m\n"
       "6203 shot mush.png\n6253 key x\n6353 key d\n6453 shot debug.png\n6503 key x\n6603 key h\n"
       "7353 shot hiscore.png\n"},
      {"c", {"--seed", "3", "--max-ticks", "3253", "--nosound", "!", "-cirzo"},
       "723 key space\n1537 mouse 260 4\n3153 shot panel.png\n"},
  };
  for (const Session &x : sessions) {
    std::string dir = root + "/" + x.name;
    std::filesystem::create_directories(dir);
    std::vector<std::string> args = x.args;
    args.insert(args.end(), {"--palette", pal.name});
    quinrun r = runquin(args, x.script, dir);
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
// ratio) against each pixel around its ink, on the screen it is printed on;
// with the contrast palette at 4.5:1 or better: the golden sessions' shots
// in each palette, so the pictures, panels and palettes are the ones the
// player sees.
TEST(Contrast, EveryTextStandsOutInEachPalette) {
  NEEDDATA();
  for (const Palette &pal : PALETTES) {
    const std::string &root = sessionshots(pal);
    std::map<std::string, std::vector<uint8_t>> shots;
    int checked = 0;
    double lowest = 1e9;
    std::string where;
    for (const Text &t : texts()) {
      auto &px = shots[t.shot];
      if (px.empty()) px = readshot(root + "/" + t.shot);
      ASSERT_FALSE(px.empty()) << pal.name << ": " << t.shot << " was not taken";
      uint8_t ink[3];
      if (t.pal) {
        std::vector<uint8_t> p = palette(pal.pd(t.pal));
        ASSERT_EQ(p.size(), 768u) << pal.pd(t.pal);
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
      EXPECT_EQ(s.err, "") << pal.name << ": " << t.shot << ": \"" << t.s << "\" at " << t.x << "," << t.y
                           << " in colour " << t.ink;
      if (s.worst > 1e8) continue;
      checked++;
      if (s.worst < lowest) lowest = s.worst, where = std::string(t.shot) + " \"" + t.s + "\"";
      EXPECT_GE(s.worst, pal.least) << pal.name << ": " << t.shot << ": \"" << t.s << "\" at " << t.x << "," << t.y
                                    << " in colour " << t.ink << " is " << s.worst << ":1 against rgb("
                                    << (int)s.bg[0] << "," << (int)s.bg[1] << "," << (int)s.bg[2] << ")";
    }
    EXPECT_GT(checked, 400) << pal.name;
    printf("[  NOTE    ] %s palette: the lowest text contrast %.2f:1 (%s)\n", pal.name, lowest, where.c_str());
    fflush(stdout);
  }
}

// The two spiders crawling over the title's night sky stand out from it at
// 3:1 or better (WCAG's ratio for graphics): the mean luminance of each walk
// frame's pixels against the mean of the sky they cross.
TEST(Contrast, TitleSpidersStandOutFromTheSky) {
  NEEDDATA();
  for (const Palette &pal : PALETTES) {
  std::vector<uint8_t> p = palette(pal.pd("standard.pd")), title, spider;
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
    EXPECT_GE(ratio, 3.0) << pal.name << ": spider frame " << f << ": " << ratio << ":1 on the sky";
  }
  }
}

// The palette is the player's view, not the game: a session played with the
// contrast palette dumps the same state and prints the same as with the
// standard one at every moment, and only its pictures differ. So a replay
// plays the same whichever palette watches it.
TEST(Contrast, ThePaletteChangesOnlyTheColours) {
  NEEDDATA();
  const char *script = "723 key space\n1537 mouse 260 4\n2000 dump play.txt\n2000 shot play.png\n3153 dump lost.txt\n"
                       "3153 shot lost.png\n";
  std::map<std::string, quinrun> runs;
  for (const Palette &pal : PALETTES)
    runs[pal.name] = runquin({"--seed", "3", "--max-ticks", "3253", "--nosound", "!", "--palette", pal.name}, script);
  const quinrun &a = runs["standard"], &b = runs["contrast"];
  EXPECT_EQ(a.code, 3) << a.err;
  EXPECT_EQ(b.code, a.code);
  EXPECT_EQ(b.out, a.out);
  for (const char *d : {"play.txt", "lost.txt"}) {
    std::string x = readfile(a.dir + "/" + d);
    EXPECT_FALSE(x.empty()) << d;
    EXPECT_EQ(readfile(b.dir + "/" + d), x) << d;
  }
  for (const char *s : {"play.png", "lost.png"}) {
    std::vector<uint8_t> x = readshot(a.dir + "/" + s), y = readshot(b.dir + "/" + s);
    ASSERT_EQ(x.size(), 320u * 200 * 3) << s;
    ASSERT_EQ(y.size(), x.size()) << s;
    EXPECT_NE(x, y) << s << ": the contrast palette shows the standard colours";
  }
}
