// The window's answer to a key. On a still screen what the program drew for
// a key is handed to the display thread at the program's first wait that
// finds the screen changed, not at the next retrace; a moving screen, a key
// the program has not had yet, or a change too long after the key waits for
// the retrace as every frame does. And the machine's wake reaches a display
// thread waiting on the X connection without going through the server.
#include <gtest/gtest.h>

#include <SDL.h>
#include <X11/Xlib.h>

#include <cstring>

#include "platform/machine/clock.h"
#include "platform/machine/machine.h"
#include "platform/machine/power.h"
#include "platform/pc.h"
#include "platform/sdl/sdlhandover.h"
#include "platform/sdl/sdlx11.h"
#include "tests/xserver.h"

namespace {

uint8_t *screen() { return MEM + 0xA0000; }
uint8_t DAC[768];

// Whether a frame waits for the display thread; it is taken if so.
bool handed() {
  static uint8_t fb[64000], dac[768];
  static row_span spans[200];
  if (!handover_look().fresh) return false;
  handover_take(fb, dac, spans);
  return true;
}

const int64_t RETRACE = PC_PITHZ / 70, TICK = PC_SCRIPTTICK;

struct earlycase {
  const char *what;
  bool moving;      // the last retrace brought a change
  int64_t keyin;    // the key goes to the program this long after the last retrace
  int64_t drawnat;  // the program's change is in video memory this long after the key (< 0: before it)
  int64_t waitat;   // the program waits this long after the key
  bool early;       // what it drew is handed over at that wait
};

const earlycase EARLY[] = {
    {"drawn, then a wait", false, 2 * TICK, 0, 1, true},
    {"drawn at a later wait, within 20 ms", false, TICK, 3 * TICK, 3 * TICK + 1, true},
    {"the wait before the key reaches the program", false, 2 * TICK, -1, -1, false},
    {"nothing drawn for it", false, TICK, 1000 * TICK, 1, false},
    {"drawn over 20 ms after the key", false, TICK, 5 * TICK, 5 * TICK + 1, false},
    {"a moving screen", true, TICK, 0, 1, false},
};

TEST(WindowWake, AKeyOnAStillScreenIsShownAtTheProgramsFirstWaitAfterIt) {
  for (const earlycase &c : EARLY) {
    SCOPED_TRACE(c.what);
    pc_reset();
    sdl_video_mode(0x13);
    memset(screen(), 1, 64000);
    memset(DAC, 7, sizeof DAC);
    sdl_present(screen(), DAC);  // a retrace
    handed();
    pc_wait_until(pc_now() + RETRACE);
    if (c.moving) screen()[5] = 2;
    sdl_present(screen(), DAC);  // the next: still, or with a change
    handed();
    int64_t retrace = pc_now(), key = retrace + c.keyin;
    handover_keyed(key);
    EXPECT_TRUE(handover_keydue(key)) << "the wait that reaches the key is not slept";
    EXPECT_FALSE(handover_keydue(key - 1));
    if (c.drawnat < 0) screen()[100] = 3;
    if (c.waitat < 0) {  // a wait before the key was delivered
      pc_wait_until(key - 1);
      handover_early();
      EXPECT_FALSE(handed());
      continue;
    }
    pc_wait_until(key);
    EXPECT_FALSE(handover_keydue(key + TICK)) << "the key was delivered: the waits are slept again";
    for (int64_t t = key; t <= key + c.waitat; t += TICK / 5) {  // the program waits now and then
      if (t - key >= c.drawnat) screen()[100] = 3;
      if (t > pc_now()) pc_wait_until(t);
      handover_early();
      if (handed()) {
        EXPECT_TRUE(c.early) << "handed over " << (t - key) << " periods after the key";
        EXPECT_GE(t - key, c.drawnat) << "before the program drew";
        goto next;
      }
    }
    EXPECT_FALSE(c.early) << "not handed over at the wait";
    // the retrace shows it then, as any frame
    sdl_present(screen(), DAC);
    EXPECT_EQ(handed(), c.drawnat < 1000 * TICK);
  next:;
  }
  sdl_video_mode(3);
}

// The X server's part: a wake given before the display thread waits is not
// lost (the wait ends at once), and a wait with a limit ends with none.
int wakes() {
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return 99;
  SDL_Window *w = SDL_CreateWindow("wake", 0, 0, 320, 240, SDL_WINDOW_HIDDEN);
  if (!w) return 99;
  sdlx11_start(w);
  if (!sdlx11_waits()) return 98;
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
  }
  if (!sdlx11_wake()) return 1;
  if (!sdlx11_wait(-1)) return 2;  // (a lost wake: no end, and the test's time runs out)
  if (!sdlx11_wait(1000000)) return 3;
  if (!sdlx11_wake() || !sdlx11_wake() || !sdlx11_wait(-1)) return 4;  // two wakes are one
  if (!sdlx11_wait(1000000)) return 5;
  SDL_DestroyWindow(w);
  SDL_Quit();
  return 0;
}

TEST(WindowWake, TheMachinesWakeEndsTheDisplayThreadsWaitWithoutTheServer) {
  Xserver x;
  if (!x.start()) GTEST_SKIP() << "no Xvfb here";
  int tried = 0;
  for (auto &[driver, code] : byrenderer(x.display, [](const char *) { return wakes(); })) {
    SCOPED_TRACE(driver);  // (the same wait under each: a process of its own for SDL's video)
    if (code == 99) continue;
    tried++;
    EXPECT_EQ(code, 0);
  }
  if (!tried) GTEST_SKIP() << "no window here";
}

}  // namespace
