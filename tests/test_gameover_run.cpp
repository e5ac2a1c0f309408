// The game-over sequence run on the machine with the real pictures: the
// victory screen, the fire that only a later key ends, the statistics panel
// over the final field, and the inspection screens.
#include <gtest/gtest.h>

#include "drivers/misc.h"
#include "effects/fire.h"
#include "game/front.h"
#include "tests/fixture_frontend.h"

using namespace frontfix;

class GameOverRun : public Machine {
 protected:
  std::vector<uint8_t> field;  // the final play field the sequence starts from
  void SetUp() override {
    Machine::SetUp();
    if (IsSkipped()) return;
    resetfire();
    loadgds();
    loadpalette("standard.pd");
    for (int i = 0; i < 64000; i++) VIDEO[i] = (uint8_t)(i * 7 + i / 320);
    field.assign(VIDEO, VIDEO + 64000);
    gameover = 1;
  }
};

// Fades take 64 retraces (about 183 ticks), so the victory screen stands from
// about tick 370 and the fire starts 300 ticks later.
TEST_F(GameOverRun, VictoryFireAndStatisticsThenRestart) {
  shots = 7;
  hits = 3;
  dumpat(520);          // the victory screen, before the fire
  keyat(450, 'x', 45);  // typed during the wait: dropped when the fire starts
  dumpat(800);          // the fire burns on
  keyat(850, 'y', 21);  // ends it
  dumpat(1100);         // the statistics panel
  keyat(1150, 'r', 19);
  MUSICON = 0;
  dogameover();
  EXPECT_EQ(MUSICON, 1);
  EXPECT_EQ(restart, 1);
  EXPECT_FALSE(std::filesystem::exists(save / "quintrel.sco"));  // no table after 'r'
  ASSERT_EQ(SNAPS.size(), 3u);

  const snap &v = SNAPS[0];
  ASSERT_TRUE(SBpres);
  EXPECT_EQ(v.slot1, "laugh.dig");
  EXPECT_EQ(v.slot2, "blank.dig");
  EXPECT_EQ(v.dac, palettefile("fire.pd"));
  EXPECT_TRUE(texton(v.video, 70, 78, "The Quintrel has defeated you!", 200, 0));
  EXPECT_TRUE(texton(v.video, 43, 86, "Slowly you decend into the fiery pit...", 200, 0));
  EXPECT_TRUE(texton(v.video, 76, 94, "Basicly, You is Toast Buddy!", 200, 0));
  // The burning ship replaced the ship's frame 1 and stands at (154, 140).
  auto file = readbytes(std::string(QUIN_DATA_DIR) + "/fireship.gd");
  ASSERT_EQ(file.size(), 1u + SPR);
  EXPECT_EQ(memcmp(sprframe(shippic, 1), file.data() + 1, SPR), 0);
  const uint8_t *px = sprframe(shippic, 1) + 2;
  int shown = 0;
  for (int r = 0; r < 12; r++)
    for (int c = 0; c < 12; c++)
      if (px[r * 12 + c]) {
        ASSERT_EQ(v.video[(140 + r) * 320 + 154 + c], px[r * 12 + c]) << c << "," << r;
        shown++;
      }
  EXPECT_GT(shown, 0);

  const snap &f = SNAPS[1];
  EXPECT_EQ(f.slot1, "scream.dig");
  EXPECT_EQ(f.slot2, "music0.dig");
  EXPECT_EQ(f.dac, palettefile("fire.pd")) << "the key typed during the wait ended the fire";
  int changed = 0;
  for (int y = 150; y < 200; y++)
    for (int x = 30; x < 290; x++) changed += f.video[y * 320 + x] != v.video[y * 320 + x];
  EXPECT_GT(changed, 1000) << "no fire";

  const snap &s = SNAPS[2];
  EXPECT_EQ(s.slot1, "blank.dig");  // loaded over the gameover sound as it plays
  EXPECT_EQ(s.slot2, "music2.dig");
  EXPECT_EQ(s.dac, palettefile("standard.pd"));
  struct {
    int16_t x, y;
    const char *text;
  } lines[] = {{128, 105, "SHOTS: 0007"}, {128, 120, "KILLS: 0003"}, {128, 135, "RATIO: 042%"}};
  for (auto &l : lines) {
    EXPECT_TRUE(texton(s.video, l.x, l.y, l.text, 15, 0));
    auto over = inkof(l.x, l.y, l.text);  // the shadow, one pixel up and left, shows where the text does not
    EXPECT_TRUE(texton(s.video, l.x - 1, l.y - 1, l.text, 16, 0, &over));
  }
  auto gd = readbytes(std::string(QUIN_DATA_DIR) + "/gameover.gd");
  ASSERT_GT(gd.size(), 3u);
  int w = 2 * gd[1], h = 2 * gd[2];
  for (int r = 0; r < h && r < 40; r++)  // the text begins at row 104
    for (int c = 0; c < w; c++)
      ASSERT_EQ(s.video[(60 + r) * 320 + 121 + c], gd[3 + r * w + c]) << c << "," << r;
  // Outside the panel the final field is back, restored from the swap file.
  for (int y = 0; y < 200; y++)
    for (int x = 0; x < 320; x++) {
      if (x >= 100 && x < 220 && y >= 50 && y < 150) continue;
      ASSERT_EQ(s.video[y * 320 + x], field[y * 320 + x]) << x << "," << y;
    }
}

