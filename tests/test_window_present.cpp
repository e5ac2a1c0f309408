// The window's picture, shown a few changed rows at a time, is the picture a
// whole redraw shows. A script of frames is played twice on a virtual X
// display through the window's own path (the program's writes into the video
// memory, the hand-over with its compare of the rows, the draw and its
// present): once as the live window plays it, once drawn whole at every step
// from a fresh start. After each step what the X server shows in the window
// is read back and the two must match pixel for pixel: a row left out of a
// band shown, an upload or a redraw after a change of palette, mode, screen,
// scaling or size stays stale and shows as a difference.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/machine/options.h"
#include "platform/pc.h"
#include "platform/sdl/sdldraw.h"
#include "platform/sdl/sdlhandover.h"
#include "platform/sdl/sdlwindow.h"
#include "tests/xserver.h"

namespace {

uint8_t *screen() { return MEM + 0xA0000; }
uint8_t DACNOW[768];
uint8_t TEXT[4000];

void sprite(int x, int y, uint8_t c) {
  for (int r = 0; r < 16; r++) memset(screen() + (y + r) * 320 + x, c, 16);
}
void resize(int w, int h) {
  SDL_SetWindowPosition(sdl_window(), 0, 0);  // all of it on the screen, where it can be read
  SDL_SetWindowSize(sdl_window(), w, h);
  for (int i = 0; i < 500; i++) {  // until the server has done it and SDL has heard
    SDL_PumpEvents();
    int sw, sh;
    SDL_GetWindowSize(sdl_window(), &sw, &sh);
    if (sw == w && sh == h) break;
    SDL_Delay(5);
  }
}

// What each step changes before its frame: the video memory, the palette,
// the mode and what the window shows, the settings, the window's size.
struct step {
  const char *what;
  void (*change)();
  int mode;   // the mode the machine is in for the frame
  bool text;  // text mode shows the text screen
};
const step STEPS[] = {
    {"the first frame", [] {}, 0x13, false},
    {"a sprite drawn", [] { sprite(100, 90, 2); }, 0x13, false},
    {"the sprite moved a pixel", [] { sprite(100, 90, 1), sprite(101, 90, 2); }, 0x13, false},
    {"two sprites far apart", [] { sprite(101, 90, 1), sprite(10, 2, 3), sprite(290, 180, 4); }, 0x13, false},
    {"the top and the bottom row", [] { memset(screen(), 5, 320), memset(screen() + 199 * 320, 6, 320); },
     0x13, false},
    {"one pixel at each end of a page",
     [] { screen()[4095] = 7, screen()[4096] = 8, screen()[63999] = 9; }, 0x13, false},
    {"rows read from a file into the screen (the kernel writes them)",
     [] {
       char name[] = "/tmp/quinpresentXXXXXX";
       int fd = mkstemp(name);
       std::vector<uint8_t> rows(320 * 20, 11);
       if (fd < 0 || write(fd, rows.data(), rows.size()) != (ssize_t)rows.size() || lseek(fd, 0, SEEK_SET) != 0 ||
           read(fd, screen() + 60 * 320, rows.size()) != (ssize_t)rows.size())
         abort();
       close(fd);
       unlink(name);
     },
     0x13, false},
    {"nothing new", [] {}, 0x13, false},
    {"a colour changed (every row)", [] { DACNOW[2 * 3 + 1] = (uint8_t)((DACNOW[2 * 3 + 1] + 9) % 64); }, 0x13, false},
    {"a colour changed and a sprite moved",
     [] { DACNOW[0] = (uint8_t)((DACNOW[0] + 5) % 64), sprite(10, 2, 1), sprite(12, 3, 3); }, 0x13, false},
    {"the text screen", [] { memset(TEXT, 0x1F, sizeof TEXT), memcpy(TEXT, "Q\x1Fu\x1Fi\x1Ft", 8); }, 0x03, true},
    {"back to the picture, a sprite moved", [] { sprite(12, 3, 1), sprite(14, 3, 3); }, 0x13, false},
    {"text mode, the window hidden", [] {}, 0x03, false},
    {"shown again, a sprite moved", [] { sprite(14, 3, 1), sprite(16, 3, 3); }, 0x13, false},
    {"integer scaling only, a sprite moved", [] { PCOPT.scaling = 1, sprite(16, 3, 1), sprite(18, 3, 3); }, 0x13,
     false},
    {"smooth scaling, a sprite moved", [] { PCOPT.scaling = 2, sprite(18, 3, 1), sprite(20, 3, 3); }, 0x13, false},
    {"sharp scaling, square pixels", [] { PCOPT.scaling = 0, PCOPT.aspect = 1, sprite(20, 3, 1); }, 0x13, false},
    {"4:3 again, a sprite moved", [] { PCOPT.aspect = 0, sprite(22, 3, 3); }, 0x13, false},
    {"the window made larger, a sprite moved", [] { resize(900, 650), sprite(22, 3, 1), sprite(24, 3, 3); }, 0x13,
     false},
    {"a sprite moved at the new size", [] { sprite(24, 3, 1), sprite(26, 4, 3); }, 0x13, false},
    {"the window made smaller, a sprite moved", [] { resize(700, 500), sprite(26, 4, 1), sprite(28, 4, 3); }, 0x13,
     false},
    {"a sprite moved at the new size", [] { sprite(28, 4, 1), sprite(30, 5, 3); }, 0x13, false},
};
const int NSTEPS = (int)(sizeof STEPS / sizeof STEPS[0]);

// What the X server shows in the window now (RGB), empty where it shows nothing.
std::vector<uint32_t> shown() {
  SDL_SysWMinfo wm;
  SDL_VERSION(&wm.version);
  if (!SDL_GetWindowWMInfo(sdl_window(), &wm) || wm.subsystem != SDL_SYSWM_X11) return {};
  Display *d = wm.info.x11.display;
  XSync(d, False);
  XWindowAttributes a;
  if (!XGetWindowAttributes(d, wm.info.x11.window, &a) || a.map_state != IsViewable) return {};
  XImage *im = XGetImage(d, wm.info.x11.window, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
  if (!im) return {};
  std::vector<uint32_t> pix((size_t)a.width * a.height + 2);
  pix[0] = a.width, pix[1] = a.height;
  for (int y = 0; y < a.height; y++)
    for (int x = 0; x < a.width; x++) pix[2 + (size_t)y * a.width + x] = XGetPixel(im, x, y) & 0xFFFFFF;
  XDestroyImage(im);
  return pix;
}

// Until the window is on the screen after its showing.
void mapped() {
  for (int i = 0; i < 500 && shown().empty(); i++) {
    SDL_PumpEvents();
    SDL_Delay(5);
  }
}

// The script played, into what the window showed after each step. whole: at
// every step the drawing starts afresh (its textures, its scaler, the
// picture's rows) and draws everything.
std::vector<std::vector<uint32_t>> play(bool whole) {
  memset(screen(), 0, 64000);
  for (int i = 0; i < 64000; i++) screen()[i] = (uint8_t)(i % 320 < 160 ? i / 320 : 200 + i % 7);
  for (int i = 0; i < 768; i++) DACNOW[i] = (uint8_t)((i * 7) % 64);
  PCOPT.scaling = PCOPT.aspect = 0;
  resize(640, 400);
  std::vector<std::vector<uint32_t>> out;
  static uint8_t fb[64000], dac[768];
  static row_span spans[200];
  for (const step &s : STEPS) {
    s.change();
    sdl_video_mode(s.mode);
    sdlwindow_mode(s.mode, s.text);
    if (s.text) sdlwindow_text(TEXT, 0);
    if (s.mode == 0x13) mapped();
    if (s.mode == 0x13) {
      sdl_present(screen(), DACNOW);  // as the machine does at a retrace
      handover_ask ask = handover_look();
      if (whole) {
        sdldraw_stop();
        sdldraw_start(sdl_window(), SDL_GetRenderer(sdl_window()));
        sdldraw_frame(screen(), DACNOW);
        if (ask.fresh) handover_take(fb, dac, spans);
      } else if (ask.fresh) {
        handover_take(fb, dac, spans);
        sdldraw_frame(fb, dac, spans);
      }
    }
    sdlwindow_draw(nullptr);
    out.push_back(s.mode == 0x13 || s.text ? shown() : std::vector<uint32_t>());
  }
  return out;
}

// 0 when every step showed the same in both plays, 1 + the first step that
// did not, 99 when there is no such renderer here, 98 when a step showed nothing.
int compare(const char *driver) {
  setenv("SDL_RENDER_DRIVER", driver, 1);
  setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 1);
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return 99;
  handover_start();
  PCOPT.winw = 640, PCOPT.winh = 400;
  std::string err;
  if (!sdlwindow_open(err)) return 99;
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(SDL_GetRenderer(sdl_window()), &info);
  if (strncmp(info.name, driver, strlen(driver))) return 99;
  std::vector<std::vector<uint32_t>> live = play(false), fresh = play(true);
  for (int k = 0; k < NSTEPS; k++) {
    bool shows = STEPS[k].mode == 0x13 || STEPS[k].text;
    if (shows && (live[k].empty() || fresh[k].empty())) {
      fprintf(stderr, "%s: nothing shown after %s\n", driver, STEPS[k].what);
      return 98;
    }
    if (live[k] != fresh[k]) return 1 + k;
  }
  return 0;
}

// Each renderer in a process of its own (byrenderer).
TEST(WindowPresent, ChangedRowsShownEqualAWholeRedraw) {
  Xserver x;
  if (!x.start()) GTEST_SKIP() << "no Xvfb here";
  int tried = 0;
  for (auto &[driver, code] : byrenderer(x.display, compare)) {
    SCOPED_TRACE(driver);
    ASSERT_GE(code, 0) << "the drawing process did not exit";
    if (code == 99) continue;
    tried++;
    EXPECT_NE(code, 98) << "a step showed nothing";
    EXPECT_EQ(code, 0) << "a different picture after " << (code > 0 && code <= NSTEPS ? STEPS[code - 1].what : "?");
  }
  if (!tried) GTEST_SKIP() << "no renderer here";
}

}  // namespace
