// The ship-loss sequence, run in the machine without the game around it: the
// explosion, the last ship, the plain panel and the ship's return.
#include "tests/fixture_gotchya.h"

namespace {
using namespace gotchyafix;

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
// overload of the long turn cancelled, the ship brought back where it was lost.
TEST_F(Gotchya, AResumedLossShowsThePlainPanelAndBringsTheShipBack) {
  resumedloss();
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
  EXPECT_GT(sampler::shipdots, 100) << "the dots gathered where the ship was lost";
  EXPECT_TRUE(shipgone()) << "the next ship update draws it";

  // the field as it stood before the dissolve is on screen and in screen.swp
  FILE *f = fopen((save / "screen.swp").string().c_str(), "rb");
  ASSERT_NE(f, nullptr);
  std::vector<uint8_t> swp(64001);
  EXPECT_EQ(fread(swp.data(), 1, swp.size(), f), 64000u);
  fclose(f);
  EXPECT_EQ(memcmp(VIDEO, swp.data(), PAGESIZE), 0);
}

}  // namespace
