// The spiders: their pace, their shimmer, their walk and what holds them back.
#include "tests/fixture_field.h"

using namespace fieldtest;

namespace {

class Spider : public Field {
 protected:
  void SetUp() override {
    Field::SetUp();
    initspiders();
    memset(collscreen, 0, 64320);  // a bare field with the spiders placed by hand
    memset(VIDEO, BACKCOLOUR, PAGESIZE);
  }
  // Spider entry k walking at (x, y); the next step is its own.
  actor &walker(int k, int16_t x, int16_t y) {
    actor &p = inv[k];
    p.x = x;
    p.y = y;
    p.state = 1;
    p.anim = 0;
    spidernum = k == 20 ? 1 : 0;
    spiderdelay = 0;
    putsprcol(x, y, sprframe(spiderpic, p.frame), k + 130);
    return p;
  }
};

TEST_F(Spider, ResetPlacesAShimmerAtRandom) {
  for (int k = 0; k < 200; k++) {
    uint32_t before = RNDSTATE;
    uint8_t i = k % 2 ? 21 : 20;
    resetspider(i);
    rndcopy g{before};
    int16_t x = g.rnd(287) + 11;
    int16_t y = g.rnd(40) + (i == 21 ? 30 : 85);
    EXPECT_EQ(g.st, RNDSTATE);
    EXPECT_EQ(inv[i].x, x);
    EXPECT_EQ(inv[i].y, y);
    EXPECT_EQ(inv[i].state, 0);
    EXPECT_EQ(inv[i].wait, 5);
    EXPECT_EQ(coll(x + 5, y + 5), i + 130);
    EXPECT_EQ(work(x + 5, y + 5), SPIDERC + 4);
  }
  EXPECT_EQ(inv[20].dx, 1);
  EXPECT_EQ(inv[21].dx, 2);
  EXPECT_EQ(inv[21].frame, 5);
}

// The delay after a step: 10 - levelturn / 512 - level, at least 1.
struct pace {
  uint8_t level;
  uint16_t levelturn;
  int16_t delay;
};
class SpiderPace : public Spider, public ::testing::WithParamInterface<pace> {};

TEST_P(SpiderPace, DelayByLevelAndSpidersShot) {
  level = GetParam().level;
  levelturn = GetParam().levelturn;
  spiderdelay = 0;
  dospider();
  EXPECT_EQ(spiderdelay, GetParam().delay);
}

INSTANTIATE_TEST_SUITE_P(Levels, SpiderPace,
                         ::testing::Values(pace{1, 0, 9}, pace{1, 500, 9}, pace{1, 600, 8},
                                           pace{1, 3000, 4}, pace{5, 1024, 3}, pace{8, 0, 2},
                                           pace{9, 0, 1}, pace{12, 0, 1}, pace{1, 6000, 1}));

// With delay d the next step comes d + 1 turns later, and the two spiders
// take turns: at level 1 each moves once in 20 turns.
TEST_F(Spider, StepsTakeTurns) {
  spiderdelay = 0;
  for (int t = 0; t < 90; t++) dospider();  // steps at turns 0, 10, ... 80
  EXPECT_EQ(inv[21].state, 1) << "five steps: 21 goes first";
  EXPECT_EQ(inv[20].state, 0) << "four steps";
  EXPECT_EQ(inv[20].wait, 1);
  dospider();
  EXPECT_EQ(inv[20].state, 1);
  EXPECT_EQ(spiderdelay, 9);
}

// Five shimmering steps, then walking.
TEST_F(Spider, MaterialisesForFiveOfItsSteps) {
  for (int k = 1; k <= 5; k++) {
    spidernum = 0;  // spider 21 next
    spiderdelay = 0;
    dospider();
    EXPECT_EQ(inv[21].wait, 5 - k);
    EXPECT_EQ(inv[21].state, k == 5 ? 1 : 0);
    EXPECT_EQ(countid(151, inv[21].x, inv[21].y, 11, 11), 121);
  }
  int16_t x = inv[21].x;
  spidernum = 0;
  spiderdelay = 0;
  dospider();
  EXPECT_EQ(abs(inv[21].x - x), 2) << "walks";
}

TEST_F(Spider, WalksDiagonallyTowardsTheShip) {
  actor &p = walker(21, 100, 100);
  dospider();
  EXPECT_EQ(p.x, 102);
  EXPECT_EQ(p.y, 102);
  EXPECT_EQ(p.anim, 1);
  EXPECT_EQ(work(110, 110), SPIDERC + 6) << "walk frame anim + 5";
  EXPECT_EQ(work(100, 100), BACKCOLOUR);
  EXPECT_EQ(coll(100, 100), 0);
  EXPECT_EQ(countid(151, 102, 102, 11, 11), 121);
}

TEST_F(Spider, LevelWithTheShipJitters) {
  actor &p = walker(20, 155, 100);
  dospider();
  EXPECT_EQ(p.x, 154) << "moves away";
  spidernum = 1;
  spiderdelay = 0;
  dospider();
  EXPECT_EQ(p.x, 155) << "and back";
}

// What its test finds under the new place.
struct react {
  uint8_t id, level;
  int16_t delay;
  uint8_t lost;
};
class SpiderReact : public Spider, public ::testing::WithParamInterface<react> {};

TEST_P(SpiderReact, ById) {
  const react &r = GetParam();
  level = r.level;
  ships = 1;
  walker(20, 100, 100);
  placeid(111, 111, r.id, 200, 1, 1);  // under the new place only
  dospider();
  EXPECT_EQ(spiderdelay, r.delay);
  EXPECT_EQ(gameover, r.lost);
}

INSTANTIATE_TEST_SUITE_P(
    Ids, SpiderReact,
    ::testing::Values(react{0, 1, 9, 0}, react{5, 1, 9, 1}, react{1, 1, 18, 0},
                      react{2, 1, 18, 0}, react{3, 1, 18, 0}, react{9, 1, 18, 0},
                      react{104, 1, 9, 0}, react{151, 1, 9, 0}, react{200, 1, 9, 0},
                      react{3, 4, 12, 0}, react{3, 12, -1, 0}));

// A spider that finds the ship and a mushroom reads the ship; one that finds
// a segment and the ship reads the segment.
TEST_F(Spider, HighestIdCounts) {
  ships = 1;
  walker(20, 100, 100);
  placeid(111, 111, 5, 200, 1, 1);
  placeid(110, 111, 3, 200, 1, 1);
  dospider();
  EXPECT_EQ(gameover, 1);
  gameover = 0;
  memset(collscreen, 0, 64320);
  walker(20, 100, 100);
  placeid(111, 105, 5, 200, 1, 1);
  placeid(111, 106, 104, 200, 1, 1);
  dospider();
  EXPECT_EQ(gameover, 0);
  EXPECT_EQ(spiderdelay, 9);
}

}  // namespace
