// The FM emulator's rest and its OPL2 path against the emulator in full: two
// chips fed the same register traffic, one always running all 36 slots, give
// the same output sample for sample, and the same clocks and phases after.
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
  int loudest = 0;
  explicit pair(bool rest = true) {
    full.mayrest = false;
    full.mayopl2 = false;
    lazy.mayrest = rest;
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
  // a write to either bank, as an OPL3 program would make it
  void writeany(uint16_t r, uint8_t v) {
    OPL3_WriteRegBuffered(full.chip, r, v);
    OPL3_WriteRegBuffered(lazy.chip, r, v);
  }
  // frames in the mixer's batches of about a millisecond
  void render(int frames) {
    while (frames > 0) {
      int n = frames < 50 ? frames : 50;
      a.resize((size_t)n * 2), b.resize((size_t)n * 2);
      fm_render(full, a.data(), n);
      fm_render(lazy, b.data(), n);
      ASSERT_EQ(a, b) << "output parts after " << lazy.restframes << " rested frames, " << lazy.opl2frames
                      << " in OPL2 mode";
      for (int16_t v : a) loudest = std::max(loudest, abs(v));
      frames -= n;
    }
  }
};

// Every state the sample step moves, slot by slot, and the chip's clocks
// (of an envelope that is off, only what the step reads).
void samestate(const opl3_chip &x, const opl3_chip &y) {
  EXPECT_EQ(x.timer, y.timer);
  EXPECT_EQ(x.noise, y.noise);
  EXPECT_EQ(x.tremolo, y.tremolo);
  EXPECT_EQ(x.tremolopos, y.tremolopos);
  EXPECT_EQ(x.vibpos, y.vibpos);
  EXPECT_EQ(x.mixbuff[0], y.mixbuff[0]);
  EXPECT_EQ(x.mixbuff[1], y.mixbuff[1]);
  EXPECT_EQ(x.samplecnt, y.samplecnt);
  EXPECT_EQ(x.writebuf_samplecnt, y.writebuf_samplecnt);
  EXPECT_EQ(x.writebuf_cur, y.writebuf_cur);
  for (int i = 0; i < 36; i++) {
    const opl3_slot &s = x.slot[i], &t = y.slot[i];
    EXPECT_EQ(s.pg_phase, t.pg_phase) << i;
    EXPECT_EQ(s.out, t.out) << i;
    EXPECT_EQ(s.prout, t.prout) << i;
    EXPECT_EQ(s.fbmod, t.fbmod) << i;
    EXPECT_EQ(s.eg_rout, t.eg_rout) << i;
    if (s.eg_gen == 0 && t.eg_gen == 0) {
      // an envelope that is off: its level is read only as full attenuation
      // (0x180 or more), its step not at all, and both are made afresh before use
      EXPECT_GE(s.eg_out, 0x180) << i;
      EXPECT_GE(t.eg_out, 0x180) << i;
    } else {
      EXPECT_EQ(s.eg_out, t.eg_out) << i;
      EXPECT_EQ(s.eg_inc, t.eg_inc) << i;
    }
    EXPECT_EQ(s.eg_gen, t.eg_gen) << i;
    EXPECT_EQ(s.eg_rate, t.eg_rate) << i;
    EXPECT_EQ(s.key, t.key) << i;
  }
}

// Random traffic to the OPL2's registers: notes struck and released on random
// channels with random patches and pitches, the rhythm section, vibrato and
// tremolo depths, waveform select, and writes to random registers, valid or
// not, each between runs of random length (one sample to a second).
void opl2traffic(pair &p, std::mt19937 &rng, int rounds) {
  auto r = [&](int n) { return (int)(rng() % (unsigned)n); };
  for (int round = 0; round < rounds; round++) {
    switch (r(6)) {
      case 0:  // a random register
        p.write((uint8_t)r(256), (uint8_t)r(256));
        break;
      case 1:  // waveform select, vibrato and tremolo depth, the rhythm section and its keys
        p.write(0x01, (uint8_t)(r(2) << 5));
        p.write(0xBD, (uint8_t)r(256));
        break;
      case 2: {  // a patch on a random channel
        int ch = r(9), op = (ch / 3) * 8 + ch % 3;
        for (int k : {0, 3})
          for (int base : {0x20, 0x40, 0x60, 0x80, 0xE0}) p.write((uint8_t)(base + op + k), (uint8_t)r(256));
        p.write((uint8_t)(0xC0 + ch), (uint8_t)r(256));
        break;
      }
      default: {  // a key on or off at a random pitch
        int ch = r(9);
        p.write((uint8_t)(0xA0 + ch), (uint8_t)r(256));
        p.write((uint8_t)(0xB0 + ch), (uint8_t)r(64));
        break;
      }
    }
    int n = r(4) == 0 ? r(50000) : 1 + r(300);
    p.render(n);
    if (::testing::Test::HasFatalFailure()) return;
  }
}

