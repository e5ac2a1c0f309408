// The pages: the display and the three far arrays, and the page helpers that
// keep every run of bytes inside its segment.
#include <cstring>

#include "gfx/vga256.h"
#include "platform/pc.h"

namespace {
struct pagevars {
  uint16_t WORKPAGE = 0, BACKPAGE = 0, COLLPAGE = 0;
  uint8_t *VIDEO = MEM, *backscreen = MEM, *workscreen = MEM, *collscreen = MEM;
};
pagevars PAGES;  // the page globals, their load values above (until setpages)
}  // namespace

uint16_t &WORKPAGE = PAGES.WORKPAGE, &BACKPAGE = PAGES.BACKPAGE, &COLLPAGE = PAGES.COLLPAGE;
uint8_t *&VIDEO = PAGES.VIDEO, *&backscreen = PAGES.backscreen, *&workscreen = PAGES.workscreen;
uint8_t *&collscreen = PAGES.collscreen;
uint8_t *const backscreenraw = MEM + PC_BACKRAW;
uint8_t *const workscreenraw = MEM + PC_WORKRAW;
uint8_t *const collscreenraw = MEM + PC_COLLRAW;

void resetpages() { PAGES = pagevars{}; }

void setpages() {
  WORKPAGE = VGASEG;
  BACKPAGE = FP_SEG(backscreenraw) + 1;
  COLLPAGE = FP_SEG(collscreenraw) + 1;
  backscreen = MK_FP(BACKPAGE, 0);
  workscreen = MK_FP(VGASEG, 0);
  collscreen = MK_FP(COLLPAGE, 0);
}

void vga256reset() {
  resetpages();
  resetpalette();
  resetfont();
  resetres();
}

void pagefill(uint16_t seg, uint16_t off, uint8_t value, uint32_t n) {
  uint8_t *p = SEGPTR(seg);
  while (n > 0) {
    uint32_t run = 0x10000u - off;  // bytes to the end of the segment
    if (run > n) run = n;
    memset(p + off, value, run);
    off = (uint16_t)(off + run);
    n -= run;
  }
}

void pagecopyin(uint16_t seg, uint16_t off, const uint8_t *src, uint32_t n) {
  uint8_t *p = SEGPTR(seg);
  while (n > 0) {
    uint32_t run = 0x10000u - off;
    if (run > n) run = n;
    memcpy(p + off, src, run);
    off = (uint16_t)(off + run);
    src += run;
    n -= run;
  }
}
