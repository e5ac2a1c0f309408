// A fade as the player sees it: a screenshot taken by the headless machine in
// the middle of fadeinpalette shows every colour between black and the file's.

#include <algorithm>

#include "drivers/clock.h"
#include "platform/machine/dac.h"
#include "platform/machine/clock.h"
#include "platform/machine/events.h"
#include "platform/host/features.h"
#include "tests/fixture_gfx.h"
#include "tests/test_png.h"

struct gfxfade : gfxtest {
  void SetUp() override {
    gfxtest::SetUp();
    setclockint(200);
  }
  void TearDown() override {
    clrclockint();
    gfxtest::TearDown();
  }
};

TEST_F(gfxfade, ShotInTheMiddleOfAFadeInShowsAPaletteOnItsWay) {
  std::vector<uint8_t> pal(768, 0);
  const uint8_t colours[3][3] = {{10, 40, 63}, {63, 63, 63}, {50, 0, 25}};
  for (int i = 0; i < 3; i++) std::copy(colours[i], colours[i] + 3, pal.begin() + 3 * (i + 1));
  put("f.pd", pal);
  bar(0, 0, 100, 200, 1);
  bar(100, 0, 100, 200, 2);
  bar(200, 0, 120, 200, 3);
  blankpalette();

  host_attach();  // the `shot` verb is the host's
  // 90 script ticks of 5 ms after the start: about half of the 64 retraces
  int64_t start = pc_now() / PC_SCRIPTTICK;
  pc_event shot{start + 90, EV_SHOT, 0, 0, ""};
  shot.file = path("mid.png");
  pc_post(shot);
  pc_event end{start + 400, EV_SHOT, 0, 0, ""};
  end.file = path("end.png");
  pc_post(end);
  fadeinpalette("f.pd");
  while (pc_now() / PC_SCRIPTTICK < start + 401) hlt();

  int w = 0, h = 0;
  std::vector<uint8_t> mid = readpng(path("mid.png"), w, h);
  ASSERT_EQ(w, 320);
  ASSERT_EQ(h, 200);
  std::vector<uint8_t> fin = readpng(path("end.png"), w, h);
  ASSERT_EQ(fin.size(), 320u * 200 * 3);
  auto at = [](const std::vector<uint8_t> &img, int x, int k) { return (int)img[(50 * 320 + x) * 3 + k]; };

  // one clamp level explains every colour of the middle shot
  int level = at(mid, 150, 0);  // the white stripe: all three at the level
  bool found = false;
  for (int L = 1; L < 63 && !found; L++) {
    if (dac8(L) != level) continue;
    found = true;
    for (int i = 0; i < 3; i++)
      for (int k = 0; k < 3; k++)
        EXPECT_EQ(at(mid, 50 + 100 * i, k), dac8(std::min<int>(colours[i][k], L)))
            << "colour " << i + 1 << " component " << k << " at level " << L;
  }
  EXPECT_TRUE(found) << "the white stripe shows " << level << ", neither black nor white";
  EXPECT_GT(level, dac8(20));
  EXPECT_LT(level, dac8(44)) << "half-way through the fade";
  for (int i = 0; i < 3; i++)
    for (int k = 0; k < 3; k++) EXPECT_EQ(at(fin, 50 + 100 * i, k), dac8(colours[i][k])) << "after the fade";
}
