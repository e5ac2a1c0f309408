// The bee: waiting, falling, held back and forcing its way on.
#include "tests/fixture_field.h"

using namespace fieldtest;

namespace {

class Bee : public Field {
 protected:
  void SetUp() override {
    Field::SetUp();
    actor &b = inv[30];
    b.dx = b.dy = 1;
  }
  // The bee flying at (x, y), drawn there.
  actor &flying(int16_t x, int16_t y) {
    actor &b = inv[30];
    b.x = x;
    b.y = y;
    b.state = 0;
    b.anim = 0;
    b.stuck = 0;
    putsprcol(x, y, beepic, 200);
    return b;
  }
};

TEST_F(Bee, ResetDrawsPlaceThenWait) {
  for (int k = 0; k < 100; k++) {
    uint32_t before = RNDSTATE;
    inv[30].stuck = 2;
    resetbee(30);
    rndcopy g{before};
    EXPECT_EQ(inv[30].x, g.rnd(287) + 11);
    EXPECT_EQ(inv[30].state, g.rnd(30) + 30);
    EXPECT_EQ(g.st, RNDSTATE);
    EXPECT_EQ(inv[30].y, 13);
    EXPECT_EQ(inv[30].stuck, 0);
  }
  EXPECT_EQ(countpage(200), 0) << "nothing drawn";
}

TEST_F(Bee, WaitsUnseenThenFlies) {
  actor &b = inv[30];
  b.x = 100;
  b.y = 13;
  b.state = 3;
  for (int k = 0; k < 3; k++) {
    dobee(30);
    EXPECT_EQ(b.y, 13);
    EXPECT_EQ(countpage(200), 0);
  }
  dobee(30);
  EXPECT_EQ(b.x, 101);
  EXPECT_EQ(b.y, 14);
  EXPECT_EQ(countid(200, 101, 14, 11, 11), 121);
}

// Wing frames 0,0,0,0,1,1,1,1,2 in turn.
TEST_F(Bee, WingFrames) {
  actor &b = flying(100, 30);
  const uint8_t want[] = {0, 0, 0, 1, 1, 1, 1, 2, 0, 0, 0, 0, 1};
  for (uint8_t f : want) {
    dobee(30);
    EXPECT_EQ(work(b.x + 5, b.y + 5), BEEC + f) << "anim " << (int)b.anim;
  }
}

// In a clump of mushrooms it stalls for three of its steps, redrawn in
// place, and crosses on the fourth, drawn over the mushroom.
TEST_F(Bee, ThreeHeldStepsThenTheFourthForced) {
  actor &b = flying(100, 100);
  placeid(100, 111, 3, MUSHC, 12, 3);  // under its next place only
  for (int k = 1; k <= 3; k++) {
    dobee(30);
    EXPECT_EQ(b.x, 100);
    EXPECT_EQ(b.y, 100);
    EXPECT_EQ(b.stuck, k);
    EXPECT_EQ(countid(200, 100, 100, 11, 11), 121) << "redrawn in place";
  }
  dobee(30);
  EXPECT_EQ(b.x, 101);
  EXPECT_EQ(b.y, 101);
  EXPECT_EQ(b.stuck, 0);
  EXPECT_EQ(countid(200, 101, 101, 11, 11), 121);
  EXPECT_EQ(coll(105, 111), 200) << "over the mushroom";
  EXPECT_EQ(coll(105, 112), 3);
}

// It eats a path: what it forced its way over is background once it moves on.
TEST_F(Bee, EatsThroughMushrooms) {
  actor &b = flying(100, 100);
  placeid(100, 111, 3, MUSHC, 12, 1);
  for (int k = 0; k < 4; k++) dobee(30);
  ASSERT_EQ(b.y, 101);
  for (int k = 0; k < 15; k++) dobee(30);
  EXPECT_GT(b.y, 112);
  EXPECT_EQ(countid(3, 100, 111, 12, 1), 1) << "only the pixel it never covered";
  EXPECT_EQ(work(105, 111), BACKCOLOUR);
  EXPECT_EQ(coll(105, 111), 0);
}

// `stuck` counts blocked steps since the bee last forced its way, not only
// consecutive ones.
TEST_F(Bee, StuckIsNotResetByAFreeStep) {
  actor &b = flying(100, 100);
  b.stuck = 2;
  dobee(30);  // free
  EXPECT_EQ(b.stuck, 2);
  placeid(b.x, b.y + 11, 3, MUSHC, 12, 1);
  dobee(30);
  EXPECT_EQ(b.stuck, 3);
  dobee(30);
  EXPECT_EQ(b.stuck, 0) << "forced";
}

struct react {
  uint8_t id;
  uint8_t held;
  uint8_t lost;
};
class BeeReact : public Bee, public ::testing::WithParamInterface<react> {};

TEST_P(BeeReact, ById) {
  const react &r = GetParam();
  ships = 1;
  actor &b = flying(100, 100);
  placeid(105, 111, r.id, 200, 1, 1);
  dobee(30);
  EXPECT_EQ(b.stuck, r.held);
  EXPECT_EQ(b.y, r.held ? 100 : 101);
  EXPECT_EQ(gameover, r.lost);
}

INSTANTIATE_TEST_SUITE_P(Ids, BeeReact,
                         ::testing::Values(react{0, 0, 0}, react{1, 1, 0}, react{2, 1, 0},
                                           react{3, 1, 0}, react{9, 1, 0}, react{5, 0, 1},
                                           react{104, 0, 0}, react{150, 0, 0},
                                           react{151, 0, 0}));

// Behind segments and spiders: it draws only where nothing stands.
TEST_F(Bee, PassesBehindTheSnake) {
  flying(100, 100);
  placeid(105, 111, 104, SNAKEC, 1, 1);
  dobee(30);
  EXPECT_EQ(coll(105, 111), 104);
  EXPECT_EQ(work(105, 111), SNAKEC);
}

// The step from 189 to 190 resets it: never drawn below 189.
TEST_F(Bee, ResetsBelowTheField) {
  actor &b = flying(100, 189);
  dobee(30);
  EXPECT_EQ(b.y, 13);
  EXPECT_GE(b.state, 30);
  EXPECT_EQ(countpage(200), 0);
  EXPECT_EQ(work(105, 195), BACKCOLOUR);
}

}  // namespace
