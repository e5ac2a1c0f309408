// The way out that every fatal error takes, and the restoration it shares
// with the player's quit.
#include <cstdio>

#include "drivers/clock.h"
#include "game/quin.h"
#include "platform/pc.h"

void cleanup() { clrclockint(); }

void textmode() {
  REGS16 r{STARTMODE, 0, 0, 0};
  int86(0x10, &r, &r);
}

void doERROR(const char *first, const char *second) {
  cleanup();
  textmode();
  printf("%s%s\n", first, second);
  pc_exit(1);
}
