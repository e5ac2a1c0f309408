// The interrupt vectors and the BIOS: the timer routine, the user tick, the
// video BIOS's mode calls and the mouse driver's entry.
#include "platform/machine/machine.h"

static isr_t VECT[256];
pc_stats STATS;

isr_t getvect(int n) { return VECT[n & 255]; }
void setvect(int n, isr_t h) { VECT[n & 255] = h; }

// INT 10h: the video BIOS, only what the program uses (set and get mode).
static void int10(REGS16 *r) {
  uint8_t ah = r->ax >> 8;
  if (ah == 0x00) {
    vga_setmode(r->ax & 0x7F);
    STATS.video_mode = vga_mode();
    if (HAVE_BACKEND && BACKEND.video_mode) BACKEND.video_mode(vga_mode());
    if (vga_mode() == 0x03) text_clear();
  } else if (ah == 0x0F) {
    r->ax = (uint16_t)((vga_mode() == 0x13 ? 40 : 80) << 8 | vga_mode());
    r->bx &= 0x00FF;
  }
}

void int86(int n, REGS16 *in, REGS16 *out) {
  REGS16 r = *in;
  if (n == 0x10) int10(&r);
  else if (n == 0x33) {
    if (VECT[0x33]) mouse_int33(&r);
  }
  *out = r;
  pc_contact(n == 0x33 ? "INT 33h" : "INT 10h");
}

pc_stats pc_getstats() { return STATS; }
void pc_count_eoi() { STATS.eoi_writes++; }

// The BIOS's timer routine (IRQ 0): counts the day's ticks and calls the user
// tick vector 1Ch. The virtual interrupt controller does not wait for an
// acknowledgement, so the BIOS's own one is left out; the program's are counted.
static void bios_int08() {
  uint32_t *ticks = (uint32_t *)(MEM + 0x46C);
  (*ticks)++;
  if (VECT[0x1C]) VECT[0x1C]();
}
// The BIOS's own user-tick routine: does nothing (we count its calls).
static void bios_int1c() { STATS.bios1c_calls++; }
static void mouse_entry() {}
bool pc_vector1c_is_bios() { return VECT[0x1C] == bios_int1c; }

void bios_set_mouse_vector() { VECT[0x33] = mouse_present() ? mouse_entry : nullptr; }
void bios_install() {
  for (auto &v : VECT) v = nullptr;
  VECT[0x08] = bios_int08;
  VECT[0x1C] = bios_int1c;
  bios_set_mouse_vector();
}
