// The 8237 DMA controller's four 8-bit channels and their page registers.
// A transfer runs through its 64 KiB page and wraps inside it, as the real
// controller does; an address above the machine's memory reads as FFh.
#include <algorithm>
#include <cstring>

#include "platform/machine/device.h"
#include "platform/pc.h"
#include "platform/sound/sounddev.h"

struct dmachan {
  uint16_t baseaddr, addr;
  uint16_t basecount, count;
  uint8_t mode, page;
  bool masked;
};

static dmachan DMACH[4];
static bool DMAFLIP;       // the byte flip-flop: false low byte next
static uint8_t DMASTATUS;  // terminal count bits 0..3, cleared on read

static const uint16_t DMAPAGEPORT[4] = {0x87, 0x83, 0x81, 0x82};

static uint8_t flipbyte(uint16_t v) {
  uint8_t b = DMAFLIP ? (uint8_t)(v >> 8) : (uint8_t)v;
  DMAFLIP = !DMAFLIP;
  return b;
}

static void flipset(uint16_t &v, uint8_t b) {
  v = DMAFLIP ? (uint16_t)((v & 0x00FF) | (b << 8)) : (uint16_t)((v & 0xFF00) | b);
  DMAFLIP = !DMAFLIP;
}

static void masterclear() {
  DMAFLIP = false;
  DMASTATUS = 0;
  for (dmachan &c : DMACH) c.masked = true;
}

static uint8_t dmain(uint16_t port) {
  if (port < 8) {
    dmachan &c = DMACH[port >> 1];
    return flipbyte(port & 1 ? c.count : c.addr);
  }
  if (port == 0x08) {
    uint8_t s = DMASTATUS;
    DMASTATUS = 0;
    return s;
  }
  for (int ch = 0; ch < 4; ch++)
    if (port == DMAPAGEPORT[ch]) return DMACH[ch].page;
  return 0xFF;
}

static void dmaout(uint16_t port, uint8_t v) {
  if (port < 8) {
    dmachan &c = DMACH[port >> 1];
    bool hi = DMAFLIP;
    if (port & 1) {
      flipset(c.basecount, v);
      DMAFLIP = hi;
      flipset(c.count, v);
    } else {
      flipset(c.baseaddr, v);
      DMAFLIP = hi;
      flipset(c.addr, v);
    }
    return;
  }
  switch (port) {
    case 0x0A: DMACH[v & 3].masked = (v & 4) != 0; return;
    case 0x0B: DMACH[v & 3].mode = v & 0xFC; return;
    case 0x0C: DMAFLIP = false; return;
    case 0x0D: masterclear(); return;
    case 0x0E: for (dmachan &c : DMACH) c.masked = false; return;
    case 0x0F: for (int ch = 0; ch < 4; ch++) DMACH[ch].masked = (v >> ch) & 1; return;
    default: break;
  }
  for (int ch = 0; ch < 4; ch++)
    if (port == DMAPAGEPORT[ch]) DMACH[ch].page = v;
}

// The channel's end of a run: the terminal count reloads an auto-initialised
// channel and masks any other.
static void terminal(int ch, dmachan &c) {
  DMASTATUS |= (uint8_t)(1 << (ch & 3));
  if (c.mode & 0x10) {
    c.addr = c.baseaddr;
    c.count = c.basecount;
  } else {
    c.masked = true;
  }
}

size_t dma_take_run(int ch, uint8_t *out, size_t n) {
  dmachan &c = DMACH[ch & 3];
  size_t i = 0;
  while (i < n && !c.masked) {
    // The bytes up to the terminal count, with the channel in locals: the
    // stores into out could otherwise alias it.
    const uint32_t page = (uint32_t)c.page << 16;
    // (a read transfer: memory to device)
    const bool toDevice = (c.mode & 0x0C) == 0x08, down = (c.mode & 0x20) != 0;
    const size_t k = std::min(n - i, (size_t)c.count + 1);
    uint16_t addr = c.addr;
    if (toDevice && !down && addr + k <= 0x10000 && page + addr + k <= PC_MEMSIZE) {
      memcpy(out + i, MEM + page + addr, k);  // the usual case: up through memory, no wrap
      addr = (uint16_t)(addr + k);
    } else {
      for (size_t j = 0; j < k; j++) {
        uint32_t lin = page | addr;
        out[i + j] = toDevice && lin < PC_MEMSIZE ? MEM[lin] : 0xFF;
        addr = down ? (uint16_t)(addr - 1) : (uint16_t)(addr + 1);
      }
    }
    c.addr = addr;
    c.count = (uint16_t)(c.count - k);
    i += k;
    if (c.count == 0xFFFF) terminal(ch, c);
  }
  return i;
}

void dma_install() {
  for (dmachan &c : DMACH) c = dmachan{0, 0, 0xFFFF, 0xFFFF, 0, 0, true};
  masterclear();
  pc_claim_ports(0x00, 0x0F, dmain, dmaout);
  pc_claim_ports(0x81, 0x83, dmain, dmaout);
  pc_claim_ports(0x87, 0x87, dmain, dmaout);
}
