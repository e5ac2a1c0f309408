// The whole machine: power-on, and what the tests and the host read of it.
#pragma once
#include <cstdint>

// Power-on state: memory cleared, BIOS vectors in place, PIT at 65536, the
// devices installed, the clock at 0, no backend and no hooks attached unless
// set afterwards. Called once by main() after the options, and by every test
// that starts a machine of its own.
void pc_reset();
// Counters the tests read (pc_getstats, at any time).
struct pc_stats {
  uint64_t eoi_writes;   // EOI commands written to port 20h by the program
  uint64_t bios1c_calls; // calls of the BIOS's own INT 1Ch routine
  uint64_t irq0;         // timer interrupts delivered
  int video_mode;        // current BIOS video mode
};
pc_stats pc_getstats();
// The PIT channel 0 divisor now in force (65536 for 0). Called by the
// runtime's delay and by the tests.
uint32_t pc_pit_divisor();
// The DAC's 768 six-bit values. Called by the machine for each present, and by
// the tests.
const uint8_t *pc_dac();
// The screen as the player sees it: 320 x 200 RGB, 8 bits a component.
// Called by the `shot` verb and the screenshot key, and by the tests.
void pc_screen_rgb(uint8_t *rgb);
// The time of day the program was last told (timeofday()): the seed a
// recording's header names.
uint32_t pc_told_timeofday();
// Polls without the clock moving before the watchdog stops the run.
extern uint64_t PC_POLL_LIMIT;
// ... or the host's milliseconds it may spend polling with the clock still.
// Both are read at every contact point that finds the clock still; tests
// lower them.
extern int64_t PC_STALL_MS;
