// The Sound Blaster's DSP: reset and its AAh, the time constant, 8-bit
// single-cycle DMA output, halt and continue, the speaker. No interrupt line
// is raised at the end of a transfer; nothing in the program listens to one.
#include <algorithm>
#include <cstring>
#include <deque>

#include "platform/machine/clock.h"
#include "platform/machine/device.h"
#include "platform/pc.h"
#include "platform/sound/sounddev.h"

static uint16_t DSPBASE;
static int DSPDMA;
static bool DSPRESET;            // reset line held high
static std::deque<uint8_t> DSPOUT;  // bytes for the program at base + 0Ah
static uint8_t DSPLAST;          // the data port repeats its last byte
static uint8_t DSPCMD, DSPNEED, DSPGOT, DSPARG[2];
static uint8_t DSPTC;            // time constant: 256 - microseconds a sample
static bool DSPACTIVE, DSPPAUSED, DSPSPEAKER;
static uint32_t DSPLEFT;         // bytes the transfer still has to play
static uint8_t DSPDAC;           // the value the converter holds
static int64_t DSPPHASE;         // time since the last sample, in PIT periods x 10^6

double dsp_rate() { return 1000000.0 / (256 - DSPTC); }

static int argcount(uint8_t cmd) {
  switch (cmd) {
    case 0x40: return 1;
    case 0x14: return 2;
    default: return 0;
  }
}

static void dspcommand() {
  switch (DSPCMD) {
    case 0x40: DSPTC = DSPARG[0]; break;
    case 0x14:
      DSPLEFT = (uint32_t)(DSPARG[0] | DSPARG[1] << 8) + 1;
      DSPACTIVE = true;
      DSPPAUSED = false;
      break;
    case 0xD0: DSPPAUSED = true; break;
    case 0xD4: DSPPAUSED = false; break;
    case 0xD1: DSPSPEAKER = true; break;
    case 0xD3: DSPSPEAKER = false; break;
    default: break;  // commands the program never sends
  }
}

static void dspwrite(uint8_t v) {
  if (DSPNEED == DSPGOT) {
    DSPCMD = v;
    DSPNEED = (uint8_t)argcount(v);
    DSPGOT = 0;
  } else {
    DSPARG[DSPGOT++] = v;
  }
  if (DSPGOT == DSPNEED) dspcommand();
}

static void dspreset() {
  DSPOUT.clear();
  DSPNEED = DSPGOT = 0;
  DSPACTIVE = DSPPAUSED = DSPSPEAKER = false;
  DSPLEFT = 0;
}

static uint8_t dspin(uint16_t port) {
  switch (port - DSPBASE) {
    case 0x08: case 0x09: return opl_in(0x388 + (port - DSPBASE - 8));
    case 0x0A:
      if (!DSPOUT.empty()) {
        DSPLAST = DSPOUT.front();
        DSPOUT.pop_front();
      }
      return DSPLAST;
    case 0x0C: return 0x7F;  // always ready for a byte
    case 0x0E: return DSPOUT.empty() ? 0x7F : 0xFF;
    default: return 0xFF;
  }
}

static void dspout(uint16_t port, uint8_t v) {
  switch (port - DSPBASE) {
    case 0x06:
      if (v & 1) {
        DSPRESET = true;
        dspreset();
      } else if (DSPRESET) {
        DSPRESET = false;
        DSPOUT.push_back(0xAA);
      }
      break;
    case 0x08: case 0x09: opl_out(0x388 + (port - DSPBASE - 8), v); break;
    case 0x0C: if (!DSPRESET) dspwrite(v); break;
    default: break;
  }
}

// Each sample period the converter takes the next byte of a running
// transfer; while the DMA channel has none to give, it holds its value.
void dsp_advance(int64_t from, int64_t to, std::vector<uint8_t> &out) {
  if (to <= from) return;
  const int64_t period = (int64_t)(256 - DSPTC) * PC_PITHZ;  // PIT periods x 10^6
  DSPPHASE += (to - from) * 1000000;
  int64_t n = DSPPHASE / period;
  DSPPHASE -= n * period;
  if (n <= 0) return;
  size_t at = out.size();
  out.resize(at + (size_t)n);
  uint8_t *o = out.data() + at;
  size_t i = 0;
  if (DSPACTIVE && !DSPPAUSED) {
    // The transfer's bytes in one run, as far as the transfer and the channel go.
    i = dma_take_run(DSPDMA, o, std::min<size_t>((size_t)n, DSPLEFT));
    if (i) DSPDAC = o[i - 1];
    DSPLEFT -= (uint32_t)i;
    if (DSPLEFT == 0) DSPACTIVE = false;
    if (!DSPSPEAKER) memset(o, 128, i);
  }
  // After it the converter holds its value: the rest in one fill.
  if (i < (size_t)n) memset(o + i, DSPSPEAKER ? DSPDAC : 128, (size_t)n - i);
}

void dsp_install(uint16_t base, int dmach) {
  DSPBASE = base;
  DSPDMA = dmach & 3;
  DSPRESET = false;
  dspreset();
  DSPLAST = 0xFF;
  DSPTC = 0xA6;
  DSPDAC = 128;
  DSPPHASE = 0;
  pc_claim_ports(base, base + 0x0F, dspin, dspout);
}

bool dsp_busy() { return DSPACTIVE && !DSPPAUSED; }
