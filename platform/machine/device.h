// What a device of the virtual PC sees of the machine: the ports it claims
// and the clock it is told about. Read by the devices (machine/, sound/), by
// the host's clock users (the gamepad mapping) and by the tests.
#pragma once
#include <cstdint>

#include "platform/machine/clock.h"

// A device claims a range of ports: in/out are then called, on the program's
// thread, for each inportb/outportb in it. Called by each device's install
// (PIT, VGA, DMA, DSP, OPL) when pc_reset powers the machine on.
typedef uint8_t (*port_in_t)(uint16_t port);
typedef void (*port_out_t)(uint16_t port, uint8_t value);
void pc_claim_ports(uint16_t lo, uint16_t hi, port_in_t in, port_out_t out);
// Tests: fn sees every byte the program writes to any port, before the device
// that claims the port. One watcher at a time; pc_reset removes it.
void pc_watch_ports(port_out_t fn);

// A device that produces something as time passes (the mixer, the DMA
// controller) is told each time the clock moves forward, with the old and new
// time. next_event() may name the next moment it wants to be woken at
// (INT64_MAX when it has none), so hlt() returns there. busy() (may be null)
// says it is still playing something the program's end should let finish.
// All are called on the program's thread, from its waits and contact points.
// pc_add_clockuser is called by the sound devices' install at power-on, and
// by the host's gamepad mapping when the host is attached.
struct pc_clockuser {
  void (*advance)(int64_t from, int64_t to);
  int64_t (*next_event)(int64_t now);
  bool (*busy)() = nullptr;
};
void pc_add_clockuser(pc_clockuser u);
