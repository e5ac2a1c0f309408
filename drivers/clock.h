// The 200 Hz tick: the interval timer's channel 0 reprogrammed, the user
// tick vector 1Ch hooked, a 32-bit counter for the program to reset and poll.
#pragma once
#include <cstdint>

#include "platform/pc.h"

extern volatile int32_t &TICK; // +1 per timer interrupt; users set it to 0 and wait
extern int32_t &clockcounter;  // PIT divisor in use, 1193181 / rate
extern int32_t &clockticks;    // accumulator in PIT input periods, below 65536 between ticks
extern isr_t &old_clock;       // the user-tick handler that was there before

void setclockint(uint16_t rate);  // save vector 1Ch, install clockint, program the PIT
void clrclockint();               // PIT back to 65536, old vector back
void clockint();                  // the handler (never called by the program)
void resetclock();                // load values; called by program_reset

// Waits, halting, until TICK reaches n: the pattern every timed screen uses.
void waittick(int32_t n);
