// What the SDL window and the browser page share: the picture's place, the
// pointer on the mouse driver's 640 x 200, and the keys.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/machine/dac.h"
#include "platform/view/hostview.h"
#include "platform/host/keys.h"
#include "platform/sdl/sdlkeys.h"
#include "platform/web/webkeys.h"

// The one 6-to-8-bit conversion: the ends reach 0 and 255, each step is the
// nearest of v * 255 / 63, and no two DAC values give the same colour.
TEST(HostView, DacValuesWidenToTheNearestEightBitLevel) {
  struct {
    uint8_t v6, v8;
  } cases[] = {{0, 0}, {1, 4}, {31, 125}, {32, 130}, {62, 251}, {63, 255}};
  for (auto &c : cases) EXPECT_EQ(dac8(c.v6), c.v8) << (int)c.v6;
  for (int v = 1; v < 64; v++) {
    EXPECT_GT(dac8(v), dac8(v - 1)) << v;
    EXPECT_LE(std::abs(dac8(v) * 63 - v * 255), 31) << v;
  }
}

TEST(HostView, PictureIsTheLargestCentredFourThreeWithTheSharpMultiple) {
  struct { int w, h; view_rect r; int k; } cases[] = {
      {960, 720, {0, 0, 960, 720}, 3},      // the default window: exactly 4:3
      {1920, 1080, {240, 0, 1440, 1080}, 4},  // wide: bars left and right
      {800, 1000, {0, 200, 800, 600}, 2},   // tall: bars above and below
      {320, 240, {0, 0, 320, 240}, 1},      // the smallest window
      {200, 100, {33, 0, 133, 100}, 1},     // smaller than the screen: never below 1
      {1281, 961, {0, 0, 1281, 960}, 4},
  };
  for (auto &c : cases) {
    view_rect r = view_fit(c.w, c.h);
    SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
    EXPECT_EQ(r.x, c.r.x);
    EXPECT_EQ(r.y, c.r.y);
    EXPECT_EQ(r.w, c.r.w);
    EXPECT_EQ(r.h, c.r.h);
    EXPECT_EQ(view_sharp(r), c.k);
  }
}

TEST(HostView, PointerLandsOnTheDriversSpaceClampedToItsEdges) {
  view_rect r = view_fit(1920, 1080);  // {240, 0, 1440, 1080}
  struct { int px, py, x, y; } cases[] = {
      {240, 0, 0, 0},         {240 + 720, 540, 320, 100}, {1679, 1079, 639, 199},
      {0, 0, 0, 0},           {1919, 540, 639, 100},      {240 + 1440 / 4, 1080 / 4, 160, 50},
      {-50, -50, 0, 0},       {2000, 5000, 639, 199},
  };
  for (auto &c : cases) {
    int x, y;
    view_pointer(r, c.px, c.py, &x, &y);
    EXPECT_EQ(x, c.x) << c.px << "," << c.py;
    EXPECT_EQ(y, c.y) << c.px << "," << c.py;
  }
}

TEST(HostView, RelativeMotionSweepsTheFieldAcrossThePicture) {
  view_rect r = view_fit(960, 720);
  double x = 320, y = 100;
  view_relative(r, 240, -180, &x, &y);  // a quarter of the picture: a quarter of the field
  EXPECT_DOUBLE_EQ(x, 480);
  EXPECT_DOUBLE_EQ(y, 50);
  x = 320, y = 100;
  view_relative(r, 3, 0, &x, &y);  // fractions are kept, not lost to rounding
  view_relative(r, 3, 0, &x, &y);
  EXPECT_DOUBLE_EQ(x, 324);
  view_relative(r, -100000, -100000, &x, &y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  view_relative(r, 100000, 100000, &x, &y);
  EXPECT_EQ(x, 639);
  EXPECT_EQ(y, 199);
}

TEST(HostView, KeysGiveTheSameBiosKeysOnBothHosts) {
  struct { const char *sdl, *web; int ascii, scan; } cases[] = {
      {"Escape", "Escape", 27, 1},       {"Return", "Enter", 13, 28},     {"Keypad Enter", nullptr, 13, 28},
      {"Backspace", "Backspace", 8, 14}, {"Tab", "Tab", 9, 15},           {"Up", "ArrowUp", 0, 0x48},
      {"Down", "ArrowDown", 0, 0x50},    {"Left", "ArrowLeft", 0, 0x4B},  {"Right", "ArrowRight", 0, 0x4D},
      {"Home", "Home", 0, 0x47},         {"End", "End", 0, 0x4F},         {"PageUp", "PageUp", 0, 0x49},
      {"PageDown", "PageDown", 0, 0x51}, {"Insert", "Insert", 0, 0x52},   {"Delete", "Delete", 0, 0x53},
      {"F1", "F1", 0, 0x3B},             {"F10", "F10", 0, 0x44},         {"F11", "F11", 0, 0x85},
      {"F12", "F12", 0, 0x86},
  };
  for (auto &c : cases) {
    int a = -1, s = -1;
    EXPECT_TRUE(host_key(SDL_KEYNAMES, c.sdl, &a, &s)) << c.sdl;
    EXPECT_EQ(a, c.ascii) << c.sdl;
    EXPECT_EQ(s, c.scan) << c.sdl;
    if (!c.web) continue;
    a = s = -1;
    EXPECT_TRUE(host_key(WEB_KEYNAMES, c.web, &a, &s)) << c.web;
    EXPECT_EQ(a, c.ascii) << c.web;
    EXPECT_EQ(s, c.scan) << c.web;
  }
  // characters come as text, not as keys; the other host's names mean nothing
  for (const char *n : {"A", "a", "Space", " ", "F0", "F13", "F1x", "F", "Keypad 8", "Shift", "", "ArrowUp"}) {
    int a, s;
    EXPECT_FALSE(host_key(SDL_KEYNAMES, n, &a, &s)) << n;
  }
  for (const char *n : {"a", " ", "F0", "F13", "Up", "Return", "Keypad Enter", "", "Shift"}) {
    int a, s;
    EXPECT_FALSE(host_key(WEB_KEYNAMES, n, &a, &s)) << n;
  }
}

TEST(HostView, TextGivesCharactersWithTheirUsScanCodes) {
  static std::vector<std::pair<int, int>> got;
  got.clear();
  host_text("a Z1?\xc3\xa9~", [](int a, int s) { got.push_back({a, s}); });
  std::vector<std::pair<int, int>> want = {{'a', 30}, {' ', 57}, {'Z', 44}, {'1', 2}, {'?', 53}, {'~', 41}};
  EXPECT_EQ(got, want);  // the accented letter has no BIOS key and is passed over
}
