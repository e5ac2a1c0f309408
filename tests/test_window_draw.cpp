// The window's picture through each renderer there is here: after frames that
// change only a few rows (a sprite moved, then the palette), every pixel of
// the picture is the screen's, so a band of rows left out of an upload or a
// draw shows as stale pixels.
#include <gtest/gtest.h>

#include <SDL.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/machine/dac.h"
#include "platform/sdl/sdldraw.h"
#include "tests/xserver.h"

namespace {

struct drawn {
  std::vector<uint8_t> fb = std::vector<uint8_t>(64000, 1), dac = std::vector<uint8_t>(768);
  void sprite(int x, int y, uint8_t c) {
    for (int r = 0; r < 16; r++) memset(&fb[(size_t)(y + r) * 320 + x], c, 16);
  }
};

// The picture at 640 x 400 (twice each way: no blending) against the screen,
// sampled at every screen pixel's first picture pixel.
int stale(SDL_Renderer *ren, const drawn &d) {
  std::vector<uint32_t> pix(640 * 400);
  if (SDL_RenderReadPixels(ren, nullptr, SDL_PIXELFORMAT_ARGB8888, pix.data(), 640 * 4) != 0) return -1;
  int bad = 0;
  for (int y = 0; y < 200; y++)
    for (int x = 0; x < 320; x++) {
      const uint8_t *c = &d.dac[d.fb[(size_t)y * 320 + x] * 3];
      uint32_t want = (uint32_t)dac8(c[0]) << 16 | (uint32_t)dac8(c[1]) << 8 | dac8(c[2]);
      bad += (pix[(size_t)y * 2 * 640 + x * 2] & 0xFFFFFF) != want;
    }
  return bad;
}

// The steps: the sprite's place (x < 0: none) and a palette entry changed (-1: none).
struct step {
  const char *what;
  int x, y, dac;
};
const step STEPS[] = {{"the first frame", -1, 0, -1},     {"a sprite drawn", 100, 90, -1},
                      {"the sprite moved", 101, 90, -1}, {"moved down", 101, 91, -1},
                      {"a colour changed", -1, 0, 1},     {"the sprite moved far", 40, 150, 2}};
const int NSTEPS = (int)(sizeof STEPS / sizeof STEPS[0]);

// The steps drawn with one renderer: 0 when every picture was right, 1 + the
// first wrong step, 99 when there is no such renderer here.
int drawsteps(const char *driver) {
  setenv("SDL_RENDER_DRIVER", driver, 1);
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return 99;
  SDL_Window *win = SDL_CreateWindow("draw", 0, 0, 640, 400, 0);
  SDL_Renderer *ren = win ? SDL_CreateRenderer(win, -1, SDL_RENDERER_TARGETTEXTURE) : nullptr;
  SDL_RendererInfo info{};
  if (ren) SDL_GetRendererInfo(ren, &info);
  if (!ren || strncmp(info.name, driver, strlen(driver)) || !(ren = sdldraw_start(win, ren))) return 99;
  drawn d;
  for (size_t i = 0; i < d.dac.size(); i++) d.dac[i] = (uint8_t)((i * 7) % 64);
  SDL_Rect dst{0, 0, 640, 400};
  int lastx = -1, lasty = 0;
  for (int k = 0; k < NSTEPS; k++) {
    const step &s = STEPS[k];
    if (s.x >= 0) {
      if (lastx >= 0) d.sprite(lastx, lasty, 1);
      d.sprite(s.x, s.y, 2);
      lastx = s.x, lasty = s.y;
    }
    if (s.dac >= 0) d.dac[s.dac * 3] = (uint8_t)((d.dac[s.dac * 3] + 20) % 64);
    sdldraw_frame(d.fb.data(), d.dac.data());
    sdldraw_picture(dst);
    if (stale(ren, d) != 0) return 1 + k;
    SDL_RenderPresent(ren);
  }
  return 0;
}

// Each renderer in a process of its own (byrenderer).
TEST(WindowDraw, OnlyChangedRowsYetEveryPixelRight) {
  Xserver x;
  if (!x.start()) GTEST_SKIP() << "no Xvfb here";
  int tried = 0;
  for (auto &[driver, code] : byrenderer(x.display, drawsteps)) {
    SCOPED_TRACE(driver);
    ASSERT_GE(code, 0) << "the drawing process did not exit";
    if (code == 99) continue;
    tried++;
    EXPECT_EQ(code, 0) << "wrong pixels after " << (code > 0 && code <= NSTEPS ? STEPS[code - 1].what : "?");
  }
  if (!tried) GTEST_SKIP() << "no renderer here";
}

}  // namespace
