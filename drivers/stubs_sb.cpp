// Stand-ins until the Sound Blaster driver (drivers/sb.cpp) lands; the
// driver's author deletes this file with that landing.
#include "drivers/sb.h"

uint8_t SBpres;
void SBload(uint8_t, const char *) {}
void SBplay(uint8_t, uint8_t) {}
uint16_t SBstatus() { return 0xFFFF; }
