// The whole program back to its load values: every module that keeps state,
// each from its own load values.
#include "drivers/adlib.h"
#include "drivers/clock.h"
#include "drivers/misc.h"
#include "drivers/mouse.h"
#include "drivers/rnd.h"
#include "drivers/sb.h"
#include "effects/fire.h"
#include "effects/star.h"
#include "game/field.h"
#include "game/front.h"
#include "game/highscore.h"
#include "game/quin.h"
#include "game/reset.h"
#include "gfx/vga256.h"

void program_reset() {
  vga256reset();  // the pages, the palette, the font, the resource archive
  resetclock();
  resetadlib();
  resetsb();
  resetmouse();
  resetmisc();
  resetrnd();
  resetfire();
  resetstars();
  resetstate();
  resetsprites();
  resettitle();
  resethighscore();
}
