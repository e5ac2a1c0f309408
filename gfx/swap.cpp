// Screen swap files: the 64000 bytes of the work page, no header.
#include "gfx/fatal.h"
#include "gfx/vga256.h"
#include "platform/pc.h"

// The original opened the name with fopen "wb", writing through a link there
// into the file it named; the machine writes the file at the name itself, whole
// (pc_savefile), and refuses a FIFO or a directory in its place.
void savescreen(const char *path) {
  // callers carry on; a later loadscreen of the name reports a file not written
  (void)pc_savefile(path, SEGPTR(WORKPAGE), PAGESIZE);
}

// A short file replaces only as many bytes as it holds.
void loadscreen(const char *path) {
  FILE *f = fopen(savepath(path), "rb");
  if (!f) doERROR("Can't open screen swap file (Drive maybe full!): ", path);
  (void)!fread(SEGPTR(WORKPAGE), 1, PAGESIZE, f);
  fclose(f);
}
