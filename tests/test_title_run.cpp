// The title screen run on the machine with the real pictures: its set-up in
// order, the panel's texts and colours, the spiders' first places and the
// pace of its loop.
#include <gtest/gtest.h>

#include "game/front.h"
#include "game/sprite.h"
#include "tests/fixture_frontend.h"

using namespace frontfix;

namespace {

titlespider SEENTS[8][2];
void lookts(FILE *f) {
  if (SNAPS.size() < 8) memcpy(SEENTS[SNAPS.size()], ts, sizeof ts);
  takesnap(f);
}

}  // namespace

class TitleRun : public Machine {
 protected:
  void SetUp() override {
    Machine::SetUp();
    if (IsSkipped()) return;
    resettitle();
    loadgds();
    pc_set_dump_hook(lookts);
  }
};

TEST_F(TitleRun, SetUpDrawsThePanelAndPlacesTheSpiders) {
  srnd(777);
  uint32_t keep = RNDSTATE;
  int16_t want[8];
  for (int k = 0; k < 8; k++) want[k] = rnd(k % 2 ? 189 : 309);
  RNDSTATE = keep;
  pc_key(' ', 57);  // typed before the screen: dropped, it starts nothing
  dumpat(10);       // during the fade in, before the first pass
  dumpat(450);      // the set-up is done
  keyat(460, ' ', 57);
  titlescreen();
  ASSERT_EQ(SNAPS.size(), 2u) << "the screen ended before its space bar";
  // First spider x, y, target x, target y, then the second in the same order.
  for (int n = 0; n < 2; n++) {
    const titlespider &s = SEENTS[0][n];
    EXPECT_EQ(s.x, want[4 * n]) << n;
    EXPECT_EQ(s.y, want[4 * n + 1]) << n;
    EXPECT_EQ(s.tx, want[4 * n + 2]) << n;
    EXPECT_EQ(s.ty, want[4 * n + 3]) << n;
    EXPECT_EQ(s.first, 5 * n) << n;
  }
  // The collision page holds the panel's mark and nothing else yet.
  for (int y = 0; y < 200; y++)
    for (int x = 0; x < 320; x++) {
      bool in = x >= 110 && x < 210 && y >= 50 && y < 150;
      ASSERT_EQ(SNAPS[0].coll[y * 320 + x], in ? 1 : 0) << x << "," << y;
    }
  const snap &up = SNAPS[1];
  ASSERT_TRUE(SBpres);
  EXPECT_EQ(up.slot1, "quintrel.dig");
  EXPECT_EQ(up.slot2, "music3.dig");  // the tune the clock loops
  EXPECT_EQ(up.dac, palettefile("standard.pd"));
  for (int y = 0; y < 200; y++)
    for (int x = 0; x < 320; x++) {
      uint8_t id = up.coll[y * 320 + x];
      bool in = x >= 110 && x < 210 && y >= 50 && y < 150;
      ASSERT_TRUE(in ? id == 1 : id == 0 || id == 150 || id == 151) << x << "," << y << ": " << (int)id;
    }
  // Texts on the panel's fill 24: transparent ones show the fill between strokes.
  EXPECT_TRUE(texton(up.video, 133, 90, "this is a", 4, 24));
  EXPECT_TRUE(texton(up.video, 121, 98, "beta version!", 4, 24));
  EXPECT_TRUE(texton(up.video, 127, 140, "ESC to Exit", 8, 24));
  EXPECT_TRUE(texton(up.video, 121, 120, "1-3 Set Speed", 20, 24));
  EXPECT_TRUE(texton(up.video, 121, 130, " SPC to play", 15, 24));
  EXPECT_TRUE(texton(up.video, 121, 110, "Speed: Normal", 2, 24));
  // The raised panel (light left, dark right) and the sunken inset round the logo.
  EXPECT_EQ(up.video[100 * 320 + 110], 28);
  EXPECT_EQ(up.video[100 * 320 + 209], 20);
  EXPECT_EQ(up.video[65 * 320 + 120], 20);
  EXPECT_EQ(up.video[65 * 320 + 199], 28);
  // Leaving: the palette is black and the tune is over.
  EXPECT_EQ(slotname(2), "blank.dig");
  const uint8_t *d = pc_dac();
  for (int i = 0; i < 768; i++) ASSERT_EQ(d[i], 0) << i;
  EXPECT_FALSE(kbhit());
}

// One spider moves per pass, and a pass lasts 5 x speed ticks.
TEST_F(TitleRun, OnePassEveryFiveTimesSpeedTicks) {
  for (uint8_t sp = 1; sp <= 3; sp++) {
    SNAPS.clear();
    speed = sp;
    dumpat(pc_now() / PC_SCRIPTTICK + 400);
    dumpat(pc_now() / PC_SCRIPTTICK + 700);
    keyat(pc_now() / PC_SCRIPTTICK + 710, ' ', 57);
    titlescreen();
    ASSERT_EQ(SNAPS.size(), 2u);
    int moves = (uint8_t)(SEENTS[1][0].count - SEENTS[0][0].count) + (uint8_t)(SEENTS[1][1].count - SEENTS[0][1].count);
    int passes = 300 / (5 * sp);
    EXPECT_GE(moves, passes - 1) << (int)sp;
    EXPECT_LE(moves, passes + 1) << (int)sp;
    EXPECT_LE(abs((int)(uint8_t)(SEENTS[1][0].count - SEENTS[0][0].count) -
                  (int)(uint8_t)(SEENTS[1][1].count - SEENTS[0][1].count)),
              1)
        << "the spiders take turns";
    EXPECT_EQ(speed, sp);
  }
}
