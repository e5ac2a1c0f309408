#include "drivers/clock.h"

#include "drivers/sb.h"

namespace {
struct clockvars {
  volatile int32_t TICK = 0;
  int32_t clockcounter = 0, clockticks = 0;
  isr_t old_clock = nullptr;
};
clockvars CLOCK;  // the tick and the timer's state, their load values above
}  // namespace

volatile int32_t &TICK = CLOCK.TICK;
int32_t &clockcounter = CLOCK.clockcounter, &clockticks = CLOCK.clockticks;
isr_t &old_clock = CLOCK.old_clock;

void resetclock() { CLOCK = clockvars{}; }

void setclockint(uint16_t rate) {
  clockcounter = (int32_t)(1193181L / (uint32_t)rate);
  old_clock = getvect(0x1C);
  setvect(0x1C, clockint);
  outportb(0x43, 0x34);  // channel 0, low then high byte, mode 2, binary
  outportb(0x40, clockcounter % 256);
  outportb(0x40, (clockcounter / 256) % 256);
}

void clrclockint() {
  outportb(0x43, 0x34);
  outportb(0x40, 0);  // divisor 65536: the standard 18.2 Hz
  outportb(0x40, 0);
  if (old_clock) setvect(0x1C, old_clock);  // nothing to restore before an install
}

// Every tick counts; about 18.2 times a second the old handler runs as it
// always did, and the sound channel is kept from running dry.
void clockint() {
  TICK = TICK + 1;
  clockticks += clockcounter;
  if (clockticks < 65536) {
    outportb(0x20, 0x20);  // end of interrupt
    return;
  }
  clockticks -= 65536;
  if (old_clock) old_clock();
  if (SBpres && SBstatus() < 700) SBplay(2, 0);
}

void waittick(int32_t n) {
  while (TICK < n) hlt();
}
