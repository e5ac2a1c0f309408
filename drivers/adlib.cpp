// FM synthesizer driver. The chip is not detected: every write goes to its
// ports whether a card is there or not.
#include "drivers/adlib.h"

#include "platform/pc.h"

const uint8_t op_offset[9] = {0, 1, 2, 8, 9, 10, 16, 17, 18};
const uint16_t note_fnum[12] = {0x158, 0x16B, 0x181, 0x198, 0x1B0, 0x1CA,
                                0x1E5, 0x202, 0x220, 0x241, 0x263, 0x287};

const uint8_t voice_patch_0[11] = {0x11, 0x01, 0x8A, 0x40, 0xF1, 0xF1, 0x11, 0xB3, 0x00, 0x00, 0x06};
const uint8_t voice_patch_1[11] = {0x2F, 0x27, 0x00, 0x00, 0xF0, 0xFF, 0xF8, 0xF8, 0x00, 0x03, 0x07};
const uint8_t voice_patch_2[11] = {0x01, 0x01, 0x10, 0x00, 0xF0, 0xF0, 0x77, 0x77, 0x00, 0x03, 0x07};
const uint8_t drum_patch_6[11] = {0x00, 0x00, 0x0B, 0x00, 0xA8, 0xD6, 0x4C, 0x4F, 0x00, 0x00, 0x00};
const uint8_t drum_patch_7[11] = {0x01, 0x0C, 0x06, 0x00, 0xF9, 0xF8, 0x68, 0xB5, 0x00, 0x00, 0x01};
const uint8_t drum_patch_8[11] = {0x02, 0x03, 0x00, 0x05, 0xF7, 0xF5, 0xB5, 0xA5, 0x00, 0x00, 0x01};

namespace {
struct adlibvars {
  uint8_t voice_keyreg[9] = {};
  uint8_t drum_reg = 0;
};
adlibvars ADLIB;  // the shadows, their load values above
}  // namespace

uint8_t (&voice_keyreg)[9] = ADLIB.voice_keyreg;
uint8_t &drum_reg = ADLIB.drum_reg;

void resetadlib() { ADLIB = adlibvars{}; }

void adout(uint8_t reg, uint8_t value) {
  // The status reads only give the chip time to finish the last write.
  for (int i = 0; i < 35; i++) inportb(FM_SELECT);
  outportb(FM_SELECT, reg);
  for (int i = 0; i < 7; i++) inportb(FM_SELECT);
  outportb(FM_DATA, value);
}

void writepatch(const uint8_t *patch, uint8_t voice) {
  static const uint8_t banks[5] = {FM_CHAR, FM_LEVEL, FM_ATTACK, FM_SUSTAIN, FM_WAVE};
  uint8_t op = op_offset[voice];
  for (int i = 0; i < 10; i++) adout(banks[i / 2] + (i % 2 ? FM_CARRIER : 0) + op, patch[i]);
  adout(FM_FEEDBACK + voice, patch[10]);
}

void fmreset() {
  adout(FM_TEST, 0x20);
  adout(FM_TIMERCTL, 0x20);
  adout(FM_RHYTHM, 0xC0);
  for (uint8_t v = 0; v < 9; v++) {
    adout(FM_FNUM + v, 0);
    adout(FM_KEY + v, 0);
  }
}

// F-number low byte and key byte (key-on clear) of a note. Notes 0..11 sit on
// the octave's block; higher ones climb twelve to a block, up to block 7.
// (The original indexed its 12-entry table with them and read past its end.)
static void notefreq(uint8_t octave, uint16_t note, uint8_t &lo, uint8_t &key) {
  uint16_t f = note_fnum[note % 12];
  unsigned block = (octave & 3u) + note / 12u;
  if (block > 7) block = 7;
  lo = (uint8_t)(f & 0xFF);
  key = (uint8_t)((block << 2) | ((f >> 8) & 3));
}

void setfreq(uint8_t voice, uint8_t octave, uint16_t note) {
  uint8_t lo, key;
  notefreq(octave, note, lo, key);
  adout(FM_FNUM + voice, lo);
  voice_keyreg[voice] = key;
  adout(FM_KEY + voice, key);
}

void playvoice(uint8_t voice, uint8_t octave, uint16_t note) {
  uint8_t lo, key;
  notefreq(octave, note, lo, key);
  adout(FM_FNUM + voice, lo);
  voice_keyreg[voice] = key | FM_KEYON;
  adout(FM_KEY + voice, voice_keyreg[voice]);
}

void stopvoice(uint8_t voice) { adout(FM_KEY + voice, voice_keyreg[voice] & 0x1F); }  // FM_KEYON cleared

void dovoice(uint8_t voice, uint8_t octave, uint16_t note) {
  playvoice(voice, octave, note);
  stopvoice(voice);
}

void resetvoice(uint8_t voice) {
  adout(FM_FNUM + voice, 0);
  adout(FM_KEY + voice, 0);
}

void initdrums() {
  stopvoice(6);
  stopvoice(7);
  stopvoice(8);
  drum_reg = 0xE0;  // the depths and rhythm mode, no drum keyed
  adout(FM_RHYTHM, drum_reg);
  writepatch(drum_patch_6, 6);
  writepatch(drum_patch_7, 7);
  writepatch(drum_patch_8, 8);
  setfreq(6, 2, 1);
  setfreq(7, 2, 2);
  setfreq(8, 2, 3);
}

// drum_reg never changes, so striking one drum keys off every other one.
void dodrum(uint8_t drum) {
  adout(FM_RHYTHM, drum_reg & ~(1u << drum));
  adout(FM_RHYTHM, drum_reg | (1u << drum));
}

void playdrum(uint8_t drum) {
  if (drum < 5) adout(FM_RHYTHM, drum_reg | (1u << drum));
}

void stopdrum(uint8_t drum) {
  if (drum < 5) adout(FM_RHYTHM, drum_reg & ~(1u << drum));
}

void initadlib() {
  fmreset();
  initdrums();
  writepatch(voice_patch_0, 0);
  writepatch(voice_patch_1, 1);
  writepatch(voice_patch_2, 2);
}
