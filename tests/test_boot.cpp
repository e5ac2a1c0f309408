// The boot sequence: the log, the fast start and the splash pictures.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "drivers/adlib.h"
#include "drivers/clock.h"
#include "drivers/misc.h"
#include "drivers/mouse.h"
#include "drivers/sb.h"
#include "game/front.h"
#include "game/quin.h"
#include "game/reset.h"
#include "gfx/vga256.h"
#include "platform/machine/clock.h"
#include "platform/machine/events.h"
#include "platform/machine/options.h"
#include "platform/machine/power.h"
#include "tests/test_events.h"
#include "platform/pc.h"
#include "tests/harness.h"

namespace {

// A splash picture of one colour, with a palette of full white: only the end
// of the fade in and the start of the fade out show it at full strength.
void splash(const std::string &dir, const char *base, uint8_t colour, uint8_t c) {
  std::vector<uint8_t> gd = {0, 160, 100};
  gd.resize(3 + 64000, colour);
  writebytes(dir + "/" + base + ".gd", gd);
  writebytes(dir + "/" + base + ".pd", std::vector<uint8_t>(768, c));
}

// What the DAC and the screen show, sampled by dumps during the boot.
struct sample {
  int64_t tick;
  uint8_t pixel;
  uint8_t dacmax;
  uint8_t music;  // MUSICON
};
std::vector<sample> SAMPLES;
void look(FILE *) {
  const uint8_t *d = pc_dac();
  uint8_t m = 0;
  for (int i = 0; i < 768; i++) m = d[i] > m ? d[i] : m;
  SAMPLES.push_back({pc_now() / PC_SCRIPTTICK, VIDEO[32000], m, MUSICON});
}

}  // namespace

class Boot : public ::testing::Test {
 protected:
  std::string dir;
  void SetUp() override {
    pc_reset();
    pc_mouse_present(true);
    program_reset();
    dir = scratchdir("boot");
    PCOPT.save = dir;
    PCOPT.data = dir;
  }
  void TearDown() override {
    pc_set_dump_hook(nullptr);
    pc_mouse_present(true);
    PCOPT = pc_options{};
  }
  // The first six rows of the log as they must read, drawn from scratch.
  static std::vector<uint8_t> logtop(const char *mouseline) {
    std::vector<uint8_t> keep(VIDEO, VIDEO + 64000);
    memset(VIDEO, 0, 64000);
    bar(0, 0, 320, 8, 4);
    FONTCOLOR = 14;
    FONTBACK = 4;
    gprintxy(0, 1, "   QUINTREL'95   ");
    FONTCOLOR = 15;
    gprint(BANNER);
    FONTBACK = 0;
    gprint("\n[Preparing the QUIN-OS/95 Game Operating System]\n");
    FONTCOLOR = 7;
    gprint("\nGrabbing Timer Interrupt.....\n");
    gprint("Starting Music Deamon (If you got ADLIB/FM).....\n");
    gprint("Checking mouse..... ");
    gprint(mouseline);
    std::vector<uint8_t> v(VIDEO, VIDEO + 43 * 320);
    memcpy(VIDEO, keep.data(), 64000);
    return v;
  }
};

TEST_F(Boot, FastStartKeepsTheScreenBlackAndWritesTheLog) {
  faststart = 1;
  pc_key('x', 45);
  startup();
  const uint8_t *d = pc_dac();
  for (int i = 0; i < 768; i++) ASSERT_EQ(d[i], 0) << i;
  EXPECT_TRUE(kbhit());  // no key wait
  EXPECT_EQ(MUSICON, 1);  // set once the FM chip is up
  EXPECT_EQ(pc_pit_divisor(), 1193181u / 200);
  auto swp = readbytes(dir + "/debug.swp");
  ASSERT_EQ(swp.size(), 64000u);
  EXPECT_EQ(memcmp(swp.data(), VIDEO, 64000), 0);
  auto want = logtop("Found one!\n");
  EXPECT_EQ(memcmp(swp.data(), want.data(), want.size()), 0);
  // The Sound Blaster's lines come after the mouse line, the ready line last.
  int inked = 0;
  for (int i = 43 * 320; i < 49 * 320; i++) inked += swp[i] == 7;
  EXPECT_GT(inked, 0);
  int ready = -1;
  for (int y = 199; y >= 43 && ready < 0; y--)
    for (int x = 0; x < 320; x++)
      if (swp[y * 320 + x] == 15) {
        ready = y;
        break;
      }
  EXPECT_GT(ready, 49);
}

TEST_F(Boot, NoMouseDriverIsReportedAndTheBootGoesOn) {
  faststart = 1;
  pc_mouse_present(false);
  startup();
  auto swp = readbytes(dir + "/debug.swp");
  ASSERT_EQ(swp.size(), 64000u);
  auto want = logtop("None found (or bad driver)!\n");
  EXPECT_EQ(memcmp(swp.data(), want.data(), want.size()), 0);
}

TEST_F(Boot, KeyWaitThenThreeSplashesEachLitBriefly) {
  splash(dir, "fuzzle", 11, 63);
  splash(dir, "quintrel", 22, 63);
  splash(dir, "pavane", 33, 63);
  pc_set_dump_hook(look);
  SAMPLES.clear();
  for (int t = 0; t < 2000; t++) dumpat(t);
  keyat(100, ' ', 57);
  PCOPT.max_ticks = 4000;  // a pause that never ends stops the run instead of hanging it
  startup();
  PCOPT.max_ticks = -1;
  EXPECT_FALSE(kbhit());  // the key that ended the wait is consumed
  int64_t end = pc_now() / PC_SCRIPTTICK;
  // Until the key the log stays up in the BIOS colours.
  for (auto &s : SAMPLES) {
    if (s.tick >= 100) break;
    ASSERT_GT(s.dacmax, 0) << s.tick;
    if (s.tick > 0) {
      ASSERT_EQ(s.music, 1) << s.tick;
    }
  }
  EXPECT_EQ(MUSICON, 0) << "cleared when the boot screen is left";
  // Each picture is fully lit (its palette in the DAC) for about 228 ms.
  const uint8_t pix[3] = {11, 22, 33};
  int64_t last = 100;
  for (int i = 0; i < 3; i++) {
    int64_t from = -1, to = -1;
    for (auto &s : SAMPLES)
      if (s.pixel == pix[i] && s.dacmax == 63) {
        if (from < 0) from = s.tick;
        to = s.tick;
      }
    ASSERT_GE(from, 0) << "picture " << i << " never fully shown";
    EXPECT_GT(from, last) << i;
    // 45-46 ticks of pause, plus the first step of the fade out
    EXPECT_GE(to - from, 44) << i;
    EXPECT_LE(to - from, 52) << i;
    last = to;
  }
  const uint8_t *d = pc_dac();
  for (int i = 0; i < 768; i++) ASSERT_EQ(d[i], 0) << i;
  EXPECT_EQ(VIDEO[32000], 33);  // the third picture stays, faded out
  EXPECT_LT(end, 2000);
}
