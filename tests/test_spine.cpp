// The command line, the game-start values and the paced turn.
#include <gtest/gtest.h>

#include "drivers/clock.h"
#include "game/quin.h"
#include "game/reset.h"
#include "gfx/vga256.h"
#include "platform/machine/clock.h"
#include "platform/machine/events.h"
#include "platform/machine/backend.h"
#include "platform/machine/power.h"
#include "platform/pc.h"

// The table pins exact rules: "x!" and a "!" in second place leave faststart 0, while "-cirzo"
// clears cirzo in any position, even as argv[0], but not in capitals or with a trailing 2.
TEST(CommandLine, BangOnlyAsFirstCharacterOfFirstArgumentCirzoAnywhereExactly) {
  struct { std::vector<const char *> argv; int fast, cirzo; } table[] = {
      {{"q"}, 0, 1},
      {{"q", "!"}, 1, 1},
      {{"q", "!fast"}, 1, 1},
      {{"q", "x!"}, 0, 1},
      {{"q", "x", "!"}, 0, 1},
      {{"q", "-cirzo"}, 0, 0},
      {{"-cirzo"}, 0, 0},
      {{"q", "!", "-cirzo"}, 1, 0},
      {{"q", "-CIRZO"}, 0, 1},
      {{"q", "-cirzo2"}, 0, 1},
  };
  for (auto &c : table) {
    // The fourth row expects faststart 0 straight after a row that set it, so every row starts
    // from fresh state.
    resetstate();
    readargs((int)c.argv.size(), (char **)c.argv.data());
    EXPECT_EQ(faststart, c.fast) << c.argv.size() << " " << c.argv.back();
    EXPECT_EQ(cirzo, c.cirzo) << c.argv.back();
  }
}

TEST(Random, FifteenBitGeneratorAndScaledDraws) {
  srnd(1);
  // state 1 -> 22695478 -> bits 16..30
  EXPECT_EQ(rand15(), (int16_t)((22695478u >> 16) & 0x7FFF));
  srnd(12345);
  for (int i = 0; i < 1000; i++) {
    int v = rnd(27);
    ASSERT_GE(v, 0);
    ASSERT_LT(v, 27);
  }
  srnd(99);
  uint32_t s = 99;
  for (int i = 0; i < 5; i++) {
    s = s * 22695477u + 1;
    // The product needs 32 bits: the largest draw gives 32767 * 14 = 458738, and dividing by 32768
    // yields 13, so the result stays below 14.
    EXPECT_EQ(rnd(14), (int16_t)((int32_t)((s >> 16) & 0x7FFF) * 14 / 32768));
  }
}

TEST(GameStart, InitvarsSetsGameStartValuesAndLeavesTheRest) {
  pc_reset();
  program_reset();
  setpages();
  // Every value here differs from what is expected below, so a check passes only if initvars wrote
  // the variable, or left it alone.
  score = 999, ships = 1, level = 7, gameover = 1, overloads = 5, turns = 9, nukes = 4;
  speed = 3, cirzo = 0, kills = 12, restart = 1, snakedelay = 5;
  collscreen[0] = 3, collscreen[63999] = 200, mushmap[599] = 9;
  initvars();
  EXPECT_EQ(score, 0u);
  EXPECT_EQ(ships, 3);
  EXPECT_EQ(level, 1);
  EXPECT_EQ(gameover, 0);
  EXPECT_EQ(overloads, 0);
  EXPECT_EQ(turns, 0);
  EXPECT_EQ(nukes, 0);
  EXPECT_EQ(snakespeed, 14);
  EXPECT_EQ(sx, 155);
  EXPECT_EQ(sy, 160);
  EXPECT_EQ(collscreen[0], 0);
  EXPECT_EQ(collscreen[63999], 0);
  EXPECT_EQ(mushmap[599], 0);
  // left alone: chosen on the title screen, set from the command line, the wave's own
  EXPECT_EQ(speed, 3);
  EXPECT_EQ(cirzo, 0);
  EXPECT_EQ(kills, 12);
  EXPECT_EQ(restart, 1);
  EXPECT_EQ(snakedelay, 5);
}

TEST(Turn, LastsSpeedTicksAndCountsOverloads) {
  pc_reset();
  pc_set_backend(pc_backend{});
  program_reset();
  setpages();
  setclockint(200);
  initvars();
  for (uint8_t sp = 1; sp <= 3; sp++) {
    speed = sp;
    // Set again for each speed, so the ten turns timed here cannot run it down.
    snakedelay = 100;  // keep the snake and the bee still
    int64_t t0 = pc_now();
    for (int i = 0; i < 10; i++) doturn();
    // Dividing by 5965 converts elapsed time to ticks: ten turns at speed 3 must take 29 to 31.
    EXPECT_NEAR((pc_now() - t0) / 5965.0, 10.0 * sp, 1.0) << "speed " << (int)sp;
  }
  // Three speeds of ten turns add up because initvars ran only once, before the loop.
  EXPECT_EQ(turns, 30);
  EXPECT_EQ(overloads, 0);
  // ESC ends the game after the turn; other keys and capitals are dropped
  pc_key('K', 0x25);
  doturn();
  EXPECT_EQ(gameover, 0);
  pc_key(27, 1);
  doturn();
  EXPECT_EQ(gameover, 1);
  clrclockint();
}
