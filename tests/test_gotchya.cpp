// The ship-loss sequence, run in the machine without the game around it: the
// explosion, the last ship, the plain panel and the field's reset.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "drivers/adlib.h"
#include "drivers/clock.h"
#include "drivers/mouse.h"
#include "drivers/sb.h"
#include "game/quin.h"
#include "game/sprite.h"
#include "gfx/vga256.h"
#include "platform/host.h"
#include "platform/pc.h"

namespace {

// Every frame of a table: a full 12 x 12 square in colour c + frame.
void frames(uint8_t *table, int n, uint8_t c) {
  for (int k = 0; k < n; k++) {
    uint8_t *f = sprframe(table, k);
    f[0] = f[1] = 6;
    memset(f + 2, c + k, 144);
  }
}

// Samples the screen and the generator each time the machine's clock moves.
struct sampler {
  static inline std::vector<uint8_t> shipcell;  // the pixel at the ship's centre
  static inline bool panel = false;             // the plain panel stood complete
  static void advance(int64_t, int64_t) {
    uint8_t c = VIDEO[(sy + 6) * 320 + sx + 6];
    if (shipcell.empty() || shipcell.back() != c) shipcell.push_back(c);
    // light top-left corner, dark bottom-right, title ink inside
    bool title = false;
    for (int x = 130; x < 190; x++) title |= VIDEO[44 * 320 + x] == 12 || VIDEO[43 * 320 + x] == 12;
    if (VIDEO[35 * 320 + 75] == 28 && VIDEO[51 * 320 + 244] == 20 && title) panel = true;
  }
  static void start() {
    shipcell.clear();
    panel = false;
    pc_add_clockuser({advance, nullptr});
  }
};

class Gotchya : public ::testing::Test {
 protected:
  void SetUp() override {
    pc_reset();
    vga256reset();
    resetstate();
    resetadlib();
    resetsb();
    resetmouse();
    resetclock();
    save = std::filesystem::temp_directory_path() /
           ("quin-gotchya-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(save);
    PCOPT.save = save.string();
    PCOPT.data = QUIN_DATA_DIR;
    initVGA256();
    setpages();
    setclockint(200);
    initvars();
    frames(exppic, 4, 40);
    frames(shippic, 3, 50);
    frames(spiderpic, 8, 60);
    frames(beepic, 3, 70);
    frames(snakepic, 10, 80);
    frames(mushpic, 9, 90);
    frames(rockpic, 9, 100);
    memset(backscreen, 9, PAGESIZE);
    memcpy(VIDEO, backscreen, PAGESIZE);
    putsprcol(sx, sy, sprframe(shippic, 1), 5);
    FONTCOLOR = 15;
    FONTBACK = 70;
    sampler::start();
  }
  void TearDown() override {
    clrclockint();
    std::filesystem::remove_all(save);
  }
  bool shipgone() {
    for (int r = 0; r < 12; r++)
      for (int c = 0; c < 12; c++) {
        uint16_t o = (uint16_t)((sy + r) * 320 + sx + c);
        if (collscreen[o] == 5 || VIDEO[o] != 9) return false;
      }
    return true;
  }
  std::filesystem::path save;
};

TEST_F(Gotchya, TheLastShipEndsTheGameWithoutAnInterlude) {
  ships = 1;
  overloads = 7;
  levelturn = 300;
  memset(workscreenraw, 0xAB, PAGESIZE);
  int64_t t0 = pc_now();
  gotchya();
  double ms = (pc_now() - t0) * 1000.0 / PC_PITHZ;
  EXPECT_EQ(ships, 0);
  EXPECT_EQ(gameover, 1);
  EXPECT_EQ(overloads, 7) << "the last turn is counted";
  EXPECT_EQ(levelturn, 300) << "no reset";
  EXPECT_EQ(sampler::shipcell, (std::vector<uint8_t>{40, 41, 42, 43})) << "four frames";
  EXPECT_TRUE(shipgone());
  EXPECT_GT(ms, 4 * 180.0);  // four pauses of nominal 1000
  EXPECT_LT(ms, 4 * 186.0);
  for (uint32_t i = 0; i < PAGESIZE; i++) ASSERT_EQ(workscreenraw[i], 0xAB) << "no panel parked the screen";
  for (uint8_t m : mushmap) ASSERT_EQ(m, 0) << "no mushrooms added";
  // the ship counter now reads 00 in the play-field colours
  int ink = 0, back = 0;
  for (int y = 3; y < 9; y++)
    for (int x = 290; x < 302; x++) ink += VIDEO[y * 320 + x] == 15, back += VIDEO[y * 320 + x] == 70;
  EXPECT_GT(ink, 0);
  EXPECT_EQ(ink + back, 72);
  EXPECT_FALSE(std::filesystem::exists(save / "screen.swp"));

  // a second hit in the same turn changes nothing
  std::vector<uint8_t> screen(VIDEO, VIDEO + PAGESIZE);
  uint32_t rs = RNDSTATE;
  t0 = pc_now();
  gotchya();
  EXPECT_EQ(pc_now(), t0);
  EXPECT_EQ(ships, 0);
  EXPECT_EQ(RNDSTATE, rs);
  EXPECT_EQ(memcmp(VIDEO, screen.data(), PAGESIZE), 0);
}

// With a ship to spare: the plain panel until a key, the key left unread, the
// overload of the long turn cancelled, the field reset and 15 mushrooms and 3
// rocks added, the ship brought back where it was lost.
TEST_F(Gotchya, AResumedLossShowsThePlainPanelAndResetsTheField) {
  ships = 3;
  cirzo = 0;
  overloads = 0;
  levelturn = 500;
  sx = 77, sy = 120;
  memcpy(VIDEO, backscreen, PAGESIZE);
  memset(collscreen, 0, PAGESIZE);
  putsprcol(sx, sy, sprframe(shippic, 1), 5);
  inv[20].x = 250, inv[20].y = 150, inv[20].state = 1;
  putsprcol(inv[20].x, inv[20].y, sprframe(spiderpic, 0), 150);
  pc_event e;
  e.tick = 400;  // 2 s: well after the explosion and the burst
  e.kind = EV_KEY;
  e.a = 'x';
  e.b = 0x2D;
  pc_post(e);
  srnd(1);
  gotchya();
  EXPECT_EQ(ships, 2);
  EXPECT_EQ(gameover, 0);
  EXPECT_EQ(overloads, -1) << "cancels the overload the turn will count";
  EXPECT_EQ(levelturn, 0);
  EXPECT_EQ(FONTCOLOR, 15);
  EXPECT_EQ(FONTBACK, 70);
  EXPECT_TRUE(sampler::panel);
  EXPECT_GE(pc_now(), 400 * PC_SCRIPTTICK) << "held until the key";
  ASSERT_TRUE(kbhit()) << "the key stays unread";
  EXPECT_EQ(getch(), 'x');
  EXPECT_EQ(sx, 77);
  EXPECT_EQ(sy, 120);
  EXPECT_TRUE(shipgone()) << "the next ship update draws it";

  int mush = 0, rock = 0;
  for (uint8_t m : mushmap) mush += m >= 1 && m <= 9, rock += m >= 11 && m <= 19;
  EXPECT_EQ(mush, 15);  // this seed places every one on a cell of its own
  EXPECT_EQ(rock, 3);

  // the field as it stood before the dissolve is on screen and in screen.swp
  FILE *f = fopen((save / "screen.swp").string().c_str(), "rb");
  ASSERT_NE(f, nullptr);
  std::vector<uint8_t> swp(64001);
  EXPECT_EQ(fread(swp.data(), 1, swp.size(), f), 64000u);
  fclose(f);
  EXPECT_EQ(memcmp(VIDEO, swp.data(), PAGESIZE), 0);

  // the spiders and the bee start again from fresh places
  for (int i : {20, 21}) {
    EXPECT_EQ(inv[i].state, 0) << "materialising";
    EXPECT_EQ(inv[i].wait, 5);
  }
  EXPECT_EQ(inv[30].y, 13);
  EXPECT_GE(inv[30].state, 30);
  int oldspider = 0;
  for (int r = 0; r < 12; r++)
    for (int c = 0; c < 12; c++) oldspider += collscreen[(150 + r) * 320 + 250 + c] == 150;
  EXPECT_EQ(oldspider, 0) << "the old spider was erased";
}

}  // namespace
