// The mouse through the driver at interrupt 33h, and the wait for input.
#include "drivers/mouse.h"

#include "platform/pc.h"

namespace {
struct mousevars {
  int16_t MX = 0, MY = 0;
  uint16_t MBUTTON = 0;
  uint8_t MRELEASED = 0;
  // Whether a driver answers: 1 yes, 0 no (a poll then reads no button and
  // leaves the position), FFh not yet asked (a poll then trusts the vector).
  uint8_t MOUSEPRES = 0xFF;
};
mousevars MOUSE;  // the driver's state, its load values above
}  // namespace

int16_t &MX = MOUSE.MX, &MY = MOUSE.MY;
uint16_t &MBUTTON = MOUSE.MBUTTON;
uint8_t &MRELEASED = MOUSE.MRELEASED;
static uint8_t &MOUSEPRES = MOUSE.MOUSEPRES;

void resetmouse() { MOUSE = mousevars{}; }

static REGS16 mousecall(uint16_t fn) {
  REGS16 r{fn, 0, 0, 0}, o{0, 0, 0, 0};
  int86(0x33, &r, &o);
  return o;
}

uint8_t initmouse() {
  MOUSEPRES = 0;
  if (getvect(0x33) == nullptr) return 0;
  MOUSEPRES = mousecall(0).ax == 0xFFFF;
  return MOUSEPRES;
}

// A press is reported once, on the first poll that sees a button after a
// poll that saw none; a button already down at the first poll is not.
uint8_t getmouse() {
  if (MOUSEPRES == 0xFF) MOUSEPRES = getvect(0x33) != nullptr;
  if (MOUSEPRES) {
    REGS16 o = mousecall(3);
    MBUTTON = o.bx;
    MX = (int16_t)o.cx;
    MY = (int16_t)o.dx;
  } else {
    MBUTTON = 0;  // no driver: no button down, the position unchanged
  }
  uint8_t result = MRELEASED ? (uint8_t)(MBUTTON & 0xFF) : 0;
  MRELEASED = MBUTTON == 0;
  return result;
}

int16_t userinput(uint8_t flush) {
  if (flush)
    while (kbhit()) getch();
  uint8_t b;
  for (;;) {
    b = getmouse();
    if (b || kbhit()) break;
    pc_inputwait();
    hlt();
  }
  // The keyboard is asked again, so a key wins over a click in the same poll.
  if (kbhit()) {
    int c = getch();
    if (c != 0) return (int16_t)c;
    return (int16_t)-getch();
  }
  return b;
}

void showmouse() {
  if (MOUSEPRES == 1) mousecall(1);
}

void hidemouse() {
  if (MOUSEPRES == 1) mousecall(2);
}
