// The one-pass sharp scaler against the two-step picture it stands for: the
// screen replicated k times, then stretched linearly, sampled at pixel centres.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/view/sharpscale.h"

namespace {

// One channel of the two-step picture at output pixel (x, y) of w x h.
double reference(const std::vector<uint8_t> &fb, const uint32_t *pal, int shift, int w, int h, int x, int y) {
  int k = std::max(1, std::min(h / 200, w / 320));
  auto sharp = [&](int sx, int sy) { return (double)(pal[fb[(sy / k) * 320 + sx / k]] >> shift & 0xFF); };
  double fx = std::max(0.0, (x + 0.5) * 320 * k / w - 0.5), fy = std::max(0.0, (y + 0.5) * 200 * k / h - 0.5);
  int x0 = (int)fx, y0 = (int)fy, x1 = std::min(x0 + 1, 320 * k - 1), y1 = std::min(y0 + 1, 200 * k - 1);
  double ax = fx - x0, ay = fy - y0;
  return (sharp(x0, y0) * (1 - ax) + sharp(x1, y0) * ax) * (1 - ay) + (sharp(x0, y1) * (1 - ax) + sharp(x1, y1) * ax) * ay;
}

TEST(SharpScale, MatchesReplicationThenLinearStretch) {
  std::vector<uint8_t> fb(64000);
  srand(12);
  for (size_t i = 0; i < fb.size(); i++) fb[i] = (uint8_t)(i % 3 == 0 ? rand() : i / 320);
  uint32_t pal[256];
  for (int i = 0; i < 256; i++) pal[i] = 0xFF000000u | (uint32_t)(i * 7 & 255) << 16 | (uint32_t)(255 - i) << 8 | (uint32_t)(i * 13 & 255);
  // a whole multiple, the default 4:3 window, a wide fullscreen picture, one too small for 2x
  const int sizes[][2] = {{960, 600}, {960, 720}, {1440, 1080}, {333, 250}, {320, 240}};
  for (auto &s : sizes) {
    int w = s[0], h = s[1];
    SCOPED_TRACE(testing::Message() << w << " x " << h);
    std::vector<uint32_t> out((size_t)w * h + 8, 0x12345678);
    sharp_setup(w, h);
    int y0, y1;
    EXPECT_TRUE(sharp_draw(fb.data(), pal, out.data(), w * 4, &y0, &y1));
    EXPECT_EQ(y0, 0);
    EXPECT_EQ(y1, h);
    int worst = 0;
    for (int y = 0; y < h; y++)
      for (int x = 0; x < w; x++)
        for (int sh : {0, 8, 16, 24}) {
          int got = out[(size_t)y * w + x] >> sh & 0xFF;
          int want = (int)lround(reference(fb, pal, sh, w, h, x, y));
          worst = std::max(worst, abs(got - want));
        }
    EXPECT_LE(worst, 2) << "channel levels off the two-step picture";
    EXPECT_EQ(out[(size_t)w * h], 0x12345678u) << "wrote past the picture";
    if (w % 320 == 0 && h % 200 == 0 && w / 320 == h / 200)
      for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
          ASSERT_EQ(out[(size_t)y * w + x], pal[fb[(y * 200 / h) * 320 + x * 320 / w]]) << "not pure replication";
        }
  }
}

// The output may be a locked texture whose rows are longer than the picture.
TEST(SharpScale, KeepsToThePitch) {
  std::vector<uint8_t> fb(64000, 5);
  uint32_t pal[256] = {};
  pal[5] = 0xFF102030;
  const int w = 700, h = 500, pitch = (w + 13) * 4;
  std::vector<uint32_t> out((size_t)(w + 13) * h, 0xDEADBEEF);
  sharp_setup(w, h);
  int y0, y1;
  sharp_draw(fb.data(), pal, out.data(), pitch, &y0, &y1);
  for (int y = 0; y < h; y++) {
    for (int x = 0; x < w; x++) ASSERT_EQ(out[(size_t)y * (w + 13) + x], 0xFF102030u);
    for (int x = w; x < w + 13; x++) ASSERT_EQ(out[(size_t)y * (w + 13) + x], 0xDEADBEEFu);
  }
}

}  // namespace

