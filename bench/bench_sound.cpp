// What a second of sound costs: the FM emulator alone, playing nine notes
// and at rest, and the whole mixer (the card, the chip, both resamplers, the
// mix) on the headless machine with a sink that takes it, busy and silent.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/sound/fmchip.h"
#include "platform/machine/clock.h"
#include "platform/machine/backend.h"
#include "platform/machine/options.h"
#include "platform/machine/power.h"
#include "platform/machine/machine.h"
#include "platform/pc.h"
#include "platform/sound/sounddev.h"

namespace {

// Nine held notes with a sustaining patch, through the chip's ports or straight in.
void notes(void (*write)(uint8_t reg, uint8_t value)) {
  for (int ch = 0; ch < 9; ch++) {
    int op = (ch / 3) * 8 + ch % 3;
    for (int k : {0, 3}) {
      write((uint8_t)(0x20 + op + k), 0x21);
      write((uint8_t)(0x40 + op + k), k ? 0x00 : 0x10);
      write((uint8_t)(0x60 + op + k), 0xF4);
      write((uint8_t)(0x80 + op + k), 0x24);
    }
    write((uint8_t)(0xC0 + ch), 0x06);
    write((uint8_t)(0xA0 + ch), (uint8_t)(0x40 + ch * 20));
    write((uint8_t)(0xB0 + ch), 0x31);
  }
}

fmchip CHIP;
void chipwrite(uint8_t r, uint8_t v) { fm_write(CHIP, r, v); }

void BM_FmSecond(benchmark::State &state) {
  fm_open(CHIP);
  if (state.range(0)) notes(chipwrite);
  std::vector<int16_t> buf((size_t)OPL_RATE * 2);
  for (auto _ : state) fm_render(CHIP, buf.data(), OPL_RATE);
  state.SetLabel(CHIP.resting ? "resting" : "playing");
  fm_close(CHIP);
}
BENCHMARK(BM_FmSecond)->Arg(1)->Arg(0)->ArgName("busy")->Unit(benchmark::kMillisecond);

void sink(const int16_t *, int, int) {}
void portwrite(uint8_t r, uint8_t v) {
  outportb(0x388, r);
  outportb(0x389, v);
}

void BM_MixerSecond(benchmark::State &state) {
  PCOPT = pc_options{};
  PCOPT.headless = true;
  pc_reset();  // the devices as the options have them: the chip renders
  pc_backend b{};
  b.audio = sink;
  pc_set_backend(b);
  if (state.range(0)) notes(portwrite);
  for (auto _ : state) pc_wait_until(pc_now() + PC_PITHZ);
  pc_reset();
}
BENCHMARK(BM_MixerSecond)->Arg(1)->Arg(0)->ArgName("busy")->Unit(benchmark::kMillisecond);

}  // namespace
