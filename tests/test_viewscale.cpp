// The picture's place in the window under each scaling and aspect setting.
#include <gtest/gtest.h>

#include <vector>

#include "platform/view/sharpscale.h"
#include "platform/view/viewscale.h"

TEST(ViewScale, EachScalingAndAspect) {
  struct { int w, h, scaling, aspect; view_rect want; } cases[] = {
      {960, 720, 0, 0, {0, 0, 960, 720}},        // sharp, 4:3: the whole window
      {1000, 720, 2, 0, {20, 0, 960, 720}},      // smooth, 4:3: pillars at the sides
      {960, 720, 0, 1, {0, 60, 960, 600}},       // square pixels: 8:5
      {1000, 500, 2, 1, {100, 0, 800, 500}},
      {1024, 768, 1, 0, {192, 184, 640, 400}},   // integer: 960 x 800 would not fit
      {1024, 768, 1, 1, {32, 84, 960, 600}},
      {1600, 1200, 1, 0, {0, 0, 1600, 1200}},    // x5 and x6: 4:3 exactly
      {1000, 820, 1, 0, {20, 10, 960, 800}},     // x3 and x4
      {300, 200, 1, 0, {-10, 0, 320, 200}},      // smaller than the picture: it overhangs, centred
  };
  for (auto &c : cases) {
    view_rect r = view_place(c.w, c.h, c.scaling, c.aspect);
    EXPECT_EQ(r.x, c.want.x) << c.w << "x" << c.h << " " << c.scaling << c.aspect;
    EXPECT_EQ(r.y, c.want.y) << c.w << "x" << c.h << " " << c.scaling << c.aspect;
    EXPECT_EQ(r.w, c.want.w) << c.w << "x" << c.h << " " << c.scaling << c.aspect;
    EXPECT_EQ(r.h, c.want.h) << c.w << "x" << c.h << " " << c.scaling << c.aspect;
    if (c.scaling == 1) {
      EXPECT_EQ(r.w % 320, 0);
      EXPECT_EQ(r.h % 200, 0);
    }
  }
}

// The whole multiples each scaling scales to first, and the software picture
// of integer scaling: every screen pixel a block of kx x ky, nothing blended.
TEST(ViewScale, FactorsAndTheIntegerPictureInSoftware) {
  int kx, ky;
  view_factors(view_rect{0, 0, 960, 720}, 0, &kx, &ky);
  EXPECT_EQ(kx * 10 + ky, 33);
  view_factors(view_rect{0, 0, 1280, 1000}, 1, &kx, &ky);
  EXPECT_EQ(kx * 10 + ky, 45);
  view_factors(view_rect{0, 0, 1280, 1000}, 2, &kx, &ky);
  EXPECT_EQ(kx * 10 + ky, 11);
  view_factors(view_rect{0, 0, 200, 100}, 1, &kx, &ky);
  EXPECT_EQ(kx * 10 + ky, 11);

  std::vector<uint8_t> fb(64000);
  for (size_t i = 0; i < fb.size(); i++) fb[i] = (uint8_t)(i * 7 + i / 320 * 13);
  uint32_t pal[256];
  for (int i = 0; i < 256; i++) pal[i] = 0xFF000000u | (uint32_t)i * 0x010203u;
  view_rect r = view_place(1280, 1000, 1, 0);
  ASSERT_EQ(r.w, 1280);
  ASSERT_EQ(r.h, 1000);
  view_factors(r, 1, &kx, &ky);
  sharp_setup(r.w, r.h, kx, ky);
  std::vector<uint32_t> out((size_t)r.w * r.h);
  int y0, y1;
  ASSERT_TRUE(sharp_draw(fb.data(), pal, out.data(), r.w * 4, &y0, &y1));
  for (int y = 0; y < r.h; y++)
    for (int x = 0; x < r.w; x++)
      ASSERT_EQ(out[(size_t)y * r.w + x], pal[fb[(y / 5) * 320 + x / 4]]) << x << "," << y;
  sharp_forget();
}
