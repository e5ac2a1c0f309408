// The score-file reader on arbitrary file contents: the file read and the
// bytes parsed agree, every record the bytes hold comes back byte for byte
// (the name's terminator at byte 10 aside), the rest is the default entry,
// and a table written and read back is the same table.
#include <cstring>

#include "game/highscore.h"
#include "tests/fuzz/fuzzpc.h"

static bool same(const hsentry &x, const hsentry &y) {
  return !memcmp(x.name, y.name, 11) && x.score == y.score && x.level == y.level && x.mark == y.mark;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  if (!fuzzwrite("quintrel.sco", data, size)) return 0;
  hsentry parsed[10], read[10], again[10];
  parsescores(data, size < (size_t)HSFILE ? size : (size_t)HSFILE, parsed);
  if (!readscores(read)) __builtin_trap();
  for (int i = 0; i < 10; i++) {
    if (!same(parsed[i], read[i]) || read[i].name[10] != 0) __builtin_trap();
    uint8_t rec[HSREC];
    packentry(read[i], rec);
    if ((size_t)(i + 1) * HSREC <= size) {
      uint8_t want[HSREC];
      memcpy(want, data + i * HSREC, HSREC);
      want[10] = 0;
      if (memcmp(rec, want, HSREC) != 0) __builtin_trap();
    } else {
      hsentry d;
      defaultentry(d);
      if (!same(read[i], d)) __builtin_trap();
    }
  }
  if (!writescores(read) || !readscores(again)) __builtin_trap();
  for (int i = 0; i < 10; i++)
    if (!same(read[i], again[i])) __builtin_trap();
  return 0;
}
