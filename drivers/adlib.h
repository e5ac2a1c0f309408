// FM synthesizer driver: the OPL2 chip at 388h (register select, status) and
// 389h (data), nine two-operator voices, rhythm mode on voices 6 to 8.
#pragma once
#include <cstdint>

// The chip's ports, and its registers by bank: a voice's register is the bank
// plus the voice (A0h, B0h, C0h) or plus the voice's operator offset (20h to
// E0h, the modulator; the carrier's is FM_CARRIER above it).
constexpr uint16_t FM_SELECT = 0x388;  // register select (write), status (read)
constexpr uint16_t FM_DATA = 0x389;
constexpr uint8_t FM_TEST = 0x01;      // bit 5 lets the operators choose a waveform
constexpr uint8_t FM_TIMERCTL = 0x08;  // CSM mode and keyboard split
constexpr uint8_t FM_CHAR = 0x20;      // tremolo, vibrato, sustain, scaling, multiplier
constexpr uint8_t FM_LEVEL = 0x40;     // key scaling, output level
constexpr uint8_t FM_ATTACK = 0x60;    // attack, decay
constexpr uint8_t FM_SUSTAIN = 0x80;   // sustain, release
constexpr uint8_t FM_FNUM = 0xA0;      // F-number, low byte
constexpr uint8_t FM_KEY = 0xB0;       // key on (FM_KEYON), block, F-number high bits
constexpr uint8_t FM_RHYTHM = 0xBD;    // depths, rhythm mode, the five drums (bits 0-4)
constexpr uint8_t FM_FEEDBACK = 0xC0;  // feedback, connection
constexpr uint8_t FM_WAVE = 0xE0;      // waveform
constexpr uint8_t FM_CARRIER = 3;
constexpr uint8_t FM_KEYON = 0x20;

// Operator offset of each voice: modulator at base + offset, carrier + 3.
extern const uint8_t op_offset[9];
// F-numbers of the twelve semitones C .. B (index 0 at block 4 is middle C).
extern const uint16_t note_fnum[12];

// Patch records, 11 bytes: 20h, 23h, 40h, 43h, 60h, 63h, 80h, 83h, E0h, E3h
// (plus the voice's operator offset) and C0h + voice, in that order.
extern const uint8_t voice_patch_0[11];
extern const uint8_t voice_patch_1[11];
extern const uint8_t voice_patch_2[11];
extern const uint8_t drum_patch_6[11];
extern const uint8_t drum_patch_7[11];
extern const uint8_t drum_patch_8[11];

// Shadows: the last value meant for B0h + voice, and the rhythm register
// (BDh) with no drum keyed.
extern uint8_t (&voice_keyreg)[9];
extern uint8_t &drum_reg;

// A note number picks a semitone and an octave: note % 12 is the semitone,
// and every twelve above 11 raise the block by one on top of the octave
// argument's two low bits; above block 7 the note stays on block 7.
void adout(uint8_t reg, uint8_t value);
void writepatch(const uint8_t *patch, uint8_t voice);
void fmreset();
void setfreq(uint8_t voice, uint8_t octave, uint16_t note);
void playvoice(uint8_t voice, uint8_t octave, uint16_t note);
void stopvoice(uint8_t voice);
void dovoice(uint8_t voice, uint8_t octave, uint16_t note);
void resetvoice(uint8_t voice);
void initdrums();
void dodrum(uint8_t drum);  // drums: 0 hi-hat, 1 cymbal, 2 tom-tom, 3 snare, 4 bass
void playdrum(uint8_t drum);
void stopdrum(uint8_t drum);
void initadlib();

// Puts the shadows back to their load values; called by program_reset.
void resetadlib();
