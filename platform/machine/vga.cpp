// The VGA: mode 13h frame buffer at A000h, the DAC (3C7h-3C9h), the CRT
// controller's registers (3D4h, 3D5h) and the input status register (3DAh)
// with the vertical retrace they time, 70 a second.
#include <algorithm>
#include <climits>
#include <cstring>

#include "platform/machine/dac.h"
#include "platform/machine/machine.h"
#include "platform/pc.h"

static uint8_t DAC[768];
static int MODE;
static uint16_t WIDX, RIDX;  // DAC write and read positions, in components
static bool READING;

// The CRT controller (index at 3D4h, data at 3D5h) as the BIOS leaves it
// in mode 13h (the text mode's vertical timing is the same): 449 lines a
// frame, the vertical retrace from line 412 until the line counter's low four
// bits reach the end register's (414), so two lines. The horizontal timing is
// the mode's, 449 lines in 1/70 s; the clock starts as a retrace begins.
// While bit 7 of register 11h is set, registers 0 to 7 ignore writes.
static const uint8_t CRTC13[25] = {0x5F, 0x4F, 0x50, 0x82, 0x54, 0x80, 0xBF, 0x1F, 0x00, 0x41, 0x00, 0x00, 0x00,
                                   0x00, 0x00, 0x00, 0x9C, 0x8E, 0x8F, 0x28, 0x40, 0x96, 0xB9, 0xA3, 0xFF};
static const uint8_t CRTC03[25] = {0x5F, 0x4F, 0x50, 0x82, 0x55, 0x81, 0xBF, 0x1F, 0x00, 0x4F, 0x0D, 0x0E, 0x0D,
                                   0x00, 0x00, 0x00, 0x9C, 0x8E, 0x8F, 0x28, 0x1F, 0x96, 0xB9, 0xA3, 0xFF};
static uint8_t CRTC[25];
static uint8_t CIDX;
static const int64_t LHZ = 70 * 449;  // lines a second
static const int64_t ORIGIN = 412;    // the line at which the clock starts

// The vertical timing the registers give: lines a frame, the retrace's first
// line and its length in lines.
struct vtiming {
  int64_t total, start, len;
};
static vtiming timing() {
  int ov = CRTC[7];
  vtiming v;
  v.total = (CRTC[6] | (ov & 0x01) << 8 | (ov & 0x20) << 4) + 2;
  v.start = CRTC[0x10] | (ov & 0x04) << 6 | (ov & 0x80) << 2;
  v.len = ((CRTC[0x11] & 15) - (v.start & 15)) & 15;
  if (v.len == 0) v.len = 16;
  return v;
}

static int64_t floordiv(int64_t a, int64_t b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }
static int64_t mod(int64_t a, int64_t b) { return a - floordiv(a, b) * b; }
// Line n (counted from the clock's start) begins at linetime(n); lineat(t)
// is the line in progress at t.
static int64_t linetime(int64_t n) { return floordiv(n * PC_PITHZ, LHZ); }
static int64_t lineat(int64_t t) { return floordiv((t + 1) * LHZ - 1, PC_PITHZ); }
// Where line n falls against the retrace: 0 its first line.
static int64_t intoretrace(int64_t n, const vtiming &v) { return mod(n + ORIGIN - v.start, v.total); }

// The first line after the one in progress at `after` that is `at` lines into
// a retrace (at 0: its start, at len: the line after its end).
static int64_t nextline(int64_t after, int64_t at, const vtiming &v) {
  int64_t n = lineat(after) + 1;
  return n + mod(at - intoretrace(n, v), v.total);
}

int64_t vga_next_start(int64_t after) {
  vtiming v = timing();
  if (v.start >= v.total) return INT64_MAX;  // the counter never reaches it
  return linetime(nextline(after, 0, v));
}

int64_t vga_next_edge(int64_t after) {
  vtiming v = timing();
  if (v.start >= v.total) return INT64_MAX;
  return linetime(std::min(nextline(after, 0, v), nextline(after, v.len, v)));
}

static bool retrace_at(int64_t t) {
  vtiming v = timing();
  return v.start < v.total && intoretrace(lineat(t), v) < v.len;
}

// The input status as last worked out, and the span of the clock it holds
// for: from that moment to the next retrace start or end. A program waiting
// for the retrace reads 3DAh many times at one moment; the answer is worked
// out again only once the clock has left the span or the timing changed.
static int64_t RSFROM = 1, RSTO = 0;  // empty: nothing worked out
static bool RSIN;

static void retrace_forget() { RSFROM = 1, RSTO = 0; }

static bool in_retrace() {
  if (NOW >= RSFROM && NOW < RSTO) return RSIN;
  RSIN = retrace_at(NOW);
  RSFROM = NOW;
  RSTO = vga_next_edge(NOW);
  return RSIN;
}

bool vga_retrace_at(int64_t t) { return retrace_at(t); }

static void crtc_load(const uint8_t *regs) {
  memcpy(CRTC, regs, sizeof CRTC);
  retrace_forget();
  clock_retrace_moved();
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
  retrace_forget();
  MODE = 0x03;
  WIDX = RIDX = 0;
  READING = false;
  CIDX = 0;
  memcpy(CRTC, CRTC03, sizeof CRTC);
  default_palette();
}

void vga_setmode(int mode) {
  MODE = mode;
  crtc_load(mode == 0x13 ? CRTC13 : CRTC03);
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
    case 0x3C9: {  // (the positions stay below 768: each is set to an index times three)
      uint8_t v = DAC[RIDX];
      if (++RIDX == 768) RIDX = 0;
      return v;
    }
    case 0x3C7: return READING ? 3 : 0;
    case 0x3C8: return (uint8_t)(WIDX / 3);
    case 0x3D4: return CIDX;
    case 0x3D5: return CIDX < sizeof CRTC ? CRTC[CIDX] : 0xFF;
  }
  return 0xFF;
}

static void vga_out(uint16_t port, uint8_t v) {
  switch (port) {
    case 0x3C8: WIDX = v * 3, READING = false; break;
    case 0x3C7: RIDX = v * 3, READING = true; break;
    case 0x3C9:
      DAC[WIDX] = v & 63;
      if (++WIDX == 768) WIDX = 0;
      break;
    case 0x3D4: CIDX = v; break;
    case 0x3D5:
      if (CIDX >= sizeof CRTC || (CIDX <= 7 && (CRTC[0x11] & 0x80))) break;
      CRTC[CIDX] = v;
      retrace_forget();
      clock_retrace_moved();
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
