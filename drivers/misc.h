// The music flag and the background drum-and-melody pattern.
#pragma once
#include <cstdint>

extern uint8_t &MUSICON;      // background music wanted; nothing acts on it
extern uint16_t &music_count; // calls of backgroundmusic
extern uint8_t &music_beat;   // steps since the last snare of a pair

// One step of the pattern: a snare every 20 calls (and one 4 calls after
// every second of them), a doubled random note every 10 calls.
void backgroundmusic();

// Puts MUSICON and the pattern counters back to their load values; called by program_reset.
void resetmisc();
