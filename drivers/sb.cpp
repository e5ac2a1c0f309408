// Sound Blaster digitized sound: the DSP at the base port from BLASTER and
// single-cycle 8-bit DMA on one of the 8237's four 8-bit channels.
#include "drivers/sb.h"

#include <cstdio>
#include <cstring>

#include "drivers/digfile.h"
#include "gfx/vga256.h"
#include "platform/pc.h"

namespace {
struct sbvars {
  uint16_t SBadd = 0x220;
  uint8_t SBdma = 1;
  uint8_t SBtype = 2;
  uint8_t SBpres = 0, noclick = 0, SBcurr = 0, SBprio = 0;
  uint16_t SBDMAaddr = 0, SBDMAcntr = 0, SBDMApage = 0;
  uint8_t *SBbuff = nullptr;
  uint8_t *aligned[10] = {};
  uint16_t sl[10] = {};
  uint8_t SBbusy = 0;
};
sbvars SB;  // the driver's state, its load values above
}  // namespace

uint16_t &SBadd = SB.SBadd;
uint8_t &SBdma = SB.SBdma, &SBtype = SB.SBtype, &SBpres = SB.SBpres, &noclick = SB.noclick;
uint8_t &SBcurr = SB.SBcurr, &SBprio = SB.SBprio;
uint16_t &SBDMAaddr = SB.SBDMAaddr, &SBDMAcntr = SB.SBDMAcntr, &SBDMApage = SB.SBDMApage;
uint8_t *&SBbuff = SB.SBbuff;
uint8_t *(&aligned)[10] = SB.aligned;
uint16_t (&sl)[10] = SB.sl;
// A play request is under way: a refill that interrupts it is skipped.
static uint8_t &SBbusy = SB.SBbusy;

static const uint16_t dmaaddr[4] = {0x00, 0x02, 0x04, 0x06};
static const uint16_t dmapage[4] = {0x87, 0x83, 0x81, 0x82};

void resetsb() { SB = sbvars{}; }

// The DSP takes a byte once bit 7 of its write-status port reads 0; the wait,
// with no time limit, goes through the machine like every other.
static void dspwrite(uint8_t v) {
  while (inportb(SBadd + 0x0C) & 0x80) hlt();
  outportb(SBadd + 0x0C, v);
}

// Each field from the first character that is its letter (either case);
// an absent one leaves its setting as it was.
static void parseblaster() {
  const char *env = getenv_dos("BLASTER");
  if (!env) return;
  int v;
  if (envfield(env, 'A', true, &v)) SBadd = (uint16_t)v;
  if (envfield(env, 'D', false, &v)) SBdma = (uint8_t)v;
  if (envfield(env, 'T', false, &v)) SBtype = (uint8_t)v;
}

static bool dspreset() {
  outportb(SBadd + 6, 1);
  for (int i = 0; i < 3; i++) inportb(SBadd + 6);
  outportb(SBadd + 6, 0);
  bool found = false;
  for (int i = 0; i < 100; i++)  // all hundred reads, no early stop
    if (inportb(SBadd + 0x0A) == 0xAA) found = true;
  return found;
}

// Three 64 KB banks, each on a 64 KB boundary, inside the 256 KB buffer.
static void placeslots() {
  uint16_t b = (uint16_t)((FP_SEG(SBbuff) & 0xF000) + 0x1000);
  aligned[0] = aligned[1] = MK_FP(b, 0);
  for (int i = 0; i < 4; i++) {
    aligned[2 + i] = MK_FP(b + 0x1000, (uint16_t)(i * 0x4000));
    aligned[6 + i] = MK_FP(b + 0x2000, (uint16_t)(i * 0x4000));
  }
}

