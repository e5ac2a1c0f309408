// A headless machine with the Sound Blaster found through BLASTER and a data
// directory of our own .dig files, for the sound tests.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <string>
#include <vector>

#include "game/reset.h"
#include "drivers/clock.h"
#include "drivers/digfile.h"
#include "drivers/sb.h"
#include "gfx/vga256.h"
#include "platform/headless/headless.h"
#include "platform/machine/clock.h"
#include "platform/machine/options.h"
#include "platform/machine/power.h"
#include "platform/pc.h"
#include "tests/harness.h"

// A sound of n samples: a pattern that no two nearby positions share.
inline std::vector<uint8_t> testsound(size_t n, unsigned seed = 1) {
  std::vector<uint8_t> s(n);
  uint32_t x = seed * 2654435761u;
  for (size_t i = 0; i < n; i++) {
    x = x * 1103515245u + 12345u;
    s[i] = (uint8_t)(x >> 16);
  }
  return s;
}

class SoundMachine : public ::testing::Test {
 protected:
  std::string dir;

  // blaster: the machine's BLASTER, or nullptr for none.
  void boot(const char *blaster = nullptr) {
    PCOPT = pc_options{};
    if (dir.empty()) dir = scratchdir("sound");
    PCOPT.data = dir;
    if (blaster) PCOPT.env.push_back(std::string("BLASTER=") + blaster);
    pc_reset();
    pc_set_backend(headless_backend());
    program_reset();
    initVGA256();
  }
  void SetUp() override { boot(); }
  void TearDown() override {
    PCOPT = pc_options{};
  }
  // Writes samples as a .dig file (scrambled as the data build writes them).
  void writedig(const char *name, std::vector<uint8_t> samples) {
    digscramble(samples.data(), (uint32_t)samples.size());
    writebytes(dir + "/" + name, samples);
  }
  void removefile(const char *name) { remove((dir + "/" + name).c_str()); }
  // The DMA channel's current address (with its page) and count, read
  // back through the controller's ports.
  uint32_t dmaaddress(int ch) {
    static const uint16_t page[4] = {0x87, 0x83, 0x81, 0x82};
    outportb(0x0C, 0);
    uint32_t lo = inportb(ch * 2), hi = inportb(ch * 2);
    return (uint32_t)inportb(page[ch]) << 16 | hi << 8 | lo;
  }
  uint16_t dmacount(int ch) {
    outportb(0x0C, 0);
    uint16_t lo = inportb(ch * 2 + 1), hi = inportb(ch * 2 + 1);
    return (uint16_t)(hi << 8 | lo);
  }
  // Runs the machine for t PIT periods.
  void run(int64_t t) {
    int64_t end = pc_now() + t;
    while (pc_now() < end) hlt();
  }
};
