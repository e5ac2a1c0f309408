// The score file "quintrel.sco": ten records of 17 bytes, read into the
// table and written back.
#include <cstdio>
#include <cstring>

#include "game/highscore.h"
#include "platform/pc.h"

void defaultentry(hsentry &e) {
  memcpy(e.name, "Quin-Wimp!", 11);
  e.score = 0;
  e.level = 0;
  e.mark = '-';
}

void packentry(const hsentry &e, uint8_t *rec) {
  memcpy(rec, e.name, 11);
  for (int k = 0; k < 4; k++) rec[11 + k] = (uint8_t)(e.score >> (8 * k));
  rec[15] = e.level;
  rec[16] = (uint8_t)e.mark;
}

void unpackentry(const uint8_t *rec, hsentry &e) {
  memcpy(e.name, rec, 11);
  e.name[10] = 0;
  e.score = 0;
  for (int k = 0; k < 4; k++) e.score |= (uint32_t)rec[11 + k] << (8 * k);
  e.level = rec[15];
  e.mark = (char)rec[16];
}

// The original read the file without checks, so a short file left entries
// undefined and the rewrite stored them; missing records are defaults here.
void parsescores(const uint8_t *buf, size_t got, hsentry *t) {
  for (int i = 0; i < 10; i++) {
    if (got >= (size_t)(i + 1) * HSREC)
      unpackentry(buf + i * HSREC, t[i]);
    else
      defaultentry(t[i]);
  }
}

uint8_t readscores(hsentry *t) {
  uint8_t buf[HSFILE];
  size_t got = 0;
  FILE *f = fopen(savepath("quintrel.sco"), "rb");
  if (f) {
    got = fread(buf, 1, HSFILE, f);
    fclose(f);
  }
  parsescores(buf, got, t);
  return f != nullptr;
}

void packscores(const hsentry *t, uint8_t *buf) {
  for (int i = 0; i < 10; i++) packentry(t[i], buf + i * HSREC);
}

// The original emptied the file and wrote it in place, so a crash or a full
// disk could leave a truncated table, and a table it could not write was lost
// without a word; the machine replaces it whole, or says why it could not.
uint8_t writescores(const hsentry *t) {
  uint8_t buf[HSFILE];
  packscores(t, buf);
  const char *why = pc_savefile("quintrel.sco", buf, sizeof buf);
  if (why) notsaved(why);
  return !why;
}

void notsaved(const char *why) {
  fflush(stdout);
  fprintf(stderr, "high scores not saved: %s\n", why);
}
