// Sound Blaster digitized sound: 8-bit mono sounds at 11111 Hz played by
// single-cycle DMA from ten slots in one 256 KB buffer, one at a time, with
// a priority that holds until the sound is about to end.
#pragma once
#include <cstdint>

extern uint16_t &SBadd;   // base port, 220h
extern uint8_t &SBdma;    // DMA channel 0..3, 1
extern uint8_t &SBtype;   // card type, 2
extern uint8_t &SBpres;   // a card was found and the buffer allocated
extern uint8_t &noclick;  // type above 5: start a sound without halting the last
extern uint8_t &SBcurr;   // slot most recently started
extern uint8_t &SBprio;   // priority of the sound now playing
extern uint16_t &SBDMAaddr, &SBDMAcntr, &SBDMApage;  // the channel's ports
extern uint8_t *&SBbuff;     // the 262144-byte buffer
extern uint8_t *(&aligned)[10]; // start of each slot's area
extern uint16_t (&sl)[10];   // length of the sound in each slot

void SBstart();  // SBinit, blank.dig into slot 2, play it, speaker on
void SBinit();
void SBload(uint8_t slot, const char *filename);
void SBplay(uint8_t slot, uint8_t priority);
uint16_t SBstatus();  // bytes the current transfer has still to play
void SBspeaker(uint16_t on);
// Pause and resume the running transfer (D0h, D4h). The game never calls them;
// kept because they are part of the driver's interface as it was shipped.
void SBhalt();
void SBcontinue();

// Puts every setting above back to its load value, no card; called by program_reset.
void resetsb();
