// Test helper: records the FM strikes the program makes, from its writes to
// the chip's ports (388h register select, 389h data).
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/machine/device.h"
#include "platform/machine/power.h"

struct fmstrike {
  uint8_t voice;
  uint8_t block;    // bits 2..4 of B0h + voice
  uint16_t fnum;    // A0h + voice and the low two bits of B0h + voice
};

// Every key-on (a write to B0h..B8h with bit 5 set) since the last clear.
// onstrike, when set, runs at the moment of the key-on, before the program
// goes on, so a test can look at the screen as the note sounds.
struct fmwatch {
  static inline std::vector<fmstrike> strikes;
  static inline std::function<void(const fmstrike &)> onstrike;
  static inline uint8_t reg = 0;
  static inline uint8_t alow[9] = {};

  static void watch(uint16_t port, uint8_t value) {
    if (port == 0x388) {
      reg = value;
    } else if (port == 0x389) {
      if (reg >= 0xA0 && reg <= 0xA8) alow[reg - 0xA0] = value;
      if (reg >= 0xB0 && reg <= 0xB8 && (value & 0x20)) {
        uint8_t v = (uint8_t)(reg - 0xB0);
        fmstrike s{v, (uint8_t)((value >> 2) & 7), (uint16_t)(alow[v] | ((value & 3) << 8))};
        strikes.push_back(s);
        if (onstrike) onstrike(s);
      }
    }
  }
  // Call after pc_reset (which removes every watcher).
  static void start() {
    strikes.clear();
    onstrike = nullptr;
    reg = 0;
    pc_watch_ports(watch);
  }
  static int count(uint8_t voice) {
    int n = 0;
    for (auto &s : strikes) n += s.voice == voice;
    return n;
  }
};
