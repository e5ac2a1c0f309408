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
#include "gfx/font.h"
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

// A row of text on a 320 x 200 screen, read back against the font: the
// cells (6 x 6, from x = 0) of rows y to y + 5, each the glyph of one
// character in one ink on the background, or all background (a space); a
// cell that is neither, or a pixel right of the last cell that is not
// background, reads as '#'. Trailing spaces are left out. ink holds each
// character's colour (the background's for a space).
struct textrow {
  std::string text;
  std::vector<int> ink;
};
textrow readrow(const uint8_t *screen, int y, uint8_t back) {
  textrow t;
  for (int x = 0; x + FONTXS <= 320; x += FONTXS) {
    int ink = -1;
    bool mixed = false;
    for (int r = 0; r < FONTYS; r++)
      for (int k = 0; k < FONTXS; k++) {
        uint8_t c = screen[(y + r) * 320 + x + k];
        if (c == back) continue;
        if (ink < 0) ink = c;
        mixed |= c != ink;
      }
    char ch = ink < 0 ? ' ' : '#';
    for (int code = 33; code <= 96 && ink >= 0 && !mixed && ch == '#'; code++) {
      bool same = true;
      for (int i = 0; i < FONTXS * FONTYS && same; i++)
        same = (FONT[(code - 32) * 36 + i] != 0) == (screen[(y + i / FONTXS) * 320 + x + i % FONTXS] == ink);
      if (same) ch = (char)code;
    }
    t.text += ch;
    t.ink.push_back(ink < 0 ? back : ink);
  }
  for (int r = 0; r < FONTYS; r++)
    for (int x = 320 / FONTXS * FONTXS; x < 320; x++)
      if (screen[(y + r) * 320 + x] != back) t.text += '#', t.ink.push_back(back);
  while (!t.text.empty() && t.text.back() == ' ') t.text.pop_back(), t.ink.pop_back();
  return t;
}

// A row as it must read: pieces of text, each in its ink (upper case, as the
// font has it), on the background.
struct piece {
  const char *text;
  uint8_t ink;
};
textrow want(uint8_t back, const std::vector<piece> &pieces) {
  textrow t;
  for (const piece &p : pieces)
    for (const char *c = p.text; *c; c++) t.text += *c, t.ink.push_back(*c == ' ' ? back : p.ink);
  return t;
}

// The first 43 rows of the log: the banner in the red bar (rows 0 to 7), the
// system's line, and the lines of the timer, the music and the mouse, the
// last ending in mouseline.
void expectlogtop(const uint8_t *screen, const char *mouseline) {
  for (int y : {0, 7})
    for (int x = 0; x < 320; x++) ASSERT_EQ(screen[y * 320 + x], 4) << "the bar at " << x << "," << y;
  for (int i = 8 * 320; i < 13 * 320; i++) ASSERT_EQ(screen[i], 0) << "below the bar at " << i % 320 << "," << i / 320;
  struct {
    int y;
    uint8_t back;
    std::vector<piece> pieces;
  } rows[] = {
      {1, 4, {{"   QUINTREL'95    ", 14}, {"V0.95 BETA  FUZZLE SOFTWARE 1995", 15}}},
      {13, 0, {{"[PREPARING THE QUIN-OS/95 GAME OPERATING SYSTEM]", 15}}},
      {19, 0, {}},
      {25, 0, {{"GRABBING TIMER INTERRUPT.....", 7}}},
      {31, 0, {{"STARTING MUSIC DEAMON (IF YOU GOT ADLIB/FM).....", 7}}},
      {37, 0, {{"CHECKING MOUSE..... ", 7}, {mouseline, 7}}},
  };
  for (auto &r : rows) {
    textrow got = readrow(screen, r.y, r.back), w = want(r.back, r.pieces);
    EXPECT_EQ(got.text, w.text) << "row " << r.y;
    EXPECT_EQ(got.ink, w.ink) << "the colours of row " << r.y << ": " << got.text;
  }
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
  expectlogtop(swp.data(), "FOUND ONE!");
  // The Sound Blaster's lines come after the mouse line, the ready line last
  // after a blank one, and nothing below it.
  int inked = 0;
  for (int i = 43 * 320; i < 49 * 320; i++) inked += swp[i] == 7;
  EXPECT_GT(inked, 0);
  textrow line = want(0, {{"[SYSTEM READY: CENTER MOUSE AND PRESS A KEY]", 15}});
  int ready = -1;
  for (int y = 49; y + FONTYS <= 200 && ready < 0; y += FONTYS)
    if (readrow(swp.data(), y, 0).text == line.text) ready = y;
  ASSERT_GT(ready, 49) << "no ready line";
  EXPECT_EQ(readrow(swp.data(), ready, 0).ink, line.ink);
  EXPECT_EQ(readrow(swp.data(), ready - FONTYS, 0).text, "");
  for (int i = (ready + FONTYS) * 320; i < 64000; i++) ASSERT_EQ(swp[i], 0) << "below the ready line at " << i;
}

TEST_F(Boot, NoMouseDriverIsReportedAndTheBootGoesOn) {
  faststart = 1;
  pc_mouse_present(false);
  startup();
  auto swp = readbytes(dir + "/debug.swp");
  ASSERT_EQ(swp.size(), 64000u);
  expectlogtop(swp.data(), "NONE FOUND (OR BAD DRIVER)!");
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
