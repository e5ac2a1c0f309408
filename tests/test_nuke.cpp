// The nuke: its zone with strict borders, armour no shield, the screen
// given back after the crackle.
#include <vector>

#include "drivers/clock.h"
#include "tests/fixture_field.h"
#include "platform/machine/clock.h"
#include "platform/machine/events.h"

using namespace fieldtest;

namespace {

class Nuke : public Field {
 protected:
  void SetUp() override {
    Field::SetUp();
    nosnake();
    nukes = 3;
  }
  actor &standing(int i, int16_t x, int16_t y) {
    actor &s = segment(i, x, y, -1);
    putsprcol(x, y, sprframe(snakepic, 1), 100 + i);
    return s;
  }
};

// A segment's corner must lie strictly inside: x between L = max(sx - 44,
// 10) and R = min(sx + 44, 309), y between sy - 33 and sy + 33.
struct zone {
  uint16_t sx, sy;
  int16_t x, y;
  uint8_t dies;
};
class NukeZone : public Nuke, public ::testing::WithParamInterface<zone> {};

TEST_P(NukeZone, StrictBorders) {
  const zone &z = GetParam();
  sx = z.sx;
  sy = z.sy;
  standing(4, z.x, z.y);
  donuke();
  EXPECT_EQ(inv[4].state, z.dies ? 0 : 1);
  EXPECT_EQ(score, z.dies ? 10u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Borders, NukeZone,
    ::testing::Values(zone{155, 160, 111, 160, 0}, zone{155, 160, 112, 160, 1},
                      zone{155, 160, 199, 160, 0}, zone{155, 160, 198, 160, 1},
                      zone{155, 160, 155, 127, 0}, zone{155, 160, 155, 128, 1},
                      zone{155, 160, 155, 193, 0}, zone{155, 160, 155, 189, 1},
                      zone{20, 150, 10, 150, 0}, zone{20, 150, 11, 150, 1},
                      zone{290, 150, 297, 150, 1}, zone{290, 150, 309, 150, 0},
                      zone{290, 150, 308, 150, 1}));

// Every live segment in the zone dies in index order, armour or not, with
// the usual score; those outside and the dead are passed by.
TEST_F(Nuke, ArmourIsStrippedAndTheSegmentDies) {
  standing(2, 143, 156).frame = 4;  // armoured body
  actor &h = standing(5, 165, 167);
  h.frame = 4;
  h.head = 1;
  standing(7, 143, 90);  // above the zone
  withcard();
  donuke();
  EXPECT_EQ(SBcurr, 4) << "the armoured head screams as it dies, no bonk";
  EXPECT_EQ(inv[2].state, 0);
  EXPECT_EQ(inv[5].state, 0);
  EXPECT_EQ(inv[7].state, 1);
  EXPECT_EQ(score, 60u);
  EXPECT_EQ(kills, 2);
  EXPECT_EQ(countid(2, 143, 156, 11, 11), 121) << "remains";
  EXPECT_EQ(countpage(102), 0) << "explosion over it erased with it";
  EXPECT_EQ(countpage(105), 0);
  EXPECT_EQ(countid(107, 143, 90, 11, 11), 121);
  EXPECT_EQ(snakekills, 0) << "no energy";
  EXPECT_EQ(hits, 0);
}

// Sound, crackle and one nuke spent even with nothing to kill; the screen is
// as it was (bar the count), and the overload is cancelled.
TEST_F(Nuke, EmptyZoneStillCostsANuke) {
  withsounds();
  putsprcol(sx, sy, sprframe(shippic, 1), 5);
  std::vector<uint8_t> before(VIDEO, VIDEO + PAGESIZE);
  donuke();
  EXPECT_EQ(SBcurr, 1);
  EXPECT_EQ(SBprio, 1) << "tele.dig is no jingle";
  EXPECT_EQ(sl[1], lengthof("tele.dig"));
  EXPECT_EQ(nukes, 2);
  EXPECT_EQ(overloads, -1);
  EXPECT_EQ(memcmp(before.data() + 13 * 320, VIDEO + 13 * 320, PAGESIZE - 13 * 320), 0);
}

// The last segments of a wave: the next level starts at once and the new
// wave, in row 1, is outside the zone.
TEST_F(Nuke, LastKillStartsTheNextLevel) {
  kills = 18;
  standing(0, 143, 156);
  standing(1, 154, 156);
  donuke();
  EXPECT_EQ(level, 2);
  EXPECT_EQ(kills, 0) << "the rest of the pass leaves the new wave alone";
  for (int i = 0; i < 20; i++) EXPECT_EQ(inv[i].state, 1);
}

// The crackle draws x, y and, only for a spark it puts (11 < x < 309,
// y < 200), its colour: near the corner of the field many are left out.
TEST_F(Nuke, CrackleDrawsAColourOnlyForASparkPut) {
  for (uint16_t at : {0, 1}) {
    sx = at ? 296 : 11;
    sy = 187;
    uint32_t before = RNDSTATE;
    donuke();
    rndcopy g{before};
    int put = 0;
    for (int k = 0; k < 400; k++) {
      int x = g.rnd(77) - 33 + sx, y = g.rnd(55) - 22 + sy;
      if (x > 11 && x < 309 && y < 200) g.rnd(12), put++;
    }
    EXPECT_EQ(g.st, RNDSTATE) << "sx " << sx;
    EXPECT_GT(put, 50);
    EXPECT_LT(put, 300);
  }
}

// Held down, the button sets off one nuke per ship update while any remain.
TEST_F(Nuke, HeldButtonOneNukePerUpdate) {
  pc_mouse_set(292, 88, 2);
  for (uint8_t left : {2, 1, 0, 0}) {
    doyou();
    EXPECT_EQ(nukes, left);
  }
  EXPECT_EQ(overloads, -3);
}

// Each segment caught costs four explosion frames of delay(250), 45 to 50 ms
// each with the 200 Hz tick installed; the crackle is the same either way.
TEST_F(Nuke, FourPausesPerSegment) {
  setclockint(200);
  auto timed = [&](int caught) {
    nosnake();
    nukes = 1;
    for (int i = 0; i < caught; i++) standing(i, 143 + 11 * i, 156);
    int32_t t = TICK;
    while (TICK == t) hlt();  // start on a tick, so both crackles run alike
    int64_t t0 = pc_now();
    donuke();
    return (pc_now() - t0) * 1000.0 / PC_PITHZ;
  };
  double none = timed(0), two = timed(2);
  clrclockint();
  EXPECT_GT(none, 400 * 0.1);
  EXPECT_LT(none, 400 * 2.0 + 5);
  EXPECT_GE(two - none, 8 * 45 - 1);
  EXPECT_LE(two - none, 8 * 50 + 1);
}

}  // namespace
