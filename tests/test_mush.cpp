// The mushroom field: placements, their draws, the map, what they replace.
#include "tests/fixture_field.h"

using namespace fieldtest;

namespace {

class Mush : public Field {};

struct placement {
  int16_t c, r, f;
};

// The placements makemush should make from a given state, in order.
static std::vector<placement> expected(uint32_t from, int mushrooms, int rocks) {
  rndcopy g{from};
  std::vector<placement> v;
  for (int k = 0; k < mushrooms + rocks; k++) {
    placement p;
    p.c = g.rnd(27) + 1;
    p.r = g.rnd(k < mushrooms ? 16 : 10) + 2;
    p.f = g.rnd(9);
    v.push_back(p);
  }
  return v;
}

TEST_F(Mush, NothingToPlaceDrawsNothing) {
  uint32_t before = RNDSTATE;
  makemush(0, 0);
  EXPECT_EQ(RNDSTATE, before);
  EXPECT_EQ(countpage(0), 64320);
}

// Column, row, look in that order; all mushrooms before the first rock; the
// map records look + 1 for a mushroom and look + 11 for a rock, the later
// placement winning.
TEST_F(Mush, PlacementsAndTheMap) {
  uint32_t before = RNDSTATE;
  makemush(12, 5);
  std::vector<placement> v = expected(before, 12, 5);
  uint8_t map[600] = {};
  for (size_t k = 0; k < v.size(); k++) map[v[k].c * 20 + v[k].r] = v[k].f + (k < 12 ? 1 : 11);
  EXPECT_EQ(memcmp(map, mushmap, 600), 0);
  // The last placement stands whole on its cell.
  const placement &p = v.back();
  int16_t x = 11 * p.c, y = 11 * p.r + 2;
  EXPECT_EQ(countid(2, x, y, 11, 11), 121);
  EXPECT_EQ(work(x + 4, y + 4), ROCKC + p.f);
}

TEST_F(Mush, StaysInItsRows) {
  makemush(255, 255);
  makemush(255, 255);
  for (int c = 0; c < 30; c++)
    for (int r = 0; r < 20; r++) {
      uint8_t m = mushmap[c * 20 + r];
      if (!m) continue;
      EXPECT_TRUE(c >= 1 && c <= 27) << c;
      EXPECT_TRUE(r >= 2 && r <= (m >= 11 ? 11 : 17)) << c << "," << r << " " << (int)m;
    }
  // Nothing above y = 24, no rock below y = 123 + 11.
  for (int y = 0; y < 24; y++)
    for (int x = 0; x < 320; x++) ASSERT_EQ(coll(x, y), 0);
  for (int y = 134; y < 200; y++)
    for (int x = 0; x < 320; x++) ASSERT_NE(coll(x, y), 2);
}

// A placement takes the cell over: everything below the spiders' ids is
// cleared first; the spiders and the bee keep what the new sprite leaves.
TEST_F(Mush, RockReplacesWhatStoodThere) {
  placement p = expected(RNDSTATE, 0, 1)[0];
  int16_t x = 11 * p.c, y = 11 * p.r + 2;
  placeid(x, y, 3, MUSHC, 12, 12);
  placeid(x + 2, y + 2, 5, SHIPC, 3, 3);
  placeid(x + 11, y, 150, SPIDERC, 1, 12);  // in the rock's transparent column
  placeid(x, y + 5, 200, BEEC, 1, 1);       // under an opaque pixel of the rock
  makemush(0, 1);
  EXPECT_EQ(countid(3, x, y), 0);
  EXPECT_EQ(countid(5, x, y), 0);
  EXPECT_EQ(countid(2, x, y), 121);
  EXPECT_EQ(countid(150, x, y), 12);
  EXPECT_EQ(work(x + 11, y + 3), SPIDERC);
  EXPECT_EQ(countid(200, x, y), 0) << "drawn over where the rock is opaque";
  EXPECT_EQ(work(x + 5, y + 11), BACKCOLOUR) << "transparent row shows the background";
}

}  // namespace
