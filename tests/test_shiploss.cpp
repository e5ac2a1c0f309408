// A ship lost in the middle of a turn: the turn overruns by seconds, and the
// overload count comes out as if it had kept time, unless the game ends.
#include "tests/fixture_gotchya.h"
#include "tests/test_events.h"

namespace {
using namespace gotchyafix;

class ShipLossTurn : public Gotchya {
 protected:
  void SetUp() override {
    Gotchya::SetUp();
    initsnake();
    initspiders();
    resetbee(30);
    speed = 2;
    cirzo = 0;
    snakedelay = 10;
  }
};

TEST_F(ShipLossTurn, AResumedLossLeavesOverloadsAsIfTheTurnHadKeptTime) {
  doturn();  // a plain turn first: it keeps time
  EXPECT_EQ(overloads, 0);
  pc_key('k', 0x25);
  keyat(pc_now() / PC_SCRIPTTICK + 600, 'x', 0x2D);  // ends the panel 3 s later
  int64_t t0 = pc_now();
  doturn();
  EXPECT_GT(pc_now() - t0, 2 * PC_PITHZ) << "the loss held the turn for seconds";
  EXPECT_EQ(ships, 2);
  EXPECT_EQ(gameover, 0);
  EXPECT_EQ(turns, 2);
  EXPECT_EQ(overloads, 0);
  doturn();  // reads the key that ended the panel and drops it
  EXPECT_FALSE(kbhit());
  EXPECT_EQ(overloads, 0);
  EXPECT_EQ(ships, 2);
}

TEST_F(ShipLossTurn, TheLastShipsTurnIsCounted) {
  ships = 1;
  pc_key('k', 0x25);
  doturn();
  EXPECT_EQ(ships, 0);
  EXPECT_EQ(gameover, 1);
  EXPECT_EQ(overloads, 1);
}

// A key that ends the panel is the game loop's: "k" there costs another ship.
TEST_F(ShipLossTurn, AKAtThePanelCostsTheNextShip) {
  pc_key('k', 0x25);
  keyat(600, 'k', 0x25);
  doturn();
  EXPECT_EQ(ships, 2);
  ASSERT_TRUE(kbhit());
  keyat(pc_now() / PC_SCRIPTTICK + 600, 'x', 0x2D);
  doturn();
  EXPECT_EQ(ships, 1);
  EXPECT_EQ(overloads, 0);
}

}  // namespace
