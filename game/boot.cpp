// The boot sequence: the seed, mode 13h, the boot log while the clock, the FM
// chip, the mouse and the Sound Blaster come up, "debug.swp", the key wait and
// the three splash pictures.
#include "drivers/adlib.h"
#include "drivers/clock.h"
#include "drivers/misc.h"
#include "drivers/mouse.h"
#include "drivers/sb.h"
#include "game/front.h"
#include "game/quin.h"
#include "gfx/vga256.h"
#include "platform/pc.h"

const char BANNER[] = " v0.95 beta  Fuzzle Software 1995\n";  // the whole first line stays within 53 characters

static void bootlog() {
  bar(0, 0, 320, 8, 4);
  FONTCOLOR = 14;
  FONTBACK = 4;
  gprintxy(0, 1, "   QUINTREL'95   ");
  FONTCOLOR = 15;
  gprint(BANNER);
  FONTBACK = 0;
  gprint("\n[Preparing the QUIN-OS/95 Game Operating System]\n");
  FONTCOLOR = 7;
  gprint("\nGrabbing Timer Interrupt.....\n");
  setclockint(200);
  gprint("Starting Music Deamon (If you got ADLIB/FM).....\n");
  initadlib();
  MUSICON = 1;
  gprint("Checking mouse..... ");
  gprint(initmouse() ? "Found one!\n" : "None found (or bad driver)!\n");
  SBstart();
  // The card may be there while the host has no way to play it: said like a missing card.
  if (!pc_audio_ok()) gprint("No audio device: the game plays silent!\n");
  FONTCOLOR = 15;
  FONTBACK = 0;
  gprint("\n[SYSTEM READY: Center Mouse and Press a Key]\n");
}

static const char *const SPLASH[3][3] = {
    {"fuzzle.gd", "fuzzle.dig", "fuzzle.pd"},
    {"quintrel.gd", "silly.dig", "quintrel.pd"},
    {"pavane.gd", "allel.dig", "pavane.pd"},
};

static void splashes() {
  for (int i = 0; i < 3; i++) {
    showfullgd(SPLASH[i][0]);
    jingle(SPLASH[i][1], 1);
    fadeinpalette(SPLASH[i][2]);
    delay(1250);
    fadeoutpalette();
    if (i < 2) blankpalette();
  }
}

void startup() {
  srnd(timeofday() & 0xFFFF);
  initVGA256();
  // With the fast start everything until the title screen stays invisible.
  if (faststart) blankpalette();
  bootlog();
  savescreen("debug.swp");
  if (faststart) return;
  jingle("ooh.dig", 1);
  userinput(0);
  MUSICON = 0;
  fadeoutpalette();
  blankpalette();
  splashes();
}
