// What a second of sound costs: the FM emulator alone, playing nine notes
// and at rest; each resampler alone, on noise and on silence; and the whole
// mixer (the card, the chip, both resamplers, the mix) on the headless
// machine with a sink that takes it, busy and silent; and how the live
// device fares on this host.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "drivers/clock.h"
#include "drivers/digfile.h"
#include "drivers/sb.h"
#include "game/reset.h"
#include "gfx/vga256.h"
#include "platform/sdl/sdlaudio.h"
#include "platform/sound/sound.h"

#include "platform/sound/fmchip.h"
#include "platform/machine/clock.h"
#include "platform/headless/headless.h"
#include "platform/machine/backend.h"
#include "platform/machine/options.h"
#include "platform/machine/power.h"
#include "platform/machine/machine.h"
#include "platform/pc.h"
#include "platform/sound/sounddev.h"
#include "platform/sound/srcstream.h"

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

// A second of the chip's stream (arg 0) or the card's at 90 us (arg 1)
// through its resampler in the mixer's batches of a millisecond, noise or
// silence, the queue taken as the mix takes it.
void BM_ResampleSecond(benchmark::State &state) {
  const bool card = state.range(0), busy = state.range(1);
  const int channels = card ? 1 : 2;
  const int64_t inrate = card ? 1000000 : OPL_RATE, outrate = card ? SOUND_RATE * 90 : SOUND_RATE;
  const double ratio = (double)outrate / inrate;
  const long persec = card ? 11111 : OPL_RATE, batch = persec / 1000;
  std::vector<float> in((size_t)batch * channels);
  uint32_t seed = 1;
  for (float &x : in) x = busy ? (float)((seed = seed * 1664525 + 1013904223) >> 8) / (1 << 24) - 0.5f : 0.0f;
  srcstream s;
  stream_open(s, channels);
  for (auto _ : state) {
    for (long done = 0; done < persec; done += batch) {
      stream_feed(s, in.data(), batch, ratio, inrate, outrate);
      while (s.out.size() > 256) stream_take(s);
    }
  }
  stream_close(s);
  state.SetLabel(std::string(card ? "card" : "chip") + (busy ? ", noise" : ", silence"));
}
BENCHMARK(BM_ResampleSecond)->ArgsProduct({{0, 1}, {1, 0}})->ArgNames({"card", "busy"})->Unit(benchmark::kMillisecond);

void sink(const int16_t *, int, int) {}
void portwrite(uint8_t r, uint8_t v) {
  outportb(0x388, r);
  outportb(0x389, v);
}

void BM_MixerSecond(benchmark::State &state) {
  PCOPT = pc_options{};
  pc_reset();  // the devices as the options have them: the chip renders
  pc_backend b = headless_backend();
  b.audio = sink;
  pc_set_backend(b);
  if (state.range(0)) notes(portwrite);
  for (auto _ : state) pc_wait_until(pc_now() + PC_PITHZ);
  pc_reset();
}
BENCHMARK(BM_MixerSecond)->Arg(1)->Arg(0)->ArgName("busy")->Unit(benchmark::kMillisecond);

// The live device on SDL's disk driver as the live backend feeds it, in real
// time on this host: a 300 Hz loop in slot 2 that the refill keeps going,
// paced down to 28 ms queued (or until the queue has not fallen for 12 ms,
// as a ring that ran dry waits for its grown target), 1.2 s a run. The label
// has the quiet 10 ms windows heard after the first sound (a host too busy
// to feed the device in time leaves them) and the most that was queued: the
// figures the ring's simulated cases (tests/test_sdlaudio.cpp) bound, here
// as this host gives them.
void devicepush(const int16_t *s, int frames, int) { sdlaudio_push(s, frames); }

void BM_DiskDeviceRun(benchmark::State &state) {
  char tmpl[] = "/tmp/quinbench-device-XXXXXX";
  if (!mkdtemp(tmpl)) {
    state.SkipWithError("no scratch directory");
    return;
  }
  std::string dir = tmpl, raw = dir + "/device.raw";
  std::vector<uint8_t> loop(3000);
  for (size_t i = 0; i < loop.size(); i++) loop[i] = (uint8_t)lround(128 + 60 * sin(2 * M_PI * 300 * i * 90e-6));
  digscramble(loop.data(), (uint32_t)loop.size());
  FILE *f = fopen((dir + "/loop.dig").c_str(), "wb");
  if (f) fwrite(loop.data(), 1, loop.size(), f), fclose(f);
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
  int quiet = 0, most = 0, runs = 0;
  for (auto _ : state) {
    PCOPT = pc_options{};
    PCOPT.data = dir;
    pc_reset();
    program_reset();
    initVGA256();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0 || !sdlaudio_open(SOUND_RATE)) {
      state.SkipWithError("no SDL disk audio");
      break;
    }
    pc_backend b = headless_backend();
    b.audio = devicepush;
    b.audio_queued_ms = sdlaudio_queued_ms;
    pc_set_backend(b);
    setclockint(200);
    SBinit();
    SBload(2, "loop.dig");
    SBplay(2, 1);
    SBspeaker(1);
    for (int step = 0; step < 240; step++) {
      pc_wait_until(pc_now() + PC_SCRIPTTICK);
      most = std::max(most, sdlaudio_queued_ms());
      for (int low = sdlaudio_queued_ms(), still = 0; sdlaudio_queued_ms() > 28 && still < 12;) {
        SDL_Delay(1);
        int q = sdlaudio_queued_ms();
        still = q < low ? 0 : still + 1;
        low = std::min(low, q);
      }
    }
    for (int ms = 0; ms < 500 && sdlaudio_queued_ms() > 0; ms++) SDL_Delay(1);
    clrclockint();
    sdlaudio_close();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    std::vector<int16_t> out;
    int16_t frame[2];
    if (FILE *in = fopen(raw.c_str(), "rb")) {
      while (fread(frame, sizeof frame, 1, in) == 1) out.push_back(frame[0]);
      fclose(in);
    }
    size_t first = 0;
    while (first < out.size() && abs(out[first]) < 1000) first++;
    const size_t win = SOUND_RATE / 100;
    for (size_t w = first; w + win <= out.size(); w += win) {
      double ss = 0;
      for (size_t i = w; i < w + win; i++) ss += (double)out[i] * out[i];
      quiet += sqrt(ss / win) < 2000;
    }
    runs++;
  }
  pc_reset();
  PCOPT = pc_options{};
  remove(raw.c_str());
  remove((dir + "/loop.dig").c_str());
  rmdir(dir.c_str());
  if (runs)
    state.SetLabel(std::to_string(quiet / runs) + " quiet windows a run, most queued " + std::to_string(most) + " ms");
}
BENCHMARK(BM_DiskDeviceRun)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
