// program_reset, below it pc_reset: the program run a second time in the
// same process, after the two resets, does exactly what it did the first time.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "drivers/clock.h"
#include "drivers/rnd.h"
#include "drivers/sb.h"
#include "effects/fire.h"
#include "game/quin.h"
#include "game/reset.h"
#include "gfx/vga256.h"
#include "platform/headless/headless.h"
#include "platform/machine/clock.h"
#include "platform/machine/events.h"
#include "platform/machine/options.h"
#include "platform/machine/power.h"
#include "platform/pc.h"
#include "tests/harness.h"
#include "tests/test_events.h"

namespace {

// What a run leaves behind: the game state as the dump verb writes it, the
// screen, the palette, the generators, the sound last started.
struct outcome {
  std::string dump;
  std::vector<uint8_t> video, dac;
  uint32_t rnd, fire;
  uint8_t slot;
  bool operator==(const outcome &o) const {
    return dump == o.dump && video == o.video && dac == o.dac && rnd == o.rnd && fire == o.fire && slot == o.slot;
  }
};

std::string dumptext() {
  std::string s;
  FILE *f = tmpfile();
  if (!f) return s;
  dumpstate(f);
  rewind(f);
  int c;
  while ((c = fgetc(f)) != EOF) s += (char)c;
  fclose(f);
  return s;
}

// The fast start, the title left with space, a game played for 150 turns with
// the ship steered and firing, then the fire until a key, on the headless
// machine: most modules of the program change state on the way. reset:
// program_reset after pc_reset.
outcome session(const std::string &dir, bool reset) {
  pc_reset();
  pc_set_backend(headless_backend());
  if (reset) program_reset();
  PCOPT.data = QUIN_DATA_DIR;
  PCOPT.save = dir;
  PCOPT.max_ticks = 20000;  // a wait that never ends stops the run instead of hanging it
  PCOPT.env = {"BLASTER=A220 D1 T2"};
  pc_set_dump_hook(dumpstate);
  keyat(150, ' ', 0x39);
  postat(400, EV_MOUSE, 320, 150);
  postat(450, EV_DOWN, 1);
  const char *argv[] = {"quintrel", "!"};
  readargs(2, (char **)argv);
  startup();
  setuppages();
  loadgds();
  titlescreen();
  startfield();
  fadeinpalette("standard.pd");
  for (int t = 0; t < 150 && !gameover; t++) doturn();
  keyat(pc_now() / PC_SCRIPTTICK + 100, 'x', 0x2D);
  dofire();
  outcome o{dumptext(), std::vector<uint8_t>(VIDEO, VIDEO + 64000),
            std::vector<uint8_t>(pc_dac(), pc_dac() + 768), RNDSTATE, SEED, SBcurr};
  clrclockint();
  pc_set_dump_hook(nullptr);
  PCOPT = pc_options{};
  return o;
}

TEST(ProgramReset, ASecondRunAfterTheResetsIsTheFirstAgain) {
  NEEDDATA();
  std::string dir = scratchdir("reset");
  outcome first = session(dir, true);
  ASSERT_NE(first.dump.find("turns="), std::string::npos) << first.dump;
  EXPECT_EQ(dumpvalue(writefile(dir, "first.txt", first.dump), "faststart"), "1");
  EXPECT_NE(dumpvalue(dir + "/first.txt", "turns"), "0") << "the game was played";
  outcome again = session(dir, true);
  EXPECT_EQ(first.dump, again.dump);
  EXPECT_TRUE(first == again) << "the screen, the palette, a generator or the sound differ";
  // without program_reset the modules keep what the last run left them
  outcome kept = session(dir, false);
  EXPECT_FALSE(first == kept) << "the session leaves no state behind, so it cannot show a missed reset";
}

}  // namespace
