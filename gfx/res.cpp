// The resource archive: a text index (base.rd) of "length offset name"
// entries and a data file (base.res) holding the entries' bytes.
#include <cctype>
#include <cstring>

#include "gfx/fatal.h"
#include "gfx/vga256.h"
#include "platform/pc.h"

namespace {
struct resvars {
  FILE *FRD = nullptr;
  char RESNAME[14] = "";
  int32_t FLEN = 0;
};
resvars RES;  // the open archive, its load values above
}  // namespace

FILE *&FRD = RES.FRD;
char (&RESNAME)[14] = RES.RESNAME;
int32_t &FLEN = RES.FLEN;

void resetres() {
  if (FRD) fclose(FRD);
  RES = resvars{};
}

// RESNAME holds at most nine characters of base name and ".res".
void openres(const char *base) {
  if (strlen(base) > 9) doERROR("Resource archive name too long: ", base);
  if (FRD) fclose(FRD);
  snprintf(RESNAME, sizeof RESNAME, "%s.rd", base);
  FRD = fopen(datapath(RESNAME), "rb");
  if (!FRD) doERROR("Can't open resource file: ", RESNAME);
  snprintf(RESNAME, sizeof RESNAME, "%s.res", base);
}

void closeres() {
  if (FRD) fclose(FRD);
  FRD = nullptr;
}

// Names have at most 79 characters; a longer one is a broken index, not an
// overrun. The scan also stops at an entry it cannot read (the original read
// such an index for ever).
FILE *ropen(const char *entry) {
  rewind(FRD);
  long len, ofs;
  char name[80];
  for (;;) {
    if (fscanf(FRD, "%ld %ld %79s", &len, &ofs, name) != 3) return nullptr;
    int c = fgetc(FRD);
    if (c != EOF && !isspace(c)) doERROR("Resource name too long in the index of: ", RESNAME);
    FLEN = (int32_t)len;
    if (strcmp(name, entry) == 0) break;
  }
  FILE *f = fopen(datapath(RESNAME), "rb");
  if (!f) doERROR("Can't open resource file: ", RESNAME);
  fseek(f, (int32_t)ofs, SEEK_SET);
  return f;
}

void rloadpalette(const char *entry) {
  FILE *f = ropen(entry);
  if (!f) doERROR("Can't open palette file: ", entry);
  palread(f);
  fclose(f);
}

void rloadgd(const char *entry, uint8_t *image, uint32_t size) {
  FILE *f = ropen(entry);
  if (!f) doERROR("Can't open GD file: ", entry);
  gdreadimage(f, entry, image, size);
  fclose(f);
}