namespace {

// A new frame remakes only the rows its changed lines reach, and leaves the
// rest of the output as it was; a palette change remakes everything.
TEST(SharpScale, RemakesOnlyWhatChanged) {
  std::vector<uint8_t> fb(64000, 1);
  uint32_t pal[256];
  for (int i = 0; i < 256; i++) pal[i] = 0xFF000000u | (uint32_t)i * 0x010101u;
  const int w = 960, h = 720;  // lines 3.6 rows high, and the blends either side
  std::vector<uint32_t> out((size_t)w * h), fresh((size_t)w * h);
  int y0, y1;
  sharp_setup(w, h);
  sharp_draw(fb.data(), pal, out.data(), w * 4, &y0, &y1);
  EXPECT_FALSE(sharp_draw(fb.data(), pal, out.data(), w * 4, &y0, &y1)) << "nothing changed";
  fb[100 * 320 + 17] = 200;
  std::vector<uint32_t> before = out;
  ASSERT_TRUE(sharp_draw(fb.data(), pal, out.data(), w * 4, &y0, &y1));
  EXPECT_LE(y0, 360);
  EXPECT_GE(y1, 361);
  EXPECT_LE(y1 - y0, 6) << "a band of its own rows only";
  for (int y = 0; y < h; y++)
    if (y < y0 || y >= y1) {
      ASSERT_EQ(memcmp(&out[(size_t)y * w], &before[(size_t)y * w], w * 4), 0) << y;
    }
  // the kept rows and the remade band are the picture a fresh draw gives
  sharp_forget();
  sharp_draw(fb.data(), pal, fresh.data(), w * 4, &y0, &y1);
  EXPECT_EQ(out, fresh);
  pal[1] ^= 0x00FFFFFF;
  ASSERT_TRUE(sharp_draw(fb.data(), pal, out.data(), w * 4, &y0, &y1));
  EXPECT_EQ(y0, 0);
  EXPECT_EQ(y1, h);
}

}  // namespace

namespace {

// Changes at the screen's edges and inside, given as the hand-over's spans or
// found by comparing, remake the picture a fresh whole draw gives, pixel for
// pixel, at sizes that replicate, blend either way or shrink; and every pixel
// a draw writes lies inside one of the bands it returns.
TEST(SharpScale, ChangedSpansRemakeTheWholePicture) {
  struct change {
    int x, y, w, h, dx;  // each row's w pixels from x + dx a row further on
  };
  const change CHANGES[] = {{0, 0, 1, 1, 0},     {319, 199, 1, 1, 0}, {0, 100, 320, 1, 0}, {150, 0, 16, 200, 0},
                            {100, 90, 16, 16, 0}, {318, 50, 2, 3, 0},  {5, 197, 3, 3, 0},  {10, 40, 4, 8, 40},
                            {300, 20, 4, 8, -40}};
  const int SIZES[][2] = {{960, 720}, {640, 400}, {701, 533}, {1440, 1080}, {320, 240}, {333, 250}};
  uint32_t pal[256];
  for (int i = 0; i < 256; i++) pal[i] = 0xFF000000u | (uint32_t)(i * 37 & 255) << 16 | (uint32_t)(i * 11 & 255) << 8 | (uint32_t)i;
  for (auto &sz : SIZES) {
    const int w = sz[0], h = sz[1];
    for (bool given : {true, false}) {
      SCOPED_TRACE(testing::Message() << w << " x " << h << (given ? ", spans given" : ", compared"));
      std::vector<uint8_t> fb(64000);
      for (int i = 0; i < 64000; i++) fb[i] = (uint8_t)(i * 7 % 251);
      std::vector<uint32_t> out((size_t)w * h), fresh((size_t)w * h);
      sharp_setup(w, h);
      sharp_band b[SHARP_BANDS];
      sharp_drawrows(fb.data(), pal, nullptr, out.data(), w * 4, b);
      int k = 0;
      for (const change &c : CHANGES) {
        SCOPED_TRACE(testing::Message() << "change at " << c.x << ", " << c.y);
        row_span spans[200];
        for (int y = c.y; y < c.y + c.h; y++) {
          int x0 = c.x + (y - c.y) * c.dx;
          for (int x = x0; x < x0 + c.w; x++) fb[y * 320 + x] = (uint8_t)(fb[y * 320 + x] + 1 + k);
          spans[y] = row_span{(uint16_t)x0, (uint16_t)(x0 + c.w)};
        }
        k++;
        std::vector<uint32_t> before = out;
        int n = sharp_drawrows(fb.data(), pal, given ? spans : nullptr, out.data(), w * 4, b);
        ASSERT_GE(n, 1);
        for (int y = 0; y < h; y++)
          for (int x = 0; x < w; x++) {
            size_t i = (size_t)y * w + x;
            if (out[i] == before[i]) continue;
            bool inside = false;
            for (int j = 0; j < n; j++) inside |= y >= b[j].y0 && y < b[j].y1 && x >= b[j].x0 && x < b[j].x1;
            ASSERT_TRUE(inside) << "pixel " << x << ", " << y << " changed outside the bands";
          }
      }
      // what the partial draws left equals a whole draw of the last screen
      std::vector<uint32_t> kept = out;
      sharp_setup(w, h);
      sharp_drawrows(fb.data(), pal, nullptr, fresh.data(), w * 4, b);
      ASSERT_EQ(kept, fresh);
    }
  }
}

}  // namespace
