// What one turn of play costs on this machine, against the 5 ms a turn has at
// the fastest speed. Run: build/bench/quinbench
#include <benchmark/benchmark.h>

#include "drivers/adlib.h"
#include "drivers/clock.h"
#include "drivers/sb.h"
#include "effects/fire.h"
#include "game/quin.h"
#include "game/sprite.h"
#include "game/reset.h"
#include "gfx/vga256.h"
#include "platform/machine/events.h"
#include "platform/headless/headless.h"
#include "platform/machine/backend.h"
#include "platform/machine/options.h"
#include "platform/machine/power.h"
#include "platform/pc.h"

// A game set up as the game start leaves it, on the headless machine.
static void setupgame() {
  pc_reset();
  PCOPT.data = QUIN_DATA_DIR;
  PCOPT.save = "/tmp";  // the swap files of the ship-loss interlude go here
  pc_set_backend(headless_backend());
  program_reset();
  initVGA256();
  setclockint(200);
  setuppages();
  srnd(7);
  loadgds();
  startfield();
  speed = 1;
}

// The work of a turn without its wait: two ship updates, the shot, a snake
// step, the spiders (the snake steps every turn here, the worst case).
static void BM_TurnWork(benchmark::State &state) {
  setupgame();
  pc_mouse_set(320, 150, 1);  // fire all the time
  for (auto _ : state) {
    pc_keys_clear();
    pc_key(' ', 57);  // ends a ship-loss interlude at once, should one come
    doyou();
    for (uint8_t i = 0; i < 10; i++)
      if (shot[i].active) doshot(i);
    doyou();
    dosnake();
    dospider();
    if (gameover) {
      state.PauseTiming();
      setupgame();
      pc_mouse_set(320, 150, 1);
      state.ResumeTiming();
    }
  }
}
BENCHMARK(BM_TurnWork)->Unit(benchmark::kMicrosecond);

// The collision test every actor makes before it moves.
static void BM_Chksprcol(benchmark::State &state) {
  setupgame();
  int16_t x = 11;
  for (auto _ : state) {
    benchmark::DoNotOptimize(chksprcol(x, 100, sprframe(snakepic, 1), 101));
    x = x >= 297 ? 11 : x + 11;
  }
}
BENCHMARK(BM_Chksprcol);

// One frame of the fire at the game-over screen, burning for a while first
// so that the flames stand as high as they do on screen.
static void BM_FireFrame(benchmark::State &state) {
  setupgame();
  WORKPAGE = VGASEG;
  VIDEO = SEGPTR(VGASEG);
  uint8_t root[320] = {0};
  fireroots(root);
  for (int i = 0; i < 300; i++) fireframe(root);
  for (auto _ : state) fireframe(root);
}
BENCHMARK(BM_FireFrame)->Unit(benchmark::kMicrosecond);

// A contact point with nothing due, as most are: a write of the DAC's index
// and a read of the input status, the fades' and the retrace waits' accesses.
// The watchdog is held off, as no time passes here.
static void BM_PortAccess(benchmark::State &state) {
  setupgame();
  uint64_t limit = PC_POLL_LIMIT;
  int64_t stall = PC_STALL_MS;
  PC_POLL_LIMIT = UINT64_MAX;
  PC_STALL_MS = 1000000000;  // 11 days
  for (auto _ : state) {
    outportb(0x3C8, 0);
    benchmark::DoNotOptimize(inportb(0x3DA));
  }
  PC_POLL_LIMIT = limit;
  PC_STALL_MS = stall;
}
BENCHMARK(BM_PortAccess);

BENCHMARK_MAIN();
