// Screen swap files: the 64000 bytes of the work page, no header.
#include "gfx/fatal.h"
#include "gfx/vga256.h"
#include "platform/pc.h"

void savescreen(const char *path) {
  FILE *f = fopen(savepath(path), "wb");
  if (!f) return;  // callers carry on; a later loadscreen of the name reports it
  fwrite(SEGPTR(WORKPAGE), 1, PAGESIZE, f);
  fclose(f);
}

// A short file replaces only as many bytes as it holds.
void loadscreen(const char *path) {
  FILE *f = fopen(savepath(path), "rb");
  if (!f) doERROR("Can't open screen swap file (Drive maybe full!): ", path);
  (void)!fread(SEGPTR(WORKPAGE), 1, PAGESIZE, f);
  fclose(f);
}
