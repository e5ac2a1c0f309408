// The I/O ports: each device claims its range, and every access reaches the
// device at once, after interrupts that fell due are delivered.
#include <cstring>
#include <vector>

#include "platform/machine/machine.h"

struct portrange {
  port_in_t in;
  port_out_t out;
};
static std::vector<portrange> PORTS;
// For each port, 1 + the index in PORTS of the first range that takes it in
// that direction (0: none), so an access finds its device in one look.
static uint16_t INMAP[65536], OUTMAP[65536];
static port_out_t PORTWATCH;

void pc_watch_ports(port_out_t fn) { PORTWATCH = fn; }

void pc_claim_ports(uint16_t lo, uint16_t hi, port_in_t in, port_out_t out) {
  uint16_t at = (uint16_t)(PORTS.size() + 1);
  PORTS.push_back({in, out});
  for (uint32_t p = lo; p <= hi; p++) {
    if (in && !INMAP[p]) INMAP[p] = at;
    if (out && !OUTMAP[p]) OUTMAP[p] = at;
  }
}

void outportb(uint16_t port, uint8_t value) {
  if (PORTWATCH) PORTWATCH(port, value);
  if (uint16_t at = OUTMAP[port]) PORTS[at - 1].out(port, value);
  pc_contact_port(port);
}

uint8_t inportb(uint16_t port) {
  pc_contact_port(port);
  if (uint16_t at = INMAP[port]) return PORTS[at - 1].in(port);
  return 0xFF;
}

void ports_reset() {
  PORTS.clear();
  memset(INMAP, 0, sizeof INMAP);
  memset(OUTMAP, 0, sizeof OUTMAP);
  PORTWATCH = nullptr;
}
