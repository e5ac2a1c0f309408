// The ship: steering on its lattice, firing, nukes, contact.
#include "tests/fixture_field.h"
#include "platform/machine/events.h"

using namespace fieldtest;

namespace {

class Ship : public Field {
 protected:
  void SetUp() override {
    Field::SetUp();
    nosnake();
    for (auto &p : shot) p = shotentry{0, 0, -6, 0, 0};
  }
  void updates(int n) {
    for (int k = 0; k < n; k++) doyou();
  }
};

// Where the ship comes to rest for a pointer position: the first point of its
// 3-pixel lattice (fixed by the start at 155, 160) not below the target.
struct rest {
  int mousex, mousey;
  uint16_t sx, sy;
};
class ShipRest : public Ship, public ::testing::WithParamInterface<rest> {};

TEST_P(ShipRest, SettlesOnTheLattice) {
  const rest &r = GetParam();
  pc_mouse_set(r.mousex, r.mousey, 0);
  updates(200);
  EXPECT_EQ(sx, r.sx);
  EXPECT_EQ(sy, r.sy);
  doyou();  // at rest it steps back and forth again within the update
  EXPECT_EQ(sx, r.sx);
  EXPECT_EQ(sy, r.sy);
  EXPECT_EQ(countid(5, sx, sy, 11, 11), 121);
}

INSTANTIATE_TEST_SUITE_P(Pointer, ShipRest,
                         ::testing::Values(rest{0, 0, 11, 139}, rest{639, 199, 296, 187},
                                           rest{600, 150, 296, 175}, rest{300, 100, 161, 163},
                                           rest{292, 88, 155, 160}));

TEST_F(Ship, ThreePixelsAnUpdate) {
  pc_mouse_set(0, 199, 0);
  doyou();
  EXPECT_EQ(sx, 152);
  EXPECT_EQ(sy, 163);
  EXPECT_EQ(mx, 9);
  EXPECT_EQ(my, 187);
  EXPECT_EQ(countid(5, 152, 163, 11, 11), 121);
  EXPECT_EQ(countid(5, 163, 160, 3, 3), 0) << "erased at the old place";
  EXPECT_EQ(work(164, 161), BACKCOLOUR);
}

TEST_F(Ship, HoldingTheButtonFiresEverySixteenUpdates) {
  pc_mouse_set(292, 88, 1);  // at rest where it starts
  doyou();
  EXPECT_EQ(shots, 1);
  EXPECT_EQ(shot[0].active, 1);
  EXPECT_EQ(shot[0].x, 156);
  EXPECT_EQ(shot[0].y, 156);
  EXPECT_EQ(shotdelay, 15);
  shot[0].active = 0;  // as if it had left at once
  int fired = 0;
  for (int k = 2; k <= 40 && !fired; k++) {
    doyou();
    if (shots == 2) fired = k;
  }
  EXPECT_EQ(fired, 17);
}

TEST_F(Ship, NoShotWhileTheEntryIsBusy) {
  pc_mouse_set(292, 88, 1);
  shot[0].active = 1;
  shot[0].boom = 4;
  updates(3);
  EXPECT_EQ(shots, 0);
  EXPECT_EQ(shotdelay, 0);
  pc_mouse_set(292, 88, 0);
  shot[0] = shotentry{0, 0, -6, 0, 0};
  doyou();
  EXPECT_EQ(shots, 0) << "the press is not remembered";
}

// Buttons above 1 set off a nuke when one is in stock, and never fire.
struct press {
  int buttons;
  uint8_t nukes;
  uint16_t shots;
  uint8_t nukesafter;
};
class ShipButtons : public Ship, public ::testing::WithParamInterface<press> {};

TEST_P(ShipButtons, FireOrNuke) {
  const press &p = GetParam();
  nukes = p.nukes;
  pc_mouse_set(292, 88, p.buttons);
  doyou();
  EXPECT_EQ(shots, p.shots);
  EXPECT_EQ(nukes, p.nukesafter);
  EXPECT_EQ(button, p.buttons);
}

INSTANTIATE_TEST_SUITE_P(Buttons, ShipButtons,
                         ::testing::Values(press{1, 2, 1, 2}, press{2, 2, 0, 1}, press{4, 2, 0, 1},
                                           press{3, 2, 0, 1}, press{2, 0, 0, 0},
                                           press{0, 2, 0, 2}));

// What under the ship costs it: ids of 100 and more, even standing still.
struct touch {
  uint8_t id;
  uint8_t lost;
};
class ShipContact : public Ship, public ::testing::WithParamInterface<touch> {};

TEST_P(ShipContact, EnemiesCostAShip) {
  ships = 1;
  pc_mouse_set(292, 88, 0);
  placeid(158, 163, GetParam().id, 200, 3, 3);
  doyou();
  EXPECT_EQ(gameover, GetParam().lost);
  if (!GetParam().lost) {
    EXPECT_EQ(countid(5, 155, 160, 11, 11), 121);
  }
}

INSTANTIATE_TEST_SUITE_P(Ids, ShipContact,
                         ::testing::Values(touch{1, 0}, touch{2, 0}, touch{3, 0}, touch{9, 0},
                                           touch{100, 1}, touch{119, 1}, touch{150, 1},
                                           touch{151, 1}, touch{200, 1}));

// The ship wears away what it passes over.
TEST_F(Ship, WearsAwayMushrooms) {
  placeid(143, 160, 3, MUSHC);
  pc_mouse_set(270, 88, 0);  // mx = 144: the ship comes to 146
  updates(10);
  EXPECT_EQ(sx, 146);
  pc_mouse_set(400, 88, 0);
  updates(20);
  EXPECT_EQ(countid(3, 143, 160, 11, 11), 3 * 11) << "only the columns it never covered";
  EXPECT_EQ(work(150, 165), BACKCOLOUR);
}

TEST_F(Ship, NothingOnceTheGameIsOver) {
  gameover = 1;
  pc_mouse_set(0, 0, 1);
  doyou();
  EXPECT_EQ(sx, 155);
  EXPECT_EQ(shots, 0);
  EXPECT_EQ(countpage(5), 0);
}

}  // namespace
