// The BIOS keyboard buffer and the console's kbhit/getch on top of it.
#include <deque>

#include "platform/machine/machine.h"
#include "platform/pc.h"

static std::deque<uint16_t> KEYS;  // scan code << 8 | character code
static int PENDING_SCAN = -1;      // second half of an extended key

void kbd_reset() {
  KEYS.clear();
  PENDING_SCAN = -1;
}
void pc_keys_clear() { kbd_reset(); }

void pc_key(int ascii, int scan) {
  if (KEYS.size() >= 15) return;  // the BIOS buffer is full: the key is lost
  KEYS.push_back((uint16_t)((scan & 0xFF) << 8 | (ascii & 0xFF)));
}

int kbhit() {
  pc_contact("kbhit()");
  return PENDING_SCAN >= 0 || !KEYS.empty();
}

int getch() {
  if (PENDING_SCAN >= 0) {
    int s = PENDING_SCAN;
    PENDING_SCAN = -1;
    return s;
  }
  pc_contact("getch()");
  while (KEYS.empty()) hlt();
  uint16_t k = KEYS.front();
  KEYS.pop_front();
  int ascii = k & 0xFF;
  if (ascii == 0 || ascii == 0xE0) {
    PENDING_SCAN = k >> 8;
    return 0;
  }
  return ascii;
}
