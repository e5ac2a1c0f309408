// The FM emulator's rest against the emulator in full: two chips fed the same
// register traffic, one never resting, give the same output sample for
// sample, and the same clocks and phases after.
#include <gtest/gtest.h>

extern "C" {
#include <adplug/nukedopl.h>
}

#include <random>
#include <vector>

#include "platform/sound/fmchip.h"

namespace {

struct pair {
  fmchip full, lazy;
  std::vector<int16_t> a, b;
  pair() {
    full.mayrest = false;
    fm_open(full);
    fm_open(lazy);
  }
  ~pair() {
    fm_close(full);
    fm_close(lazy);
  }
  void write(uint8_t r, uint8_t v) {
    fm_write(full, r, v);
    fm_write(lazy, r, v);
  }
  // frames in the mixer's batches of about a millisecond
  void render(int frames) {
    while (frames > 0) {
      int n = frames < 50 ? frames : 50;
      a.resize((size_t)n * 2), b.resize((size_t)n * 2);
      fm_render(full, a.data(), n);
      fm_render(lazy, b.data(), n);
      ASSERT_EQ(a, b) << "output parts after " << lazy.restframes << " rested frames";
      frames -= n;
    }
  }
};

// Notes on random channels with random patches (waveforms, feedback, both
// connections, vibrato and tremolo, the rhythm section), each released and
// left to die away, with writes that change a silent channel's pitch between.
TEST(FmChip, RestingSoundsAsTheFullEmulator) {
  pair p;
  std::mt19937 rng(95);
  auto r = [&](int n) { return (int)(rng() % (unsigned)n); };
  p.write(0x01, 0x20);  // waveform select on
  for (int note = 0; note < 60; note++) {
    // deep vibrato / tremolo; now and then the rhythm section with drum keys
    // held, whose envelopes run out while held when they do not sustain
    if (r(4) == 0) p.write(0xBD, (uint8_t)(r(4) << 6 | (r(3) == 0 ? 0x20 | r(32) : 0)));
    int ch = r(9), op = (ch / 3) * 8 + ch % 3;
    for (int k : {0, 3}) {
      p.write((uint8_t)(0x20 + op + k), (uint8_t)(r(256)));
      p.write((uint8_t)(0x40 + op + k), (uint8_t)(r(64)));
      p.write((uint8_t)(0x60 + op + k), (uint8_t)(0x80 | r(128)));
      p.write((uint8_t)(0x80 + op + k), (uint8_t)(r(256) | 0x06));  // releases within a second or so
      p.write((uint8_t)(0xE0 + op + k), (uint8_t)(r(4)));
    }
    p.write((uint8_t)(0xC0 + ch), (uint8_t)r(16));
    p.write((uint8_t)(0xA0 + ch), (uint8_t)r(256));
    uint8_t b0 = (uint8_t)(r(32) & 0x1F);
    p.write((uint8_t)(0xB0 + ch), (uint8_t)(0x20 | b0));
    p.render(500 + r(5000));
    p.write((uint8_t)(0xB0 + ch), b0);  // key off
    p.render(30000 + r(60000));
    if (r(2)) {  // a silent channel gets a new pitch and rests again
      p.write((uint8_t)(0xA0 + r(9)), (uint8_t)r(256));
      p.render(5000 + r(20000));
    }
  }
  EXPECT_GT(p.lazy.restframes, 1000000u) << "the rest was hardly used";
  const opl3_chip &x = *p.full.chip, &y = *p.lazy.chip;
  EXPECT_EQ(x.timer, y.timer);
  EXPECT_EQ(x.noise, y.noise);
  EXPECT_EQ(x.tremolopos, y.tremolopos);
  EXPECT_EQ(x.vibpos, y.vibpos);
  EXPECT_EQ(x.writebuf_samplecnt, y.writebuf_samplecnt);
  for (int i = 0; i < 36; i++) {
    EXPECT_EQ(x.slot[i].pg_phase, y.slot[i].pg_phase) << i;
    EXPECT_EQ(x.slot[i].out, y.slot[i].out) << i;
    EXPECT_EQ(x.slot[i].fbmod, y.slot[i].fbmod) << i;
  }
}

// The rhythm section with its drum keys held: the drums' envelopes do not
// sustain, so they run out while held, and the chip rests with the section on.
TEST(FmChip, RestingWithTheDrumsHeld) {
  pair p;
  std::mt19937 rng(1995);
  auto r = [&](int n) { return (int)(rng() % (unsigned)n); };
  for (int round = 0; round < 25; round++) {
    for (int ch = 6; ch < 9; ch++) {
      int op = (ch / 3) * 8 + ch % 3;
      for (int k : {0, 3}) {
        p.write((uint8_t)(0x20 + op + k), (uint8_t)(r(256) & ~0x20));  // no sustain
        p.write((uint8_t)(0x40 + op + k), (uint8_t)r(64));
        p.write((uint8_t)(0x60 + op + k), (uint8_t)(0x88 | r(256)));
        p.write((uint8_t)(0x80 + op + k), (uint8_t)(0x08 | r(256)));
        p.write((uint8_t)(0xE0 + op + k), (uint8_t)r(4));
      }
      p.write((uint8_t)(0xC0 + ch), (uint8_t)r(16));
      p.write((uint8_t)(0xA0 + ch), (uint8_t)r(256));
      p.write((uint8_t)(0xB0 + ch), (uint8_t)(r(32) & 0x1F));
    }
    p.write(0x01, 0x20);
    p.write(0xBD, 0);  // the keys up, so the next ones strike
    p.render(100);
    p.write(0xBD, (uint8_t)(r(4) << 6 | 0x20 | (1 + r(31))));
    p.render(40000 + r(40000));
  }
  EXPECT_GT(p.lazy.restframes, 500000u) << "the rest was hardly used";
}

// A key-on wakes the chip: the note sounds from its first sample.
TEST(FmChip, AWriteWakesTheChip) {
  fmchip c;
  fm_open(c);
  std::vector<int16_t> buf(2000);
  fm_render(c, buf.data(), 1000);
  ASSERT_TRUE(c.resting) << "a chip just reset is silent";
  fm_write(c, 0x20, 0x01), fm_write(c, 0x23, 0x01), fm_write(c, 0x43, 0x00), fm_write(c, 0x63, 0xF0);
  fm_write(c, 0xA0, 0x80), fm_write(c, 0xB0, 0x31);
  EXPECT_FALSE(c.resting);
  fm_render(c, buf.data(), 1000);
  int loud = 0;
  for (int16_t v : buf) loud = std::max(loud, abs(v));
  EXPECT_GT(loud, 1000);
  EXPECT_FALSE(c.resting);
  fm_close(c);
}

}  // namespace
