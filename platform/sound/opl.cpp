// The OPL2 FM chip at 388h (register select; reads give the status byte) and
// 389h (data). Register writes go into an emulated chip (the Nuked OPL3 core,
// which plays OPL2 register sets as an OPL2 does; platform/fmchip.*) rendering
// at the chip's own rate; the two timers are kept here so the status byte is
// what a program polling it expects.
#include "platform/sound/fmchip.h"
#include "platform/machine/clock.h"
#include "platform/machine/device.h"
#include "platform/sound/sounddev.h"

static fmchip OPLCHIP;
static bool OPLON;  // rendering (not --nosound)
static uint8_t OPLINDEX;
static uint8_t OPLREGS[256];
static bool OPLTRACE;
static std::vector<opl_event> OPLEVENTS;
static int64_t OPLT1START, OPLT2START;  // moment each timer was started
static bool OPLT1RUN, OPLT2RUN;
static uint8_t OPLFLAGS;  // timer flags latched: bit 6 timer 1, bit 5 timer 2

static void trace(char kind, uint8_t v) {
  if (OPLTRACE) OPLEVENTS.push_back({kind, v});
}

// A timer counts up from its preset to 256 in steps of 80 us (timer 1) or
// 320 us (timer 2), then sets its flag unless masked.
static void timers() {
  int64_t now = pc_now();
  uint8_t ctl = OPLREGS[4];
  if (OPLT1RUN && !(ctl & 0x40) &&
      now - OPLT1START >= (256 - OPLREGS[2]) * 80 * PC_PITHZ / 1000000)
    OPLFLAGS |= 0x40;
  if (OPLT2RUN && !(ctl & 0x20) &&
      now - OPLT2START >= (256 - OPLREGS[3]) * 320 * PC_PITHZ / 1000000)
    OPLFLAGS |= 0x20;
}

static void timercontrol(uint8_t v) {
  if (v & 0x80) {  // reset the flags; the other bits are left alone
    OPLFLAGS = 0;
    return;
  }
  OPLREGS[4] = v;
  int64_t now = pc_now();
  if ((v & 1) && !OPLT1RUN) OPLT1START = now;
  if ((v & 2) && !OPLT2RUN) OPLT2START = now;
  OPLT1RUN = v & 1;
  OPLT2RUN = v & 2;
  OPLFLAGS &= (uint8_t)~(v & 0x60);
}

uint8_t opl_in(uint16_t port) {
  if (port != 0x388) return 0xFF;
  trace('r', 0);
  timers();
  uint8_t s = OPLFLAGS;
  return s ? (uint8_t)(s | 0x80) : 0x06;  // an idle OPL2 reads 06h
}

void opl_out(uint16_t port, uint8_t v) {
  if (port == 0x388) {
    trace('a', v);
    OPLINDEX = v;
    return;
  }
  trace('d', v);
  if (OPLINDEX == 4) {
    timercontrol(v);
  } else {
    OPLREGS[OPLINDEX] = v;
  }
  if (OPLON && OPLINDEX != 2 && OPLINDEX != 3 && OPLINDEX != 4) fm_write(OPLCHIP, OPLINDEX, v);
}

void opl_render(int16_t *stereo, int frames) {
  if (OPLON && frames > 0) fm_render(OPLCHIP, stereo, frames);
}

void opl_trace(bool on) {
  OPLTRACE = on;
  OPLEVENTS.clear();
}

std::vector<opl_event> &opl_events() { return OPLEVENTS; }

uint8_t opl_reg(uint8_t reg) { return OPLREGS[reg]; }

bool opl_resting() { return !OPLON || OPLCHIP.resting; }

void opl_install(bool render) {
  OPLON = render;
  if (render) fm_open(OPLCHIP);
  else fm_close(OPLCHIP);
  OPLINDEX = 0;
  for (uint8_t &r : OPLREGS) r = 0;
  OPLTRACE = false;
  OPLEVENTS.clear();
  OPLT1RUN = OPLT2RUN = false;
  OPLT1START = OPLT2START = 0;
  OPLFLAGS = 0;
  pc_claim_ports(0x388, 0x389, opl_in, opl_out);
}
