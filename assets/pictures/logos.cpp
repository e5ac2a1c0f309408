// The logo on the title screen's inset and the "GAME OVER" plate of the
// statistics panel, both in "standard.pd".
#include "tools/lettering.h"
#include "tools/picture.h"

// "QUINTREL" in flame colours inside the 80 x 21 inset (fill 22) at (120, 55);
// the title loop draws it at (123, 56) and shakes it by a pixel.
PICTURE("quinbig.gd", quinbig) {
  Lettering l;
  l.height = 16;
  l.first = 104, l.last = 126;
  l.outline = 16;
  l.bevel = 127;
  Canvas w = letter(A.font("bold"), "QUINTREL", l);
  Canvas c(74, 18);
  paste(c, w, 37, 0);
  return c;
}

// "GAME" over "OVER", red hot on the panel's fill (the picture is drawn
// opaquely at (121, 60), so its ground is the panel colour 24).
PICTURE("gameover.gd", gameover) {
  Canvas c(78, 42, 24);
  Lettering l;
  l.sx = 2, l.sy = 2;
  l.first = 100, l.last = 122;
  l.outline = 16;
  l.bevel = 124;
  l.shadow = 20, l.shadowdx = 1, l.shadowdy = 1;
  const Font &f = A.font("bold");
  paste(c, letter(f, "GAME", l), 39, 0);
  paste(c, letter(f, "OVER", l), 39, 21);
  return c;
}
