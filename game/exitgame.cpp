// The player's quit: the farewell tune, the fade, the timer given back, text
// mode, the credits and exit code 0.
#include <cstdio>

#include "drivers/misc.h"
#include "drivers/sb.h"
#include "game/front.h"
#include "game/quin.h"
#include "gfx/vga256.h"
#include "platform/pc.h"

// The credits block, printed to standard output in text mode (printcredits:
// the same lines into any file, for the tests).
static const char *const CREDITS[] = {
    "\nFuzzle Staff:\n",
    "  Grumbo (Code/Design/Sound effects)\n",
    "  Pixelwitch (Graphics/Title pictures/Fonts)\n",
    "  DJ Ozone (Music/Voices/Tea)\n",
    "  The Quiet One (Levels/Testing/Excuses)\n",
    "  And a cast of thousands (Beta_testing/Llama_jumping)\n",
    "\nFuzzle Software, Stupid games made great!\n\n",
    "This is an BETA version, if you see a bug report it, thanks!\n",
    "(The bugs on the screen don't count!)\n",
    "Send your comments and bug reports by e-mail to quintrel@fuzzle.example\n\n",
    "Quintrel'95 beta, written by Grumbo of Fuzzle Software, 1995.\n",
    "\nPS: If you like the game, email me!!\n",
};

void printcredits(FILE *f) {
  for (const char *line : CREDITS) fputs(line, f);
  fflush(f);
}

// Milliseconds of the farewell tune still to play: the bytes the transfer has
// left at 11111 samples a second; none where nobody hears it.
static unsigned banjoleft() {
  if (!SBpres || !pc_sound_heard()) return 0;
  return (unsigned)((uint32_t)SBstatus() * 1000u / 11111u) + 50u;
}

void exitgame() {
  LEAVING = 1;
  MUSICON = 0;
  jingle("banjo.dig", 128);
  fadeoutpalette();
  cleanup();
  REGS16 r = {0x0003, 0, 0, 0};
  int86(0x10, &r, &r);
  // through DOS's standard output: the terminal and the text screen get them
  for (const char *line : CREDITS) pc_print(line);
  fflush(stdout);
  // On DOS the card played the tune out after the program had ended; a closed
  // host process cannot, so the exit lets what is left of it play first.
  pc_exit(0, banjoleft());
}
