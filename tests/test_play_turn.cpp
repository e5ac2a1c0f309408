// One turn of play with the actors in it: which of them move in which turn,
// and in what order within the turn.
#include "drivers/clock.h"
#include "tests/fixture_field.h"
#include "platform/machine/events.h"

using namespace fieldtest;

namespace {

class PlayTurn : public Field {
 protected:
  void SetUp() override {
    Field::SetUp();
    setclockint(200);
    speed = 1;
    doleftwall();
    dorightwall();
    nosnake();
    for (auto &p : shot) p = shotentry{0, 0, -6, 0, 0};
    inv[BEE].dx = inv[BEE].dy = 1;
    inv[BEE].state = 250;  // waiting: every bee step counts it down
    spiderdelay = 1000;    // the spiders keep still
    pc_mouse_set(292, 88, 0);  // the ship at rest where it starts
  }
  void TearDown() override {
    clrclockint();
    Field::TearDown();
  }
  // Per turn: 'S' a snake step, 'b' a bee step, '.' neither.
  std::string play(int turns) {
    std::string seen;
    for (int t = 0; t < turns; t++) {
      int16_t x = inv[0].x, y = inv[0].y;
      uint8_t wait = inv[BEE].state;
      doturn();
      bool snake = inv[0].x != x || inv[0].y != y;  // a live segment always changes cell
      bool bee = inv[BEE].state != wait;
      seen += snake ? (bee ? '!' : 'S') : (bee ? 'b' : '.');
    }
    return seen;
  }
};

// The snake steps when the delay runs out and reloads it with snakespeed -
// kills / 8; the bee moves only in the last three turns before a step.
struct pace {
  int16_t snakespeed;
  uint8_t kills;
  const char *turns;
};
class TurnPace : public PlayTurn, public ::testing::WithParamInterface<pace> {};

TEST_P(TurnPace, SnakeAndBee) {
  const pace &p = GetParam();
  segment(0, 286, 13, -1).head = 1;
  snakespeed = p.snakespeed;
  kills = p.kills;
  snakedelay = 1;  // as a new wave leaves it
  EXPECT_EQ(play((int)strlen(p.turns)), p.turns);
  EXPECT_EQ(spiderdelay, 1000 - (int)strlen(p.turns)) << "the spiders' delay, once a turn";
  EXPECT_EQ(turns, (int32_t)strlen(p.turns));
}

INSTANTIATE_TEST_SUITE_P(
    Speeds, TurnPace,
    ::testing::Values(pace{14, 0, "S..........bbbS..........bbbS"},
                      pace{14, 8, "S.........bbbS.........bbbS"},
                      pace{14, 16, "S........bbbS........bbbS"},
                      pace{4, 0, "SbbbSbbbS"}, pace{3, 0, "SbbSbbS"}, pace{2, 0, "SbSbSbS"},
                      pace{1, 0, "SSSSSS"}, pace{3, 16, "SSSSSS"}, pace{2, 8, "SSSSSS"}),
    [](const auto &p) {
      return "speed" + std::to_string(p.param.snakespeed) + "kills" + std::to_string(p.param.kills);
    });

// Within a turn: the ship, the shot, the ship again. A shot fired by the
// first update flies in the same turn (first drawn 10 pixels above the
// ship), and the ship moves twice.
TEST_F(PlayTurn, ShipShotShip) {
  for (int k = 4 * 12; k < 144; k++) shotpic[2 + k] = 0;  // a short shot, clear of the ship
  snakedelay = 100;
  pc_mouse_set(0, 88, 1);
  doturn();
  EXPECT_EQ(sx, 149) << "two ship updates";
  EXPECT_EQ(shots, 1);
  EXPECT_EQ(shot[0].x, 153) << "fired from where the first update left the ship";
  EXPECT_EQ(shot[0].y, 150);
  EXPECT_EQ(shot[0].boom, 0) << "flying";
  EXPECT_EQ(countid(9, 153, 150, 11, 4), 44);
  // Every entry of the table is visited, not only the first.
  shot[4] = shotentry{100, 100, -6, 1, 0};
  doturn();
  EXPECT_EQ(shot[4].y, 94);
}

// A wave that begins in the shot update takes its first step in the same
// turn; one that begins in a snake step waits snakespeed turns.
TEST_F(PlayTurn, NewWaveFirstStep) {
  segment(3, 143, 57, -1);
  putsprcol(143, 57, sprframe(snakepic, 1), 103);
  kills = 19;
  level = 3;  // the next wave, on level 4, all starts to the left
  snakedelay = 100;
  shot[0] = shotentry{144, 68, -6, 1, 0};
  doturn();
  ASSERT_EQ(level, 4);
  for (int i = 0; i < 20; i++) EXPECT_EQ(inv[i].x, 77 + 11 * i - 11) << "segment " << i;
  EXPECT_EQ(snakedelay, snakespeed);

  // The 20th kill now comes in the snake step itself: a shot's id in front
  // of segment 0.
  kills = 19;
  placeid(55, 13, 9, 200, 11, 11);
  snakedelay = 1;
  doturn();
  ASSERT_EQ(level, 5);
  EXPECT_EQ(snakespeed, 12);
  EXPECT_EQ(snakedelay, 12) << "reloaded right after the step";
}

}  // namespace
