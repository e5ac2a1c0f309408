// The data set's file list.
#include "tools/datalist.h"

// Numbers run from 0 and n is a count: sprites(v, "ship", 3) lists ship0.gd, ship1.gd and
// ship2.gd. The entries get standard.pd, so a sprite shown in another palette needs its own line,
// as fireship.gd has.
static void sprites(std::vector<DataFile> &v, const std::string &stem, int n) {
  for (int i = 0; i < n; i++) v.push_back({stem + std::to_string(i) + ".gd", SPRITE, 12, 12, 0, "standard.pd"});
}

// Order matters to the contact sheet: within a section it places pictures in the order given here.
static std::vector<DataFile> make() {
  std::vector<DataFile> v;
  v.push_back({"mwall.gd", SPRITE, 12, 12, 0, "standard.pd"});
  v.push_back({"shot.gd", SPRITE, 12, 12, 0, "standard.pd"});
  sprites(v, "ship", 3);
  sprites(v, "rock", 9);
  sprites(v, "mush", 9);
  sprites(v, "snake", 10);
  sprites(v, "exp", 4);
  sprites(v, "spider", 8);
  sprites(v, "bee", 3);
  v.push_back({"fireship.gd", SPRITE, 12, 12, 0, "fire.pd"});
  v.push_back({"fuzzle.gd", SCREEN, 320, 200, 0, "fuzzle.pd"});
  v.push_back({"quintrel.gd", SCREEN, 320, 200, 0, "quintrel.pd"});
  v.push_back({"pavane.gd", SCREEN, 320, 200, 0, "pavane.pd"});
  v.push_back({"title.gd", SCREEN, 320, 200, 0, "standard.pd"});
  v.push_back({"victory.gd", SCREEN, 320, 200, 0, "fire.pd"});
  v.push_back({"backgnd0.gd", SCREEN, 320, 200, 0, "standard.pd"});
  v.push_back({"quin.gd", PICTURE, 34, 10, 0, "standard.pd"});
  v.push_back({"score0.gd", PICTURE, 12, 12, 0, "standard.pd"});
  v.push_back({"score1.gd", PICTURE, 14, 12, 0, "standard.pd"});
  v.push_back({"level0.gd", PICTURE, 12, 12, 0, "standard.pd"});
  v.push_back({"level1.gd", PICTURE, 14, 12, 0, "standard.pd"});
  v.push_back({"ship-icn.gd", PICTURE, 14, 10, 0, "standard.pd"});
  v.push_back({"quinbig.gd", PICTURE, 74, 18, 0, "standard.pd"});
  v.push_back({"gameover.gd", PICTURE, 78, 42, 0, "standard.pd"});
  // The 4 is a fixed part of the name, so this gives ozr14.gd, ozr24.gd, ozr34.gd and ozr44.gd.
  for (int i = 1; i <= 4; i++)
    v.push_back({"ozr" + std::to_string(i) + "4.gd", SCREEN, 150, 120, 0, "standard.pd"});
  // Keep standard.pd first: the contact sheet falls back to the first palette listed when a name
  // is not found.
  for (const char *p : {"standard.pd", "fire.pd", "fuzzle.pd", "quintrel.pd", "pavane.pd"})
    v.push_back({p, PALETTEFILE, 0, 0, 768, ""});
  for (const char *s : {"squish", "scream", "bonk", "blag", "shot", "exp"})
    v.push_back({std::string(s) + ".dig", SOUNDFILE, 0, 0, 16000, ""});
  for (const char *s : {"blank", "notfound", "ooh", "fuzzle", "silly", "allel", "baby", "3mice", "tele", "bonus",
                        "energy", "quintrel", "laugh", "gameover", "winner", "loser", "banjo", "music3", "music0",
                        "music2"})
    v.push_back({std::string(s) + ".dig", SOUNDFILE, 0, 0, 64000, ""});
  // The upper bound is included, so there are 14 files, level0.dig to level13.dig.
  for (int i = 0; i <= 13; i++) v.push_back({"level" + std::to_string(i) + ".dig", SOUNDFILE, 0, 0, 64000, ""});
  for (int i = 1; i <= 4; i++) v.push_back({"ozr" + std::to_string(i) + "4.dig", SOUNDFILE, 0, 0, 64000, ""});
  return v;
}

// The list is built on the first call and kept until the program ends, so references into it stay
// valid.
const std::vector<DataFile> &datafiles() {
  static const std::vector<DataFile> v = make();
  return v;
}
