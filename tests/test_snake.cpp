// The snake's rules on small hand-built fields.
#include "tests/fixture_field.h"

using namespace fieldtest;

namespace {

class Snake : public Field {};

// A level-1 wave runs left along row 1 into the left wall: segment i reaches
// x = 11 after 6 + i steps, is blocked at the next one and drops into row 2
// at the same place, turned round, one step after its predecessor.
TEST_F(Snake, WaveTurnsAtTheWallOneSegmentAfterAnother) {
  doleftwall();
  dorightwall();
  initsnake();
  int dropped[20];
  for (int i = 0; i < 20; i++) dropped[i] = -1;
  for (int step = 1; step <= 40; step++) {
    dosnake();
    for (int i = 0; i < 20; i++)
      if (dropped[i] < 0 && inv[i].y == 24) {
        dropped[i] = step;
        EXPECT_EQ(inv[i].x, 11) << "segment " << i;
        EXPECT_EQ(inv[i].dir, 1);
        EXPECT_EQ(inv[i].dx, 11);
      }
  }
  for (int i = 0; i < 20; i++) EXPECT_EQ(dropped[i], 7 + i) << "segment " << i;
  // The chain holds together: only segment 0 leads.
  for (int i = 1; i < 20; i++) EXPECT_EQ(inv[i].head, 0) << "segment " << i;
  // Segment 0 ran right along row 2 and turned at the right wall (x = 308 is
  // blocked by the tiles at 309) into row 3.
  EXPECT_EQ(inv[0].y, 35);
  EXPECT_EQ(inv[0].dir, -1);
  EXPECT_EQ(coll(inv[0].x + 5, inv[0].y + 5), 100);
}

// What a segment does with each id in the cell it moves into.
struct contact {
  uint8_t id;
  const char *what;
};
class SnakeContact : public Snake, public ::testing::WithParamInterface<contact> {};

TEST_P(SnakeContact, BlockedDropsAndReverses) {
  nosnake();
  segment(0, 143, 57, -1).head = 1;
  placeid(132, 57, GetParam().id);
  dosnake();
  const actor &s = inv[0];
  EXPECT_EQ(s.state, 1);
  EXPECT_EQ(s.x, 143);
  EXPECT_EQ(s.y, 68);
  EXPECT_EQ(s.dir, 1);
  EXPECT_EQ(s.dx, 11);
  EXPECT_EQ(s.dy, 11);
  EXPECT_EQ(countid(100, 143, 68, 11, 11), 121);
  EXPECT_EQ(countid(100, 143, 57, 12, 11), 0);
  EXPECT_EQ(coll(132, 57), GetParam().id) << "the obstacle stays";
}

INSTANTIATE_TEST_SUITE_P(Ids, SnakeContact,
                         ::testing::Values(contact{1, "wall"}, contact{2, "rock"},
                                           contact{3, "mushroom"}, contact{105, "segment"},
                                           contact{150, "spider"}, contact{151, "spider"},
                                           contact{200, "bee"}),
                         [](const auto &p) {
                           return std::string(p.param.what) + std::to_string(p.param.id);
                         });

TEST_F(Snake, FreeCellMoves) {
  nosnake();
  segment(0, 143, 57, -1);
  placeid(143, 57, 100);  // its own old image does not count
  dosnake();
  EXPECT_EQ(inv[0].x, 132);
  EXPECT_EQ(inv[0].y, 57);
  EXPECT_EQ(countid(100, 132, 57, 11, 11), 121);
  EXPECT_EQ(countid(100, 143, 57), 0);
  EXPECT_EQ(work(150, 60), BACKCOLOUR) << "old cell back to the background";
  EXPECT_EQ(work(135, 60), SNAKEC + 1) << "a body segment";
}

// A shot, or its explosion, in the way kills the segment where it stood.
TEST_F(Snake, WalkingIntoTheExplosionKills) {
  nosnake();
  segment(0, 143, 57, -1);
  segment(1, 154, 57, -1);
  placeid(132, 57, 9);
  dosnake();
  EXPECT_EQ(inv[0].state, 0);
  EXPECT_EQ(inv[0].x, 143);
  EXPECT_EQ(inv[0].decay, 2);
  EXPECT_EQ(score, 10u);
  EXPECT_EQ(kills, 1);
  EXPECT_EQ(countid(2, 143, 57, 11, 11), 121) << "remains under the rocks' id";
  // Segment 1 then meets the remains and is blocked.
  EXPECT_EQ(inv[1].x, 154);
  EXPECT_EQ(inv[1].y, 68);
}

// The maximum decides: a segment next to both a shot and another segment
// reads the segment and is only blocked.
TEST_F(Snake, ShotAndSegmentTogetherOnlyBlock) {
  nosnake();
  segment(0, 143, 57, -1);
  placeid(132, 57, 9, 200, 5);
  placeid(137, 57, 107, 200, 6);
  dosnake();
  EXPECT_EQ(inv[0].state, 1);
  EXPECT_EQ(inv[0].y, 68);
}

TEST_F(Snake, RunningIntoTheShipCostsAShip) {
  nosnake();
  segment(0, 143, 167, -1).head = 1;
  placeid(132, 167, 5);
  ships = 1;
  dosnake();
  EXPECT_EQ(gameover, 1);
  // Drawn over the ship (a head moving left shows frame 0).
  EXPECT_EQ(countid(100, 132, 167, 11, 11), 121);
  EXPECT_EQ(work(135, 170), SNAKEC + 0);
}

// Running out of field in y: at the bottom it turns armoured and goes back
// up; at the top it comes back down; inside the field it just drops.
struct edge {
  int16_t y, dy;
  int16_t newy, newdy;
  uint8_t frame;
};
class SnakeEdge : public Snake, public ::testing::WithParamInterface<edge> {};

TEST_P(SnakeEdge, BlockedAtTheEdgeOfTheField) {
  const edge &e = GetParam();
  nosnake();
  segment(0, 143, e.y, -1, e.dy);
  placeid(132, e.y, 3);
  dosnake();
  EXPECT_EQ(inv[0].y, e.newy);
  EXPECT_EQ(inv[0].dy, e.newdy);
  EXPECT_EQ(inv[0].frame, e.frame);
  EXPECT_EQ(inv[0].x, 143);
  EXPECT_EQ(inv[0].dir, 1);
}

INSTANTIATE_TEST_SUITE_P(Rows, SnakeEdge,
                         ::testing::Values(edge{189, 11, 178, -11, 4}, edge{178, 11, 189, 11, 0},
                                           edge{13, -11, 24, 11, 0}, edge{24, -11, 13, -11, 0}));

TEST_F(Snake, ArmouredSegmentsShowTheirOwnFrames) {
  nosnake();
  segment(0, 143, 189, -1).head = 1;
  segment(1, 154, 189, -1);
  placeid(132, 189, 3, 200, 11, 11);
  dosnake();  // segment 0 armoured, segment 1 moves
  dosnake();  // both go on
  EXPECT_EQ(inv[0].frame, 4);
  EXPECT_EQ(work(inv[0].x + 3, inv[0].y + 3), SNAKEC + 1 + 1 + 4) << "armoured head moving right";
}

// Scoring and sound by what is struck.
struct strike {
  uint8_t head, frame;
  uint32_t points;
  uint8_t alive;
  uint8_t slot;  // its sound, at priority 1
};
class SnakeKill : public Snake, public ::testing::WithParamInterface<strike> {};

TEST_P(SnakeKill, Scores) {
  const strike &k = GetParam();
  nosnake();
  actor &s = segment(4, 143, 57, -1);
  s.head = k.head;
  s.frame = k.frame;
  withcard();
  quiet();
  putsprcol(143, 57, sprframe(snakepic, 1), 104);
  killsnake(4);
  EXPECT_EQ(SBcurr, k.slot);
  EXPECT_EQ(SBprio, 1);
  EXPECT_EQ(score, k.points);
  EXPECT_EQ(s.state, k.alive);
  EXPECT_EQ(s.frame, 0);
  EXPECT_EQ(countid(104, 143, 57), k.alive ? 121 : 0);
  EXPECT_EQ(countid(2, 143, 57), k.alive ? 0 : 121);
  EXPECT_EQ(kills, k.alive ? 0 : 1);
  EXPECT_EQ(s.decay, k.alive ? 0 : 2);
}

INSTANTIATE_TEST_SUITE_P(Kinds, SnakeKill,
                         ::testing::Values(strike{0, 0, 10, 0, 3}, strike{1, 0, 50, 0, 4},
                                           strike{0, 4, 5, 1, 5}, strike{1, 4, 5, 1, 5}));

TEST_F(Snake, ArmouredHeadTwice) {
  nosnake();
  actor &s = segment(0, 143, 57, -1);
  s.head = 1;
  s.frame = 4;
  killsnake(0);
  EXPECT_EQ(score, 5u);
  EXPECT_EQ(s.state, 1);
  killsnake(0);
  EXPECT_EQ(score, 55u);
  EXPECT_EQ(s.state, 0);
}

// A segment whose predecessor is killed becomes a head once it is more than
// a cell away from where that predecessor died, and stays one.
TEST_F(Snake, ChainBreaksIntoHeads) {
  nosnake();
  for (int i = 0; i < 4; i++) segment(i, 143 + 11 * i, 57, -1);
  inv[0].head = 1;
  for (int i = 0; i < 4; i++) putsprcol(inv[i].x, inv[i].y, sprframe(snakepic, 1), 100 + i);
  killsnake(1);
  dosnake();  // segment 2 meets the remains: drops to (165, 68), still next to them
  EXPECT_EQ(inv[2].y, 68);
  EXPECT_EQ(inv[2].head, 0);
  dosnake();  // moves right to 176: 22 pixels from where segment 1 died
  EXPECT_EQ(inv[2].x, 176);
  EXPECT_EQ(inv[2].head, 1);
  EXPECT_EQ(inv[3].head, 0);
  EXPECT_EQ(work(inv[2].x + 3, inv[2].y + 3), SNAKEC + 2) << "head moving right";
  dosnake();
  EXPECT_EQ(inv[2].head, 1);
}

// Remains stand for two snake steps, then turn into a mushroom that the
// mushroom map records.
TEST_F(Snake, RemainsBecomeAMushroom) {
  nosnake();
  segment(7, 143, 57, -1);
  killsnake(7);
  placeid(143, 57, 0, BACKCOLOUR);  // something wiped them: the first step redraws them
  dosnake();
  EXPECT_EQ(inv[7].decay, 1);
  EXPECT_EQ(countid(2, 143, 57, 11, 11), 121);
  uint32_t before = RNDSTATE;
  dosnake();
  rndcopy g{before};
  int16_t f = g.rnd(9);
  EXPECT_EQ(g.st, RNDSTATE);
  EXPECT_EQ(inv[7].decay, 0);
  EXPECT_EQ(countid(2, 143, 57), 0);
  EXPECT_EQ(countid(3, 143, 57, 11, 11), 121);
  EXPECT_EQ(work(145, 60), MUSHC + f);
  EXPECT_EQ(mushmap[13 * 20 + 5], f + 1);
  dosnake();  // a mushroom now: nothing more happens there
  EXPECT_EQ(countid(3, 143, 57, 11, 11), 121);
}

// initsnake: the wave in row 1, pending remains turned into mushrooms at
// once (unrecorded), and the draws: a look for each such mushroom, then the
// direction.
TEST_F(Snake, NewWaveAndPendingRemains) {
  for (uint8_t lv : {1, 2, 3, 5}) {
    nosnake();
    level = lv;
    inv[3].decay = 2;  // remains of the last game's kills
    inv[3].x = 44;
    inv[3].y = 101;
    placeid(44, 101, 2);
    memset(mushmap, 0, sizeof mushmap);
    uint32_t before = RNDSTATE;
    initsnake();
    rndcopy g{before};
    for (int i = 0; i < 20; i++) {
      int16_t f = -1;
      if (i == 3) f = g.rnd(9);
      int16_t dir = g.rnd(10) < 11 - lv % 3 ? -1 : 1;
      EXPECT_EQ(inv[i].dir, dir);
      EXPECT_EQ(inv[i].dx, 11 * dir);
      EXPECT_EQ(inv[i].x, 77 + 11 * i);
      EXPECT_EQ(inv[i].y, 13);
      EXPECT_EQ(inv[i].state, 1);
      EXPECT_EQ(inv[i].decay, 0);
      EXPECT_EQ(inv[i].head, i == 0);
      if (i == 3) {
        EXPECT_EQ(countid(3, 44, 101, 11, 11), 121);
        EXPECT_EQ(work(46, 103), MUSHC + f);
      }
    }
    EXPECT_EQ(g.st, RNDSTATE);
    EXPECT_EQ(snakedelay, 1);
    EXPECT_EQ(kills, 0);
    for (uint8_t m : mushmap) EXPECT_EQ(m, 0);
    if (lv % 3 != 2) {
      for (int i = 0; i < 20; i++) EXPECT_EQ(inv[i].dir, -1);
    }
  }
}

// The twentieth kill of a wave starts the next level at once.
TEST_F(Snake, TwentiethKillStartsTheNextLevel) {
  nosnake();
  segment(3, 143, 57, -1);
  kills = 19;
  levelturn = 300;
  withsounds();
  uint32_t before = RNDSTATE;
  killsnake(3);
  EXPECT_EQ(level, 2);
  EXPECT_EQ(snakespeed, 12);
  EXPECT_EQ(levelturn, 0);
  EXPECT_EQ(kills, 0);
  EXPECT_EQ(snakedelay, 1);
  for (int i = 0; i < 20; i++) {
    EXPECT_EQ(inv[i].state, 1);
    EXPECT_EQ(inv[i].x, 77 + 11 * i);
  }
  // Draws: the level sound, the new wave (with the look of the mushroom that
  // the fresh remains turn into), then 30 mushrooms and 6 rocks.
  rndcopy g{before};
  // The level sound, a jingle in slot 1.
  EXPECT_EQ(SBcurr, 1);
  EXPECT_EQ(SBprio, 128);
  EXPECT_EQ(sl[1], lengthof("level" + std::to_string(g.rnd(14)) + ".dig"));
  for (int i = 0; i < 20; i++) {
    if (i == 3) g.rnd(9);
    g.rnd(10);
  }
  uint8_t map[600] = {};
  for (int k = 0; k < 36; k++) {
    int16_t c = g.rnd(27) + 1, r = g.rnd(k < 30 ? 16 : 10) + 2, f = g.rnd(9);
    map[c * 20 + r] = (uint8_t)(f + (k < 30 ? 1 : 11));
  }
  EXPECT_EQ(g.st, RNDSTATE);
  EXPECT_EQ(memcmp(map, mushmap, 600), 0);
  EXPECT_NE(countid(3, 143, 57) + countid(2, 143, 57), 0)
      << "the fresh remains became a mushroom (unless a new rock took the cell)";
}

// The kill that ends a wave inside a snake step: the pass goes on, and the
// segments after it take their first step from row 1.
TEST_F(Snake, WaveEndingInsideAStepGoesOn) {
  level = 3;  // the next wave, on level 4, all starts to the left
  initsnake();
  for (int i = 0; i < 5; i++) inv[i].state = 0;  // out of the way, no remains
  for (int i = 5; i < 20; i++) putsprcol(inv[i].x, inv[i].y, sprframe(snakepic, 1), 100 + i);
  kills = 19;
  placeid(121, 13, 9, 200, 11, 11);  // in front of segment 5's first step
  dosnake();
  EXPECT_EQ(level, 4);
  EXPECT_EQ(kills, 0);
  for (int i = 0; i < 5; i++) EXPECT_EQ(inv[i].x, 77 + 11 * i) << "not stepped in this pass";
  // Segment 5 takes the rest of its step in row 1 and stands at its start;
  // segment 6 is blocked by it; the others step left from row 1.
  EXPECT_EQ(inv[5].x, 132);
  EXPECT_EQ(countid(105, 132, 13, 11, 11), 121);
  EXPECT_EQ(inv[6].y, 24);
  for (int i = 7; i < 20; i++) {
    EXPECT_EQ(inv[i].y, 13);
    EXPECT_EQ(inv[i].x, 77 + 11 * i - 11) << "segment " << i;
  }
}

// The snake's pace per level.
TEST_F(Snake, SpeedByLevel) {
  const int16_t want[] = {0,  14, 12, 11, 10, 9, 8, 8, 8, 7, 7, 7, 6, 6, 6, 5, 5,
                          5,  4,  4,  4,  3,  3, 3, 2, 2, 2, 2, 2, 2, 2};
  nosnake();
  EXPECT_EQ(snakespeed, 14);
  for (int lv = 2; lv <= 30; lv++) {
    nextlevel();
    ASSERT_EQ(level, lv);
    EXPECT_EQ(snakespeed, want[lv]) << "level " << lv;
  }
}

// The last game's late kills become mushrooms at the next game's first
// wave, wiping what the new game placed there with the rocks' id.
TEST_F(Snake, RemainsCarryIntoTheNextGame) {
  nosnake();
  inv[9].decay = 1;
  inv[9].x = 88;
  inv[9].y = 57;
  putsprcol(88, 57, sprframe(rockpic, 0), 2);  // a rock the new game drew there
  initsnake();
  EXPECT_EQ(countid(2, 88, 57), 0);
  EXPECT_EQ(countid(3, 88, 57, 11, 11), 121);
}

// A segment that has dropped onto a mushroom wipes it out when it leaves.
TEST_F(Snake, DroppingOntoAMushroomClearsItLater) {
  nosnake();
  segment(0, 143, 57, -1);
  placeid(132, 57, 3);
  placeid(143, 68, 3);
  dosnake();  // blocked: drops behind the mushroom below
  EXPECT_EQ(inv[0].y, 68);
  // Drawn behind it; only its top row shows, where clearing its old cell
  // (12 x 12, one row into this one) wiped the mushroom.
  EXPECT_EQ(countid(100, 143, 69, 11, 10), 0);
  EXPECT_EQ(countid(100, 143, 68, 11, 1), 11);
  dosnake();
  EXPECT_EQ(inv[0].x, 154);
  EXPECT_EQ(countid(3, 143, 68), 0);
  EXPECT_EQ(work(145, 70), BACKCOLOUR);
}

}  // namespace
