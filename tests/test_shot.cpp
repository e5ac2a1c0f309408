// The shot: flight, what it strikes by id, the explosion, scores, rewards.
#include "tests/fixture_field.h"

using namespace fieldtest;

namespace {

class Shot : public Field {
 protected:
  void SetUp() override {
    Field::SetUp();
    nosnake();
    shot[0] = shotentry{100, 100, -6, 1, 0};
  }
};

// What the shot does with the first thing under its next place (94).
struct hit {
  uint8_t id;
  uint8_t active, boom;
  uint32_t points;
  uint16_t hits;
  uint8_t slot;  // the sound it starts, at priority 1; 0 for none
};
class ShotHit : public Shot, public ::testing::WithParamInterface<hit> {};

TEST_P(ShotHit, ReactsById) {
  const hit &w = GetParam();
  if (w.id >= 100 && w.id < 120) segment(w.id - 100, 99, 88, -1);
  if (w.id == 150 || w.id == 151) {
    initspiders();
    inv[w.id - 130].x = 99;
    inv[w.id - 130].y = 88;
  }
  if (w.id == 200) {
    resetbee(30);
    inv[30].x = 99;
    inv[30].y = 88;
  }
  withcard();
  quiet();
  putsprcol(100, 100, shotpic, 9);
  placeid(99, 88, w.id);
  doshot(0);
  EXPECT_EQ(SBcurr, w.slot);
  EXPECT_EQ(SBprio, w.slot ? 1 : 0);
  EXPECT_EQ(shot[0].active, w.active);
  EXPECT_EQ(shot[0].boom, w.boom);
  EXPECT_EQ(shot[0].y, 94);
  EXPECT_EQ(score, w.points);
  EXPECT_EQ(hits, w.hits);
  EXPECT_EQ(countid(9, 100, 105, 12, 7), 0) << "erased at the old place";
  EXPECT_EQ(work(105, 108), BACKCOLOUR);
}

INSTANTIATE_TEST_SUITE_P(
    Ids, ShotHit,
    ::testing::Values(hit{0, 1, 0, 0, 0, 0},      // flies on
                      hit{2, 0, 0, 0, 0, 0},      // rock or remains: swallowed, silently
                      hit{3, 1, 8, 0, 0, 8},      // mushroom: explodes, bites
                      hit{1, 1, 8, 0, 0, 0},      // wall: only explodes
                      hit{5, 1, 8, 0, 0, 0},      // the ship: only explodes
                      hit{104, 1, 8, 10, 1, 3},   // a body segment
                      hit{150, 1, 8, 100, 1, 6},  // first spider
                      hit{151, 1, 8, 100, 1, 6},  // second spider
                      hit{200, 1, 8, 150, 1, 8})); // the bee

TEST_F(Shot, FliesSixPixelsAndRedraws) {
  putsprcol(100, 100, shotpic, 9);
  doshot(0);
  EXPECT_EQ(shot[0].y, 94);
  EXPECT_EQ(countid(9, 100, 94, 11, 11), 121);
  EXPECT_EQ(countid(9, 100, 105, 11, 6), 0);
  EXPECT_EQ(work(103, 96), SHOTC);
}

// A rock (or a segment's remains) swallows the shot: no sound, no
// explosion, nothing of the rock lost.
TEST_F(Shot, RockSwallowsTheShot) {
  placeid(99, 88, 2, ROCKC);
  doshot(0);
  EXPECT_EQ(shot[0].active, 0);
  EXPECT_EQ(countid(2, 99, 88, 11, 11), 121);
  EXPECT_EQ(countpage(9), 0);
  doshot(0);  // the loop would no longer call it; nothing was left behind
  EXPECT_EQ(countid(2, 99, 88, 11, 11), 121);
}

TEST_F(Shot, MushroomLosesTheShotsShape) {
  placeid(99, 88, 3, MUSHC);
  doshot(0);
  // The shape of the shot at y = 94 is punched out: colour 0, id 0.
  EXPECT_EQ(coll(100, 94), 0);
  EXPECT_EQ(work(100, 94), 0);
  EXPECT_EQ(coll(99, 94), 3);
  EXPECT_EQ(coll(100, 90), 3);
}

// A shot over both a mushroom and a segment strikes the segment.
TEST_F(Shot, StrikesTheSegmentNotTheMushroomUnderIt) {
  segment(6, 99, 88, -1).head = 1;
  placeid(99, 88, 3, MUSHC);
  placeid(104, 95, 106, SNAKEC, 4, 4);
  doshot(0);
  EXPECT_EQ(inv[6].state, 0);
  EXPECT_EQ(score, 50u);
  EXPECT_EQ(hits, 1);
  EXPECT_EQ(snakekills, 10);
  EXPECT_EQ(coll(100, 94), 2) << "no bite: remains drawn there";
}

TEST_F(Shot, LeavingTheTopIgnoresWhatIsThere) {
  shot[0].y = 18;
  putsprcol(100, 18, shotpic, 9);
  placeid(99, 10, 104, SNAKEC);
  segment(4, 99, 10, -1);
  doshot(0);
  EXPECT_EQ(shot[0].active, 0);
  EXPECT_EQ(shot[0].boom, 0);
  EXPECT_EQ(inv[4].state, 1);
  EXPECT_EQ(score, 0u);
  EXPECT_EQ(countpage(9), 0);
}

// Explosion: frames 0,0,1,1,2,2,3 over seven updates, then erased.
TEST_F(Shot, ExplosionFramesThenErasure) {
  placeid(99, 88, 1);
  doshot(0);
  ASSERT_EQ(shot[0].boom, 8);
  const uint8_t frames[] = {0, 0, 1, 1, 2, 2, 3};
  for (uint8_t f : frames) {
    doshot(0);
    EXPECT_EQ(shot[0].active, 1);
    EXPECT_EQ(work(103, 97), EXPC + f);
    EXPECT_EQ(coll(103, 97), 9);
  }
  doshot(0);
  EXPECT_EQ(shot[0].active, 0);
  EXPECT_EQ(shot[0].boom, 0);
  EXPECT_EQ(countpage(9), 0);
  EXPECT_EQ(work(103, 97), BACKCOLOUR);
}

// The energy meter: 10 per segment struck, armour included; the 19th fills
// it and earns a nuke, at most 9.
TEST_F(Shot, NineteenthStrikeEarnsANuke) {
  withsounds();
  for (uint8_t start : {0, 8, 9}) {
    nukes = start;
    snakekills = 0;
    for (int k = 1; k <= 19; k++) {
      segment(4, 99, 88, -1).frame = k % 2 ? 4 : 0;
      shot[0] = shotentry{100, 100, -6, 1, 0};
      placeid(99, 88, 104);
      quiet();
      doshot(0);
      if (k < 19) {
        EXPECT_EQ(snakekills, 10 * k);
        EXPECT_EQ(work(314, 196 - 10 * k), 12) << "meter drawn";
        EXPECT_EQ(nukes, start);
      }
    }
    EXPECT_EQ(SBcurr, 1) << "jingle";
    EXPECT_EQ(SBprio, 128);
    EXPECT_EQ(sl[1], lengthof("energy.dig"));
    EXPECT_EQ(snakekills, 0);
    EXPECT_EQ(nukes, start < 9 ? start + 1 : 9);
    EXPECT_EQ(work(314, 20), 38) << "meter emptied";
  }
  EXPECT_EQ(hits, 57);
}

// Spiders: score, levelturn, tally marks 4 pixels apart from y = 188; the
// 47th earns a ship and the wall is drawn over the tally.
TEST_F(Shot, SpiderTallyAndExtraShip) {
  withsounds();
  initspiders();
  for (int k = 1; k <= 47; k++) {
    actor &p = inv[21];
    clrsprcol(p.x, p.y, sprframe(spiderpic, 0), 151);
    p.x = 99;
    p.y = 88;
    placeid(99, 88, 151);
    shot[0] = shotentry{100, 100, -6, 1, 0};
    quiet();
    doshot(0);
    if (k == 46) {
      EXPECT_EQ(spiderkills, 46);
      EXPECT_EQ(work(2, 10), SPIDERC + 5) << "46th mark at y = 8";
      EXPECT_EQ(coll(2, 10), 0) << "tally has no id";
    }
  }
  EXPECT_EQ(SBcurr, 1) << "jingle";
  EXPECT_EQ(SBprio, 128);
  EXPECT_EQ(sl[1], lengthof("bonus.dig"));
  EXPECT_EQ(score, 4700u);
  EXPECT_EQ(levelturn, 4700);
  EXPECT_EQ(ships, 4);
  EXPECT_EQ(spiderkills, 0);
  EXPECT_EQ(hits, 47);
  EXPECT_EQ(coll(2, 10), 1) << "wall back";
  EXPECT_EQ(work(2, 10), WALLC);
}

TEST_F(Shot, SpiderShotMaterialisesElsewhere) {
  initspiders();
  actor &p = inv[20];
  clrsprcol(p.x, p.y, sprframe(spiderpic, 0), 150);
  p.x = 99;
  p.y = 88;
  p.state = 1;
  putsprcol(99, 88, sprframe(spiderpic, 0), 150);
  doshot(0);
  EXPECT_EQ(p.state, 0);
  EXPECT_EQ(p.wait, 5);
  EXPECT_EQ(countid(150, p.x, p.y, 11, 11), 121);
  EXPECT_EQ(work(1, 189), SPIDERC + 0) << "mark of the first spider";
}

TEST_F(Shot, BeeShotStartsAgainFromTheTop) {
  resetbee(30);
  inv[30].state = 0;
  inv[30].x = 99;
  inv[30].y = 88;
  putsprcol(99, 88, sprframe(beepic, 0), 200);
  doshot(0);
  EXPECT_EQ(countpage(200), 0);
  EXPECT_EQ(inv[30].y, 13);
  EXPECT_GE(inv[30].state, 30);
  EXPECT_EQ(score, 150u);
}

}  // namespace
