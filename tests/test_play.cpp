// A whole game played headless: a script that steers and fires for more than
// 20,000 ticks, read back through its dumps, and the same game a second time.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "game/reset.h"
#include "gfx/vga256.h"
#include "platform/machine/options.h"
#include "platform/machine/power.h"
#include "tests/harness.h"
#include "tests/test_png.h"

namespace {

constexpr int START = 1600, END = 24000;  // play from the first shot to the last dump

// The player: speed 3 on the title screen (15 ms turns), then the ship kept near the
// bottom centre, creeping slowly left and right with the fire button held.
// A short release every 1.5 s ends a ship-loss interlude with a click.
std::string playscript() {
  std::ostringstream s;
  s << "900 key 3\n950 key space\n1000 mouse 320 199\n" << START << " down 1\n";
  for (int t = START + 20; t <= END; t += 20) {
    s << t << " mouse " << 320 + (int)(60 * std::sin(t / 700.0)) << " 199\n";
    if (t % 1000 == 0) s << t << " dump d" << t << ".txt\n";
    if (t % 6000 == 4000) s << t << " shot p" << t << ".png\n" << t + 6 << " dump g" << t << ".txt\n";
    if (t % 300 == 0) s << t << " up 1\n" << t + 2 << " down 1\n";
  }
  return s.str();
}

quinrun play() {
  return runquin({"--seed", "25", "--max-ticks", std::to_string(END + 100), "!"}, playscript());
}

struct snapshot {
  long score, shots, hits, turns, ships, snakekills, nukes, gameover;
  int heads = 0, lowest = 0;  // live heads; lowest row a live segment reached
};

snapshot readsnap(const std::string &file) {
  std::map<std::string, std::string> v;
  for (auto &kv : readdump(file)) v[kv.first] = kv.second;
  snapshot s{};
  auto num = [&](const char *k) { return v.count(k) ? std::stol(v[k]) : -1L; };
  s.score = num("score"), s.shots = num("shots"), s.hits = num("hits"), s.turns = num("turns");
  s.ships = num("ships"), s.snakekills = num("snakekills"), s.nukes = num("nukes");
  s.gameover = num("gameover");
  for (int i = 0; i < 20; i++) {
    // x, y, dx, dy, dir, state, head, ...
    std::istringstream in(v["inv" + std::to_string(i)]);
    int f[12] = {};
    char comma;
    for (int k = 0; k < 12; k++) in >> f[k] >> comma;
    if (f[5] != 1) continue;
    s.heads += f[6];
    if (f[1] > s.lowest) s.lowest = f[1];
  }
  return s;
}

// What colours 12 and 38 of "standard.pd" look like on the screen.
std::vector<uint32_t> gaugecolours() {
  pc_options keep = PCOPT;
  PCOPT.data = QUIN_DATA_DIR;
  pc_reset();
  program_reset();
  initVGA256();
  setpages();
  loadpalette("standard.pd");
  std::vector<uint8_t> rgb(320 * 200 * 3);
  VIDEO[0] = 12;
  VIDEO[1] = 38;
  pc_screen_rgb(rgb.data());
  PCOPT = keep;
  pc_reset();
  return {(uint32_t)rgb[0] << 16 | rgb[1] << 8 | rgb[2], (uint32_t)rgb[3] << 16 | rgb[4] << 8 | rgb[5]};
}

// The energy meter in the gauge: x 313 to 315, filled in colour 12 for the
// bottom `height` rows of y 11 to 195 and empty (38) above.
int gaugefaults(const rgbimage &px, int height, const std::vector<uint32_t> &c) {
  int bad = 0;
  for (int y = 11; y <= 195; y++)
    for (int x = 313; x <= 315; x++) {
      int o = (y * 320 + x) * 3;
      uint32_t v = (uint32_t)px[o] << 16 | px[o + 1] << 8 | px[o + 2];
      bad += v != (y >= 196 - height ? c[0] : c[1]);
    }
  return bad;
}

TEST(Play, ScriptedGameScoresAndRepeats) {
  NEEDDATA();
  quinrun a = play();
  ASSERT_EQ(a.code, 3) << "ends at the tick limit, still playing\n" << a.out << a.err;

  snapshot prev{};
  int rises = 0, manyheads = 0, lowest = 0;
  long meter = 0;
  for (int t = 2000; t <= END; t += 1000) {
    std::string f = a.dir + "/d" + std::to_string(t) + ".txt";
    snapshot s = readsnap(f);
    ASSERT_EQ(s.gameover, 0) << "the game ended before tick " << t;
    ASSERT_GT(s.ships, 0) << t;
    EXPECT_GT(s.turns, prev.turns) << "turns at " << t;
    EXPECT_GE(s.shots, prev.shots) << t;
    EXPECT_GE(s.hits, prev.hits) << t;
    EXPECT_GE(s.score, prev.score) << t;
    rises += s.shots > prev.shots && s.hits > prev.hits && s.score > prev.score;
    manyheads += s.heads >= 3;
    if (s.lowest > lowest) lowest = s.lowest;
    if (s.snakekills > meter) meter = s.snakekills;
    prev = s;
  }
  // Turns at speed 3: one per three ticks of play, bar the interludes.
  EXPECT_GT(prev.turns, (END - START) / 3 * 8 / 10);
  EXPECT_GE(rises, 12) << "shots, hits and score rose together in most seconds";
  EXPECT_GT(prev.score, 2000);
  EXPECT_GE(manyheads, 3) << "the snake broke into several heads";
  EXPECT_GE(lowest, 13 + 11 * 4) << "the snake wound down the field";
  EXPECT_GE(meter, 100) << "the energy meter filled";
  EXPECT_GE(prev.nukes, 1) << "and paid out a nuke";

  // The pictures show the gauge as the dumps have it, wherever play was
  // running (turns went on in the six ticks after the picture).
  std::vector<uint32_t> colours = gaugecolours();
  int gauges = 0, filled = 0;
  for (int t = 4000; t <= END; t += 6000) {
    snapshot at = readsnap(a.dir + "/d" + std::to_string(t) + ".txt");
    snapshot after = readsnap(a.dir + "/g" + std::to_string(t) + ".txt");
    if (after.turns <= at.turns) continue;
    rgbimage px = readshot(a.dir + "/p" + std::to_string(t) + ".png");
    ASSERT_FALSE(px.empty()) << t;
    EXPECT_EQ(gaugefaults(px, (int)at.snakekills, colours), 0) << "meter at " << t << ", height " << at.snakekills;
    gauges++;
    filled += at.snakekills > 0;
  }
  EXPECT_GE(gauges, 2);
  EXPECT_GE(filled, 1) << "a picture with the meter partly filled";

  // The same seed and script: the same game.
  quinrun b = play();
  ASSERT_EQ(b.code, 3);
  for (int t = 2000; t <= END; t += 1000) {
    std::string n = "/d" + std::to_string(t) + ".txt";
    EXPECT_EQ(readfile(a.dir + n), readfile(b.dir + n)) << n;
  }
  for (int t = 4000; t <= END; t += 6000) {
    std::string n = "/p" + std::to_string(t) + ".png";
    std::string pa = readfile(a.dir + n);
    EXPECT_GT(pa.size(), 1000u) << n;
    EXPECT_EQ(pa, readfile(b.dir + n)) << n;
  }
}

}  // namespace