void SBinit() {
  gprintf("core memory avaliable: %luk\n", (unsigned long)(farcoreleft() / 1024));
  parseblaster();
  gprintf("Using Sound Blaster at %03Xh, DMA %d, type %d\n", SBadd, SBdma, SBtype);
  if (SBtype > 5) noclick = 1;
  if (SBdma > 3) {
    gprintf("Bad Sound Blaster DMA number!\n");
    SBpres = 0;
    return;
  }
  SBDMAaddr = dmaaddr[SBdma];
  SBDMAcntr = dmaaddr[SBdma] + 1;
  SBDMApage = dmapage[SBdma];
  if (!dspreset()) {
    gprintf("No Sound Blaster Found!\n");
    SBpres = 0;
    return;
  }
  SBbuff = farmalloc(262144);
  if (!SBbuff) {
    gprintf("Not enough memory for digital sounds!\n");
    SBpres = 0;
    return;
  }
  placeslots();
  dspwrite(0x40);
  dspwrite(0xA6);  // 1000000 / (256 - 166) = 11111 samples a second
  gprintf("Digital sounds enabled!\n");
  SBpres = 1;
  gprintf("core memory avaliable: %luk\n", (unsigned long)(farcoreleft() / 1024));
}

void SBload(uint8_t slot, const char *filename) {
  if (!SBpres || slot > 9) return;  // the original took any slot number, past its tables
  FILE *f = fopen(datapath(filename), "rb");
  if (!f) f = fopen(datapath("notfound.dig"), "rb");
  if (!f) return;  // the slot keeps its old sound
  fseek(f, 0, SEEK_END);
  long len = ftell(f);
  fseek(f, 0, SEEK_SET);
  if (len < 0) len = 0;
  if (len > (long)DIGMAX) len = DIGMAX;
  if (slot > 2 && len > (long)DIGSMALL) len = DIGSMALL;
  sl[slot] = (uint16_t)fread(aligned[slot], 1, (size_t)len, f);
  fclose(f);
  digunscramble(aligned[slot], sl[slot]);
}

static void dmaprogram(uint8_t slot) {
  uint32_t lin = FP_LINEAR(aligned[slot]);
  disable();
  outportb(0x0A, SBdma + 4);
  outportb(0x0C, 0);
  outportb(0x0B, SBdma + 0x48);
  outportb(SBDMAaddr, (uint8_t)(lin & 0xFF));
  outportb(SBDMAaddr, (uint8_t)((lin >> 8) & 0xFF));
  outportb(SBDMApage, (uint8_t)(lin >> 16));
  outportb(SBDMAcntr, (uint8_t)(sl[slot] & 0xFF));
  outportb(SBDMAcntr, (uint8_t)(sl[slot] >> 8));
  outportb(0x0A, SBdma);
  enable();
}

// The DMA count and the DSP length both get the length itself, so a play
// moves sl + 1 bytes, the last from just after the sound, inside its area.
void SBplay(uint8_t slot, uint8_t priority) {
  // A refill that falls inside a play request is skipped; a slot number past
  // the tables is refused (the original, as in SBload, took any).
  if (!SBpres || slot > 9 || SBbusy) return;
  if (slot != 2 && priority < SBprio) return;
  SBbusy = 1;
  SBprio = priority;
  if (!noclick) dspwrite(0xD0);
  dmaprogram(slot);
  dspwrite(0x14);
  dspwrite((uint8_t)(sl[slot] & 0xFF));
  dspwrite((uint8_t)(sl[slot] >> 8));
  SBcurr = slot;
  SBbusy = 0;
}

uint16_t SBstatus() {
  if (!SBpres) return 0;
  disable();
  uint8_t lo = inportb(SBDMAcntr);
  uint8_t hi = inportb(SBDMAcntr);
  enable();
  return (uint16_t)(hi * 256 + lo + 1);
}

void SBspeaker(uint16_t on) {
  if (SBpres) dspwrite(on ? 0xD1 : 0xD3);
}

void SBhalt() {
  if (SBpres) dspwrite(0xD0);
}

void SBcontinue() {
  if (SBpres) dspwrite(0xD4);
}

void SBstart() {
  SBinit();
  SBload(2, "blank.dig");
  SBplay(2, 1);
  SBspeaker(1);
}