// The inspection screens on a plain screen: what each shows, that the key
// after it gives the screen back, and the colours it leaves.
class Inspect : public Machine {
 protected:
  std::vector<uint8_t> before;
  void SetUp() override {
    Machine::SetUp();
    if (IsSkipped()) return;
    for (int i = 0; i < 64000; i++) VIDEO[i] = (uint8_t)(i * 3 + 1);
    before.assign(VIDEO, VIDEO + 64000);
    FONTCOLOR = 9;
    FONTBACK = 0;
  }
  // Runs dokeys(k) with a look at the screen at tick +200 (the panels have
  // opened) and a key at +220.
  const snap &show(uint8_t k) {
    SNAPS.clear();
    int64_t t = pc_now() / PC_SCRIPTTICK;
    dumpat(t + 200);
    keyat(t + 220, ' ', 57);
    dokeys(k);
    EXPECT_EQ(memcmp(VIDEO, before.data(), 64000), 0) << (char)k << ": the screen was not given back";
    EXPECT_FALSE(kbhit());
    EXPECT_EQ(SNAPS.size(), 1u);
    static snap none;
    none.video.assign(64000, 0);
    return SNAPS.empty() ? none : SNAPS[0];
  }
};

TEST_F(Inspect, BootLogWithTheOverloadsLine) {
  std::vector<uint8_t> log(64000);
  for (int i = 0; i < 64000; i++) log[i] = (uint8_t)(i % 251);
  writebytes((save / "debug.swp").string(), log);
  overloads = 3;
  turns = 1234;
  FONTCOLOR = 12;
  FONTBACK = 70;  // the current colours
  const snap &s = show('d');
  EXPECT_EQ(memcmp(s.video.data(), log.data(), 193 * 320), 0);
  EXPECT_TRUE(texton(s.video, 0, 193, "Overloads: 3/1234", 12, 70));
  for (int i = 193 * 320 + 6 * 17; i < 194 * 320; i++) ASSERT_EQ(s.video[i], log[i]) << i % 320;
  EXPECT_EQ(FONTCOLOR, 12);
  EXPECT_EQ(FONTBACK, 70);
}

TEST_F(Inspect, PointLegend) {
  // Every frame a plain square in a colour of its own: set and frame show through.
  struct {
    uint8_t *table;
    int frames;
    uint8_t colour;
  } sets[] = {{beepic, 3, 100}, {spiderpic, 8, 110}, {snakepic, 10, 120}};
  for (auto &st : sets)
    for (int k = 0; k < st.frames; k++) {
      uint8_t *p = sprframe(st.table, k);
      p[0] = p[1] = 6;
      memset(p + 2, st.colour + k, 144);
    }
  const snap &s = show('s');
  struct {
    int16_t x, y;
    uint8_t colour;
  } sprites[] = {
      {135, 60, 100},                              // bee 0
      {120, 75, 111}, {135, 75, 115}, {150, 75, 114},  // spiders 1, 5, 4
      {120, 90, 120}, {150, 90, 122},              // snake 0, 2
      {135, 105, 121},                             // snake 1
      {120, 120, 124}, {135, 120, 125}, {150, 120, 126},  // snake 4, 5, 6
  };
  for (auto &p : sprites) {
    EXPECT_EQ(s.video[p.y * 320 + p.x], p.colour) << p.x << "," << p.y;
    EXPECT_EQ(s.video[(p.y + 11) * 320 + p.x + 11], p.colour) << p.x << "," << p.y;
  }
  EXPECT_TRUE(texton(s.video, 165, 63, "150 pt", 1, 16));  // on the inner panel's fill
  EXPECT_TRUE(texton(s.video, 165, 78, "100 pt", 1, 16));
  EXPECT_TRUE(texton(s.video, 165, 93, " 50 pt", 1, 16));
  EXPECT_TRUE(texton(s.video, 165, 108, " 10 pt", 1, 16));
  EXPECT_TRUE(texton(s.video, 165, 123, "  5 pt", 1, 16));
  EXPECT_EQ(s.video[100 * 320 + 110], 28);  // outer panel, raised
  EXPECT_EQ(s.video[100 * 320 + 115], 20);  // inner panel, sunken
  EXPECT_EQ(FONTCOLOR, 15);
  EXPECT_EQ(FONTBACK, 70);
}

