// Between the sound devices of the virtual PC: the DMA controller feeds the
// DSP, the DSP and the OPL2 feed the mixer.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// ---- 8237 DMA controller (platform/dma.cpp)
void dma_install();
// Up to n bytes in a row for a device on channel ch (0..3), as the
// controller hands them over one at a time: each moves the address (up or
// down, wrapping inside the page) and counts down, an address above the
// machine's memory or a write transfer gives FFh, and the terminal count
// reloads an auto-initialised channel and masks any other. Stops where the
// channel is masked; returns how many.
size_t dma_take_run(int ch, uint8_t *out, size_t n);

// ---- Sound Blaster DSP (platform/dsp.cpp)
void dsp_install(uint16_t base, int dmach);
// Plays the samples due between two moments of the clock: appends one
// unsigned 8-bit value per sample period to out.
void dsp_advance(int64_t from, int64_t to, std::vector<uint8_t> &out);
double dsp_rate();  // samples per second from the time constant
bool dsp_busy();    // a transfer is running

// ---- OPL2 (platform/opl.cpp)
constexpr int OPL_RATE = 49716;  // the chip's own output rate
void opl_install(bool render);
uint8_t opl_in(uint16_t port);
void opl_out(uint16_t port, uint8_t value);
// frames of interleaved stereo at OPL_RATE.
void opl_render(int16_t *stereo, int frames);
// The chip renders nothing, or rests (fmchip.h): what it gives is silence
// but for a unit or two.
bool opl_resting();
// The port traffic of the chip as a test sees it: 'r' a status read, 'a' a
// register select, 'd' a data write. Kept only while tracing is on.
struct opl_event {
  char kind;
  uint8_t value;
};
void opl_trace(bool on);
std::vector<opl_event> &opl_events();
uint8_t opl_reg(uint8_t reg);  // last value written to a register

// ---- the mixer (platform/mixer.cpp)
// A mixed sample to 16 bits: straight up to a knee, then bending smoothly
// towards full scale instead of clipping.
int16_t mix_limit(float x);

// ---- WAV file (platform/wavout.cpp)
bool wavout_open(const char *path, int rate);
void wavout_write(const int16_t *stereo, int frames);
void wavout_close();
