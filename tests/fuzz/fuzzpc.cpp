#include "tests/fuzz/fuzzpc.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "gfx/fatal.h"
#include "gfx/vga256.h"
#include "platform/pc.h"

uint8_t MEM[PC_MEMSIZE];

static std::string DIR;

static void removedir() {
  for (const char *n : {"f.gd", "f.pd", "f.swp", "arc.rd", "arc.res", "quintrel.sco"}) unlink((DIR + "/" + n).c_str());
  rmdir(DIR.c_str());
}

static std::string fuzzdir() {
  if (DIR.empty()) {
    char shm[] = "/dev/shm/quinfuzz-XXXXXX", tmp[] = "/tmp/quinfuzz-XXXXXX";
    const char *d = mkdtemp(shm);
    if (!d) d = mkdtemp(tmp);
    if (!d) abort();
    DIR = d;
    atexit(removedir);
  }
  return DIR;
}

static const char *inside(const char *name) {
  static std::string p;
  p = fuzzdir() + "/" + name;
  return p.c_str();
}

const char *datapath(const char *name) { return inside(name); }
const char *savepath(const char *name) { return inside(name); }

bool fuzzwrite(const char *name, const uint8_t *data, size_t size) {
  FILE *f = fopen(inside(name), "wb");
  if (!f) return false;
  bool ok = fwrite(data, 1, size, f) == size;
  return fclose(f) == 0 && ok;
}

// The score file's replacement, for the score-file target: straight into the
// private directory.
const char *pc_savefile(const char *name, const void *data, size_t n) {
  return fuzzwrite(name, (const uint8_t *)data, n) ? nullptr : "cannot write";
}

void fuzzreset() {
  vga256reset();
  setpages();
  VIDEO = MK_FP(VGASEG, 0);
}

void outportb(uint16_t, uint8_t) {}
// The retrace bit flips at every read, so a wait for it and a wait for its
// end each take one read.
uint8_t inportb(uint16_t port) {
  static uint8_t status;
  if (port != 0x3DA) return 0xFF;
  status ^= 8;
  return status;
}
void hlt() {}
void delay(unsigned) {}
void int86(int, REGS16 *in, REGS16 *out) { *out = *in; }

void doERROR(const char *first, const char *second) { throw fuzzfatal{first, second}; }