TEST(FmChip, Opl2PathSoundsAsTheFullEmulator) {
  pair p(false);
  std::mt19937 rng(1995);
  opl2traffic(p, rng, 600);
  EXPECT_GT(p.loudest, 4000) << "the traffic hardly sounded";
  EXPECT_GT(p.lazy.opl2frames, 1000000u) << "the OPL2 path was hardly used";
  samestate(*p.full.chip, *p.lazy.chip);
}

// A write to the second bank ends the OPL2 path on the sample it is applied:
// a note on the second bank's first channel with the OPL3 mode off, then the
// OPL3 mode on, each amid OPL2 traffic.
TEST(FmChip, Opl2PathEndsWithAWriteToTheSecondBank) {
  for (bool opl3 : {false, true}) {
    SCOPED_TRACE(opl3 ? "OPL3 mode on" : "a note on the second bank");
    pair p(false);
    std::mt19937 rng(opl3 ? 7 : 8);
    opl2traffic(p, rng, 150);
    EXPECT_GT(p.lazy.opl2frames, 0u);
    if (opl3) p.writeany(0x105, 0x01);
    p.writeany(0x120, 0x21), p.writeany(0x123, 0x21), p.writeany(0x143, 0x00);
    p.writeany(0x160, 0xF4), p.writeany(0x163, 0xF4), p.writeany(0x1C0, 0x31);
    p.writeany(0x1A0, 0x98), p.writeany(0x1B0, 0x31);
    p.render(20);  // the writes are applied two samples apart
    uint64_t before = p.lazy.opl2frames;
    p.render(2000);
    EXPECT_EQ(p.lazy.opl2frames, before) << "the OPL2 path went on";
    int loud = 0;
    for (int16_t v : p.a) loud = std::max(loud, abs(v));
    EXPECT_GT(loud, 1000) << "the second bank's note is not heard";
    opl2traffic(p, rng, 50);
    samestate(*p.full.chip, *p.lazy.chip);
  }
}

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
  EXPECT_GT(p.lazy.opl2frames, 100000u) << "the OPL2 path was hardly used";
  samestate(*p.full.chip, *p.lazy.chip);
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

// Waveforms 4 to 7 set while the OPL3 mode was on stay with their slots once
// it is off: released notes on them rest as the full emulator plays them.
TEST(FmChip, RestingOnTheOpl3Waveforms) {
  pair p;
  std::mt19937 rng(4567);
  auto r = [&](int n) { return (int)(rng() % (unsigned)n); };
  for (int round = 0; round < 8; round++) {
    p.writeany(0x105, 0x01);
    for (int ch = 0; ch < 9; ch++) {
      int op = (ch / 3) * 8 + ch % 3;
      for (int k : {0, 3}) {
        p.writeany((uint16_t)(0x20 + op + k), (uint8_t)r(256));
        p.writeany((uint16_t)(0x40 + op + k), (uint8_t)r(64));
        p.writeany((uint16_t)(0x60 + op + k), (uint8_t)(0x80 | r(128)));
        p.writeany((uint16_t)(0x80 + op + k), (uint8_t)(r(256) | 0x06));
        p.writeany((uint16_t)(0xE0 + op + k), (uint8_t)(round < 4 ? 4 + round : r(8)));
      }
      p.writeany((uint16_t)(0xC0 + ch), (uint8_t)(0x30 | r(16)));
    }
    p.writeany(0x105, 0x00);
    for (int ch = 0; ch < 9; ch++) {
      p.write((uint8_t)(0xA0 + ch), (uint8_t)r(256));
      p.write((uint8_t)(0xB0 + ch), (uint8_t)(0x20 | r(32)));
    }
    p.render(2000 + r(3000));
    for (int ch = 0; ch < 9; ch++) p.write((uint8_t)(0xB0 + ch), (uint8_t)r(32));
    p.render(60000 + r(30000));
    if (::testing::Test::HasFatalFailure()) return;
  }
  EXPECT_GT(p.lazy.restframes, 100000u) << "the rest was hardly used";
  samestate(*p.full.chip, *p.lazy.chip);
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
