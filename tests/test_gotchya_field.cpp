// The field after a resumed ship loss: the snake, spiders and bee start
// again, and 15 mushrooms and 3 rocks are added.
#include "tests/fixture_gotchya.h"

namespace {
using namespace gotchyafix;

TEST_F(Gotchya, AResumedLossResetsTheEnemiesAndAddsMushrooms) {
  resumedloss(2);
  int mush = 0, rock = 0;
  for (uint8_t m : mushmap) mush += m >= 1 && m <= 9, rock += m >= 11 && m <= 19;
  EXPECT_EQ(mush, 15);  // this seed places every one on a cell of its own
  EXPECT_EQ(rock, 3);
  for (int i : {20, 21}) {
    EXPECT_EQ(inv[i].state, 0) << "materialising";
    EXPECT_EQ(inv[i].wait, 5);
  }
  EXPECT_EQ(inv[30].y, 13);
  EXPECT_GE(inv[30].state, 30);
  int oldspider = 0;
  for (int r = 0; r < 12; r++)
    for (int c = 0; c < 12; c++) oldspider += collscreen[(150 + r) * 320 + 250 + c] == 150;
  EXPECT_EQ(oldspider, 0) << "the old spider was erased";

  // The same random numbers drawn in the order snake, spider 20, spider 21,
  // bee, mushrooms place the same field.
  std::vector<uint8_t> got(mushmap, mushmap + 600);
  actor s20 = inv[20], s21 = inv[21], bee = inv[30];
  memset(mushmap, 0, sizeof mushmap);
  srnd(2);
  initsnake();
  resetspider(20);
  resetspider(21);
  resetbee(30);
  makemush(15, 3);
  EXPECT_EQ(memcmp(mushmap, got.data(), 600), 0);
  EXPECT_EQ(memcmp(&inv[20], &s20, sizeof(actor)), 0);
  EXPECT_EQ(memcmp(&inv[21], &s21, sizeof(actor)), 0);
  EXPECT_EQ(memcmp(&inv[30], &bee, sizeof(actor)), 0);
}

}  // namespace