TEST_F(Inspect, MushroomMap) {
  for (int i = 0; i < 600; i++) mushmap[i] = (uint8_t)(i % 100);
  const snap &s = show('m');
  // Column i of the map at x = 12 (i - 1), row r at y = 6 r; odd columns on 2, even on 1.
  struct {
    int16_t x, y;
    const char *text;
    uint8_t back;
  } cells[] = {
      {0, 0, "20", 2},     // column 1, row 0: cell 20
      {12, 0, "40", 1},    // column 2
      {0, 6, "21", 2},     // column 1, row 1
      {300, 102, "37", 1}, // column 26, row 17: cell 537
      {144, 48, "68", 2},  // column 13, row 8: cell 268
  };
  for (auto &c : cells) EXPECT_TRUE(texton(s.video, c.x, c.y, c.text, 9, c.back));
  // Column 0 of the map is not shown, and nothing is drawn past the grid.
  for (int y = 0; y < 200; y++)
    for (int x = 0; x < 320; x++)
      if (x >= 312 || y >= 108) {
        ASSERT_EQ(s.video[y * 320 + x], before[y * 320 + x]) << x << "," << y;
      }
  EXPECT_EQ(FONTCOLOR, 15);
  EXPECT_EQ(FONTBACK, 70);
}

// The choice loop: what leaves the statistics panel for the table and what
// leaves it standing.
TEST_F(GameOverRun, ChoiceLoopLeavesOnEscSpaceAndLowCodes) {
  struct ev {
    pc_evkind kind;
    int a, b;
  };
  struct {
    const char *what;
    ev stay, leave;  // the first keeps the panel up, the second leaves it
  } cases[] = {
      {"middle click, then left", {EV_DOWN, 4, 0}, {EV_DOWN, 1, 0}},
      {"'D', then right click", {EV_KEY, 'D', 0x20}, {EV_DOWN, 2, 0}},
      {"'x', then ESC", {EV_KEY, 'x', 0x2D}, {EV_KEY, 27, 1}},
      {"'R', then space", {EV_KEY, 'R', 0x13}, {EV_KEY, ' ', 57}},
      {"'Q', then F1", {EV_KEY, 'Q', 0x10}, {EV_KEY, 0, 0x3B}},
      {"code 4, then code 3", {EV_KEY, 4, 0x21}, {EV_KEY, 3, 0x2E}},
  };
  for (auto &c : cases) {
    SNAPS.clear();
    resetstate();
    gameover = 1;
    loadpalette("standard.pd");
    memcpy(VIDEO, field.data(), 64000);
    std::filesystem::remove(save / "quintrel.sco");
    int64_t t = pc_now() / PC_SCRIPTTICK;
    keyat(t + 850, 'y', 21);  // ends the fire
    auto post = [&](const ev &e, int64_t at) {
      pc_event p;
      p.tick = at;
      p.kind = e.kind;
      p.a = e.a;
      p.b = e.b;
      pc_post(p);
      if (e.kind == EV_DOWN) {
        p.tick = at + 5;
        p.kind = EV_UP;
        pc_post(p);
      }
    };
    post(c.stay, t + 1100);
    dumpat(t + 1300);  // still the panel
    post(c.leave, t + 1350);
    dumpat(t + 1600);  // the table
    keyat(t + 1650, ' ', 57);
    dogameover();
    ASSERT_EQ(SNAPS.size(), 2u) << c.what;
    EXPECT_EQ(restart, 0) << c.what;
    EXPECT_TRUE(texton(SNAPS[0].video, 128, 105, "SHOTS: 0000", 15, 0)) << c.what;
    EXPECT_EQ(SNAPS[0].video[100 * 320 + 80], field[100 * 320 + 80]) << c.what << ": the table is up too early";
    EXPECT_EQ(SNAPS[1].video[100 * 320 + 80], 28) << c.what << ": no table";
    EXPECT_TRUE(std::filesystem::exists(save / "quintrel.sco")) << c.what;
  }
}
