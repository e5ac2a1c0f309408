// The FM driver as the chip's ports see it.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "drivers/adlib.h"
#include "drivers/misc.h"
#include "game/quin.h"
#include "game/reset.h"
#include "platform/machine/clock.h"
#include "platform/machine/power.h"
#include "platform/pc.h"
#include "platform/sound/sounddev.h"

namespace {

typedef std::vector<std::pair<int, int>> writes;

class Adlib : public ::testing::Test {
 protected:
  void SetUp() override {
    pc_reset();
    program_reset();
    opl_trace(true);
  }
  void TearDown() override { opl_trace(false); }
  // The register writes since the last call, checking that each came with
  // its 35 and 7 status reads.
  writes take() {
    writes w;
    int reads = 0, reg = -1;
    for (const opl_event &e : opl_events()) {
      if (e.kind == 'r') {
        reads++;
      } else if (e.kind == 'a') {
        EXPECT_EQ(reads, 35) << "status reads before selecting register " << (int)e.value;
        reads = 0;
        reg = e.value;
      } else {
        EXPECT_EQ(reads, 7) << "status reads before the data of register " << reg;
        reads = 0;
        w.push_back({reg, e.value});
      }
    }
    EXPECT_EQ(reads, 0);
    opl_events().clear();
    return w;
  }
};

TEST_F(Adlib, StrikingANoteKeysItOnAndOffAtOnce) {
  dovoice(1, 10, 3);
  EXPECT_EQ(take(), (writes{{0xA1, 0x98}, {0xB1, 0x29}, {0xB1, 0x09}}));
  EXPECT_EQ(voice_keyreg[1], 0x29);
}

// Octave arguments count by their two low bits; notes of 12 and more climb a
// block every twelve and stay on block 7 at the top.
TEST_F(Adlib, NoteNumbersPickBlockAndFnumber) {
  struct {
    uint8_t octave;
    uint16_t note;
    uint8_t a0, key;
  } cases[] = {
      {4, 0, 0x58, 0x01},   {5, 0, 0x58, 0x05},   {10, 11, 0x87, 0x0A}, {11, 7, 0x02, 0x0E},
      {20, 9, 0x41, 0x02},  {20, 12, 0x58, 0x05}, {20, 23, 0x87, 0x06}, {10, 24, 0x58, 0x11},
      {11, 40, 0xB0, 0x19}, {20, 84, 0x58, 0x1D}, {20, 127, 0x02, 0x1E}, {11, 127, 0x02, 0x1E},
  };
  for (auto &c : cases) {
    setfreq(4, c.octave, c.note);
    EXPECT_EQ(take(), (writes{{0xA4, c.a0}, {0xB4, c.key}})) << (int)c.octave << " " << c.note;
    playvoice(4, c.octave, c.note);
    EXPECT_EQ(take(), (writes{{0xA4, c.a0}, {0xB4, c.key | 0x20}}));
    stopvoice(4);
    EXPECT_EQ(take(), (writes{{0xB4, c.key}}));
  }
}

TEST_F(Adlib, ResetLeavesEveryVoiceSilentAtZero) {
  fmreset();
  writes w = take();
  writes want{{0x01, 0x20}, {0x08, 0x20}, {0xBD, 0xC0}};
  for (int v = 0; v < 9; v++) {
    want.push_back({0xA0 + v, 0});
    want.push_back({0xB0 + v, 0});
  }
  EXPECT_EQ(w, want);
  resetvoice(3);
  EXPECT_EQ(take(), (writes{{0xA3, 0}, {0xB3, 0}}));
}

TEST_F(Adlib, PatchGoesToTheVoicesOperators) {
  writepatch(drum_patch_7, 7);  // voice 7: operators at 11h and 14h
  EXPECT_EQ(take(), (writes{{0x31, 0x01}, {0x34, 0x0C}, {0x51, 0x06}, {0x54, 0x00}, {0x71, 0xF9},
                            {0x74, 0xF8}, {0x91, 0x68}, {0x94, 0xB5}, {0xF1, 0x00}, {0xF4, 0x00},
                            {0xC7, 0x01}}));
}

// The whole bring-up, register by register: the reset, the drums keyed off,
// rhythm mode, the three drum patches and pitches, then the melodic patches.
TEST_F(Adlib, InitWritesTheChipInOrder) {
  initadlib();
  writes want{{0x01, 0x20}, {0x08, 0x20}, {0xBD, 0xC0}};
  for (int v = 0; v < 9; v++) want.insert(want.end(), {{0xA0 + v, 0}, {0xB0 + v, 0}});
  want.insert(want.end(), {{0xB6, 0}, {0xB7, 0}, {0xB8, 0}, {0xBD, 0xE0}});
  struct {
    int op, voice;
    int bytes[11];
  } patches[] = {
      {0x10, 6, {0x00, 0x00, 0x0B, 0x00, 0xA8, 0xD6, 0x4C, 0x4F, 0x00, 0x00, 0x00}},
      {0x11, 7, {0x01, 0x0C, 0x06, 0x00, 0xF9, 0xF8, 0x68, 0xB5, 0x00, 0x00, 0x01}},
      {0x12, 8, {0x02, 0x03, 0x00, 0x05, 0xF7, 0xF5, 0xB5, 0xA5, 0x00, 0x00, 0x01}},
      {0x00, 0, {0x11, 0x01, 0x8A, 0x40, 0xF1, 0xF1, 0x11, 0xB3, 0x00, 0x00, 0x06}},
      {0x01, 1, {0x2F, 0x27, 0x00, 0x00, 0xF0, 0xFF, 0xF8, 0xF8, 0x00, 0x03, 0x07}},
      {0x02, 2, {0x01, 0x01, 0x10, 0x00, 0xF0, 0xF0, 0x77, 0x77, 0x00, 0x03, 0x07}},
  };
  const int base[10] = {0x20, 0x23, 0x40, 0x43, 0x60, 0x63, 0x80, 0x83, 0xE0, 0xE3};
  for (auto &p : patches) {
    for (int i = 0; i < 10; i++) want.push_back({base[i] + p.op, p.bytes[i]});
    want.push_back({0xC0 + p.voice, p.bytes[10]});
    if (p.voice == 8)  // the drum pitches: block 2, F-numbers 16Bh, 181h, 198h
      want.insert(want.end(), {{0xA6, 0x6B}, {0xB6, 0x09}, {0xA7, 0x81}, {0xB7, 0x09}, {0xA8, 0x98}, {0xB8, 0x09}});
  }
  EXPECT_EQ(take(), want);
}

TEST_F(Adlib, InitLeavesDrumsAndVoicesReady) {
  initadlib();
  take();
  EXPECT_EQ(drum_reg, 0xE0);
  EXPECT_EQ(voice_keyreg[6], 0x09);
  EXPECT_EQ(voice_keyreg[7], 0x09);
  EXPECT_EQ(voice_keyreg[8], 0x09);
  EXPECT_EQ(opl_reg(0xA6), 0x6B);
  EXPECT_EQ(opl_reg(0xA7), 0x81);
  EXPECT_EQ(opl_reg(0xA8), 0x98);
  EXPECT_EQ(opl_reg(0xBD), 0xE0);
  EXPECT_EQ(opl_reg(0x20), 0x11);  // voice 0's modulator
  EXPECT_EQ(opl_reg(0x23 + 1), 0x27);  // voice 1's carrier
  EXPECT_EQ(opl_reg(0xC2), 0x07);
  EXPECT_EQ(opl_reg(0x30), 0x00);  // the bass drum's modulator
  EXPECT_EQ(opl_reg(0x55), 0x05);  // the tom-tom / cymbal carrier level
  EXPECT_EQ(opl_reg(0x01), 0x20);

  dodrum(3);
  EXPECT_EQ(take(), (writes{{0xBD, 0xE0}, {0xBD, 0xE8}}));
  dodrum(1);  // the other drums are keyed off on the way
  EXPECT_EQ(take(), (writes{{0xBD, 0xE0}, {0xBD, 0xE2}}));
  EXPECT_EQ(drum_reg, 0xE0);
}

TEST_F(Adlib, PlayAndStopDrumIgnoreNumbersFromFive) {
  initadlib();
  take();
  playdrum(5);
  stopdrum(7);
  EXPECT_TRUE(take().empty());
  playdrum(4);
  stopdrum(0);
  EXPECT_EQ(take(), (writes{{0xBD, 0xF0}, {0xBD, 0xE0}}));
}

TEST_F(Adlib, BackgroundPatternSnaresAndNotes) {
  initadlib();
  take();
  std::vector<int> snares, notes;
  for (int call = 1; call <= 100; call++) {
    backgroundmusic();
    for (auto &w : take()) {
      if (w == std::make_pair(0xBD, 0xE8)) snares.push_back(call);
      if (w.first == 0xA0) notes.push_back(call);
    }
  }
  EXPECT_EQ(snares, (std::vector<int>{20, 40, 44, 60, 80, 84, 100}));
  EXPECT_EQ(notes, (std::vector<int>{10, 20, 30, 40, 50, 60, 70, 80, 90, 100}));
}

TEST_F(Adlib, BackgroundNoteDoubledABlockApart) {
  initadlib();
  for (int i = 0; i < 9; i++) backgroundmusic();
  take();
  srnd(1234);
  uint16_t note = (uint16_t)(rand15() * 13 / 32768);
  srnd(1234);
  backgroundmusic();
  writes w = take();
  ASSERT_EQ(w.size(), 6u);
  uint8_t lo, key;
  lo = (uint8_t)(note_fnum[note % 12] & 0xFF);
  key = (uint8_t)(((1 + note / 12) << 2) | ((note_fnum[note % 12] >> 8) & 3));
  EXPECT_EQ(w[0], std::make_pair(0xA0, (int)lo));
  EXPECT_EQ(w[1], std::make_pair(0xB0, key | 0x20));
  EXPECT_EQ(w[3], std::make_pair(0xA1, (int)lo));
  EXPECT_EQ(w[4], std::make_pair(0xB1, (key - 4) | 0x20));
}

// A status read of an idle chip, then the classic timer check: timer 1
// preset to FFh overflows after 80 us and raises the flags.
TEST_F(Adlib, StatusByteAndTimerOne) {
  EXPECT_EQ(inportb(0x388) & 0xE0, 0);
  adout(0x04, 0x60);
  adout(0x04, 0x80);
  EXPECT_EQ(inportb(0x388) & 0xE0, 0);
  adout(0x02, 0xFF);
  adout(0x04, 0x21);
  int64_t start = pc_now();
  while (pc_now() - start < 200) hlt();
  EXPECT_EQ(inportb(0x388) & 0xE0, 0xC0);
  adout(0x04, 0x60);
  adout(0x04, 0x80);
  EXPECT_EQ(inportb(0x388) & 0xE0, 0);
}

}  // namespace
