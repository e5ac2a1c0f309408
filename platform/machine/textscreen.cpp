// The colour text screen at B800h:0000 (80 x 25 pairs of character and
// attribute) and the BIOS's teletype, which DOS's standard output went
// through in text mode: what the program prints there is on the screen, as
// the terminal has it.
#include <cstdio>
#include <cstring>

#include "platform/machine/machine.h"
#include "platform/pc.h"

static const uint32_t TEXTMEM = 0xB8000;
static const int COLS = 80, ROWS = 25;
static int ROW, COL;  // the cursor

// The BIOS keeps the cursor at 0040h:0050h (column, then row), page 0.
static void keepcursor() {
  MEM[0x450] = (uint8_t)COL;
  MEM[0x451] = (uint8_t)ROW;
}

static void shown() {
  if (HAVE_BACKEND && BACKEND.text) BACKEND.text(MEM + TEXTMEM, ROW * COLS + COL);
}

void text_clear() {
  for (int i = 0; i < COLS * ROWS; i++) MEM[TEXTMEM + 2 * i] = ' ', MEM[TEXTMEM + 2 * i + 1] = 0x07;
  ROW = COL = 0;
  keepcursor();
  shown();
}

static void newline() {
  COL = 0;
  if (++ROW < ROWS) return;
  // the last line scrolls up; the new one takes the attribute of grey on black
  memmove(MEM + TEXTMEM, MEM + TEXTMEM + 2 * COLS, 2 * COLS * (ROWS - 1));
  for (int c = 0; c < COLS; c++)
    MEM[TEXTMEM + 2 * (COLS * (ROWS - 1) + c)] = ' ', MEM[TEXTMEM + 2 * (COLS * (ROWS - 1) + c) + 1] = 0x07;
  ROW = ROWS - 1;
}

// One character as the teletype (INT 10h function 0Eh) writes it: the cell
// keeps its attribute; carriage return, line feed, backspace and bell act.
static void teletype(uint8_t ch) {
  switch (ch) {
    case '\r': COL = 0; return;
    case '\n': newline(); return;  // DOS's console: a new line is CR LF
    case '\b': if (COL) COL--; return;
    case '\a': return;
  }
  MEM[TEXTMEM + 2 * (ROW * COLS + COL)] = ch;
  if (++COL == COLS) newline();
}

void pc_print(const char *s) {
  fputs(s, stdout);
  if (vga_mode() != 0x03) return;
  for (; *s; s++) teletype((uint8_t)*s);
  keepcursor();
  shown();
}
