// The interval timer's channel 0 (ports 40h, 43h), the interrupt controller's
// command port (20h), and the runtime's pause that counts on channel 0.
#include "platform/machine/machine.h"
#include "platform/pc.h"

static uint32_t DIVISOR;   // 1..65536
static int64_t PHASE;      // when the counter was last loaded
static bool LATCHED;
static uint16_t LATCH;
static bool HIBYTE;        // read/write flip-flop: next access is the high byte
static uint8_t LOWBYTE;

void pit_reset() {
  DIVISOR = 65536;
  PHASE = 0;
  LATCHED = false;
  HIBYTE = false;
}

uint32_t pc_pit_divisor() { return DIVISOR; }

int64_t pit_next_irq(int64_t after) {
  if (after < PHASE) return PHASE + DIVISOR;
  return PHASE + ((after - PHASE) / DIVISOR + 1) * DIVISOR;
}

// The counter runs down from the divisor to 1 and reloads.
static uint16_t pit_count() {
  int64_t into = NOW - PHASE;
  if (into < 0) return (uint16_t)(DIVISOR - (uint32_t)((into % DIVISOR + DIVISOR) % DIVISOR));
  uint32_t c = DIVISOR - (uint32_t)(into % DIVISOR);
  return (uint16_t)c;  // 65536 reads as 0
}

static uint8_t pit_in(uint16_t port) {
  if (port != 0x40) return 0xFF;
  uint16_t v = LATCHED ? LATCH : pit_count();
  if (!HIBYTE) {
    HIBYTE = true;
    return v & 0xFF;
  }
  HIBYTE = false;
  LATCHED = false;
  return v >> 8;
}

static void pit_out(uint16_t port, uint8_t v) {
  if (port == 0x43) {
    if ((v >> 6) != 0) return;  // only channel 0 is modelled
    if (((v >> 4) & 3) == 0) {  // counter latch command
      LATCH = pit_count();
      LATCHED = true;
    }
    HIBYTE = false;
    return;
  }
  if (port != 0x40) return;
  if (!HIBYTE) {
    LOWBYTE = v;
    HIBYTE = true;
    return;
  }
  HIBYTE = false;
  uint32_t d = LOWBYTE | (v << 8);
  DIVISOR = d ? d : 65536;
  // The new count starts on the next 5 ms boundary of the machine's clock, so
  // that timer interrupts fall on the boundaries where input arrives, live
  // and headless alike, and a recorded session replays as it was played.
  PHASE = (NOW + PC_SCRIPTTICK - 1) / PC_SCRIPTTICK * PC_SCRIPTTICK;
  pc_set_irq0_next(pit_next_irq(NOW));
}

static void pic_out(uint16_t port, uint8_t v) {
  if (port == 0x20 && v == 0x20) pc_count_eoi();
}
static uint8_t pic_in(uint16_t) { return 0; }

void pit_install() {
  pc_claim_ports(0x40, 0x43, pit_in, pit_out);
  pc_claim_ports(0x20, 0x21, pic_in, pic_out);
}

// delay(n): the runtime counts channel-0 units, 2386 per nominal millisecond;
// a reload of the counter (it reads higher than before) counts as 65536.
// Waiting happens in the machine, so the host never spins.
void delay(unsigned n) {
  uint64_t need = (uint64_t)n * 2386, done = 0;
  outportb(0x43, 0x00);
  uint16_t prev = inportb(0x40);
  prev |= inportb(0x40) << 8;
  while (done < need) {
    // Sleep until the units run out or the counter reloads, whichever is first.
    int64_t into = NOW - PHASE;
    int64_t toreload = DIVISOR - (into % DIVISOR);
    int64_t left = (int64_t)(need - done);
    pc_wait_until(NOW + (left < toreload ? left : toreload));
    outportb(0x43, 0x00);
    uint16_t cur = inportb(0x40);
    cur |= inportb(0x40) << 8;
    uint32_t c = cur ? cur : 65536, p = prev ? prev : 65536;
    // time passed and the count is not below the last one: it reloaded
    // (sampled exactly on two reloads it reads the divisor both times)
    if (c >= p) done += 65536;
    else done += p - c;
    prev = cur;
  }
}
