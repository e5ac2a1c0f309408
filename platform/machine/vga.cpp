// The VGA: mode 13h frame buffer at A000h, the DAC (3C7h-3C9h) and the input
// status register (3DAh) with a 70 Hz vertical retrace.
#include <cstring>

#include "platform/machine/dac.h"
#include "platform/machine/machine.h"
#include "platform/pc.h"

static uint8_t DAC[768];
static int MODE;
static uint16_t WIDX, RIDX;  // DAC write and read positions, in components
static bool READING;

// 70 retraces a second; the retrace itself lasts 1/20 of the period.
static const int64_t RHZ = 70;
static int64_t rstart(int64_t k) { return k * PC_PITHZ / RHZ; }
static int64_t RLEN = PC_PITHZ / RHZ / 20;

int64_t vga_next_start(int64_t after) {
  int64_t k = after < 0 ? 0 : after * RHZ / PC_PITHZ;
  while (rstart(k) <= after) k++;
  return rstart(k);
}

int64_t vga_next_edge(int64_t after) {
  int64_t k = after < 0 ? 0 : after * RHZ / PC_PITHZ;
  for (;; k++) {
    if (rstart(k) > after) return rstart(k);
    if (rstart(k) + RLEN > after) return rstart(k) + RLEN;
  }
}

static bool in_retrace() {
  int64_t k = NOW * RHZ / PC_PITHZ;
  while (rstart(k + 1) <= NOW) k++;
  while (k > 0 && rstart(k) > NOW) k--;
  return NOW >= rstart(k) && NOW < rstart(k) + RLEN;
}

// The BIOS default palette of the 256-colour mode: 16 text colours, 16 greys,
// then nine runs of 24 hues (three intensities by three saturations), then black.
static void default_palette() {
  static const uint8_t ega[16][3] = {{0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},
                                     {42, 0, 0},   {42, 0, 42},  {42, 21, 0},  {42, 42, 42},
                                     {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
                                     {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
  static const uint8_t grey[16] = {0, 5, 8, 11, 14, 17, 20, 24, 28, 32, 36, 40, 45, 50, 56, 63};
  static const uint8_t lev[9][5] = {{0, 16, 31, 47, 63}, {31, 39, 47, 55, 63}, {45, 49, 54, 58, 63},
                                    {0, 7, 14, 21, 28},  {14, 17, 21, 24, 28}, {20, 22, 24, 26, 28},
                                    {0, 4, 8, 12, 16},   {8, 10, 12, 14, 16},  {11, 12, 13, 15, 16}};
  memset(DAC, 0, sizeof DAC);
  for (int i = 0; i < 16; i++) memcpy(DAC + i * 3, ega[i], 3);
  for (int i = 0; i < 16; i++) DAC[48 + i * 3] = DAC[49 + i * 3] = DAC[50 + i * 3] = grey[i];
  for (int g = 0; g < 9; g++) {
    const uint8_t *L = lev[g];
    for (int h = 0; h < 24; h++) {
      // around the wheel: blue, magenta, red, yellow, green, cyan, back to blue
      int seg = h / 4, s = h % 4, up = L[s], down = L[4 - s];
      int rgb[3];
      switch (seg) {
        case 0: rgb[0] = up, rgb[1] = L[0], rgb[2] = L[4]; break;
        case 1: rgb[0] = L[4], rgb[1] = L[0], rgb[2] = down; break;
        case 2: rgb[0] = L[4], rgb[1] = up, rgb[2] = L[0]; break;
        case 3: rgb[0] = down, rgb[1] = L[4], rgb[2] = L[0]; break;
        case 4: rgb[0] = L[0], rgb[1] = L[4], rgb[2] = up; break;
        default: rgb[0] = L[0], rgb[1] = down, rgb[2] = L[4]; break;
      }
      uint8_t *d = DAC + (32 + g * 24 + h) * 3;
      d[0] = rgb[0], d[1] = rgb[1], d[2] = rgb[2];
    }
  }
}

void vga_reset() {
  MODE = 0x03;
  WIDX = RIDX = 0;
  READING = false;
  default_palette();
}

void vga_setmode(int mode) {
  MODE = mode;
  if (mode == 0x13) {
    memset(MEM + 0xA0000, 0, 0x10000);
    default_palette();
  }
}
int vga_mode() { return MODE; }
const uint8_t *pc_dac() { return DAC; }

static uint8_t vga_in(uint16_t port) {
  switch (port) {
    case 0x3DA: return in_retrace() ? 0x09 : 0x00;
    case 0x3C9: {
      uint8_t v = DAC[RIDX % 768];
      RIDX = (RIDX + 1) % 768;
      return v;
    }
    case 0x3C7: return READING ? 3 : 0;
    case 0x3C8: return (uint8_t)(WIDX / 3);
  }
  return 0xFF;
}

static void vga_out(uint16_t port, uint8_t v) {
  switch (port) {
    case 0x3C8: WIDX = v * 3, READING = false; break;
    case 0x3C7: RIDX = v * 3, READING = true; break;
    case 0x3C9:
      DAC[WIDX % 768] = v & 63;
      WIDX = (WIDX + 1) % 768;
      break;
  }
}

void vga_install() { pc_claim_ports(0x3C0, 0x3DF, vga_in, vga_out); }

void pc_screen_rgb(uint8_t *rgb) {
  const uint8_t *fb = MEM + 0xA0000;
  for (int i = 0; i < 64000; i++) {
    const uint8_t *c = DAC + fb[i] * 3;
    for (int k = 0; k < 3; k++) rgb[i * 3 + k] = dac8(c[k]);
  }
}
