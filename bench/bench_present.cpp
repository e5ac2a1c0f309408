// One presented frame on each drawing path of the SDL window (960 x 720):
// in software (our one-pass scaler straight into the window's surface, only
// the rows that changed shown) and through OpenGL where there is one, with
// the whole screen new at every frame or one sprite moved. Needs a display;
// bench/run gives it an Xvfb.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/pc.h"
#include "platform/sdl/sdldraw.h"
#include "platform/sdl/sdlhandover.h"
#include "platform/view/sharpscale.h"

namespace {

// The scaler alone at the default window's size, all rows new or one line new.
void BM_SharpDraw(benchmark::State &state) {
  std::vector<uint8_t> fb(64000);
  uint32_t pal[256];
  for (int i = 0; i < 256; i++) pal[i] = 0xFF000000u | (uint32_t)i * 0x010203u;
  std::vector<uint32_t> out(960 * 720);
  sharp_setup(960, 720, 3, 3);  // sharp scaling's whole multiples at 960 x 720
  int y0, y1, k = 0;
  for (auto _ : state) {
    if (state.range(0)) {
      for (size_t i = 0; i < fb.size(); i++) fb[i] = (uint8_t)(i + k);
    } else {
      fb[100 * 320 + k % 320] ^= 1;
    }
    k++;
    sharp_draw(fb.data(), pal, out.data(), 960 * 4, &y0, &y1);
  }
}
BENCHMARK(BM_SharpDraw)->Arg(1)->Arg(0)->ArgName("wholescreen")->Unit(benchmark::kMicrosecond);

// driver: "software" or "opengl"; state.range(0) 1: a whole new screen each
// frame, 0: one 16 x 16 sprite moved a pixel on a still screen.
void present(benchmark::State &state, const char *driver) {
  setenv("SDL_RENDER_DRIVER", driver, 1);
  setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 1);
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    state.SkipWithError("no display");
    return;
  }
  SDL_Window *win = SDL_CreateWindow("bench", 0, 0, 960, 720, 0);
  SDL_Renderer *ren = win ? SDL_CreateRenderer(win, -1, SDL_RENDERER_TARGETTEXTURE) : nullptr;
  SDL_RendererInfo info{};
  if (ren) SDL_GetRendererInfo(ren, &info);
  if (!ren || strncmp(info.name, driver, strlen(driver)) != 0 || !(ren = sdldraw_start(win, ren))) {
    state.SkipWithError("no such renderer here");
  } else {
    std::vector<uint8_t> fb(64000), dac(768);
    for (size_t i = 0; i < dac.size(); i++) dac[i] = (uint8_t)(i % 64);
    SDL_Rect dst{0, 0, 960, 720};
    int k = 0;
    bool whole = state.range(0) != 0;
    for (size_t i = 0; i < fb.size(); i++) fb[i] = (uint8_t)(i / 320 + i % 7);
    row_span spans[200];  // what the hand-over tells the display thread
    for (row_span &r : spans) r = whole ? span_all() : row_span{};
    for (auto _ : state) {
      if (whole) {
        for (size_t i = 0; i < fb.size(); i++) fb[i] = (uint8_t)(i + k);
      } else {  // the sprite's old place cleared, then drawn a pixel on
        int x = 10 + k % 280, y = 90;
        for (int r = 0; r < 16; r++) memset(&fb[(size_t)(y + r) * 320 + x - 1], 0, 17);
        for (int r = 0; r < 16; r++) memset(&fb[(size_t)(y + r) * 320 + x], 200, 16);
        for (int r = 0; r < 16; r++) spans[y + r] = row_span{(uint16_t)(x - 1), (uint16_t)(x + 16)};
      }
      k++;
      sdldraw_frame(fb.data(), dac.data(), spans);
      sdldraw_picture(dst);
      sdldraw_present();
    }
    sdldraw_stop();
  }
  if (ren) SDL_DestroyRenderer(ren);
  if (win) SDL_DestroyWindow(win);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  unsetenv("SDL_RENDER_DRIVER");
}
// The machine's side of a retrace with one 16 x 16 sprite moved: the hand-over
// of the screen, every row compared with the last, and the display thread's
// take.
void BM_HandOver(benchmark::State &state) {
  if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0) {
    state.SkipWithError("no SDL events");
    return;
  }
  handover_start();
  static uint8_t fb[64000], dac[768];
  static row_span spans[200];
  uint8_t *vram = MEM + 0xA0000;
  for (int i = 0; i < 64000; i++) vram[i] = (uint8_t)(i / 320 + i % 7);
  int k = 0;
  for (auto _ : state) {
    int x = 10 + k++ % 280, y = 90;
    for (int r = 0; r < 16; r++) memset(vram + (y + r) * 320 + x - 1, 0, 17);
    for (int r = 0; r < 16; r++) memset(vram + (y + r) * 320 + x, 200, 16);
    sdl_present(vram, dac);
    handover_take(fb, dac, spans);
  }
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  SDL_QuitSubSystem(SDL_INIT_EVENTS);
}
BENCHMARK(BM_HandOver)->Unit(benchmark::kMicrosecond);

void BM_PresentSoftware(benchmark::State &state) { present(state, "software"); }
void BM_PresentOpenGL(benchmark::State &state) { present(state, "opengl"); }
BENCHMARK(BM_PresentSoftware)->Arg(1)->Arg(0)->ArgName("wholescreen")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PresentOpenGL)->Arg(1)->Arg(0)->ArgName("wholescreen")->Unit(benchmark::kMicrosecond);

}  // namespace
