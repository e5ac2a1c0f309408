// The music flag and the background pattern, which nothing calls.
#include "drivers/misc.h"

#include "drivers/adlib.h"
#include "drivers/rnd.h"

namespace {
struct miscvars {
  uint8_t MUSICON = 0;
  uint16_t music_count = 0;
  uint8_t music_beat = 0;
};
miscvars MISC;  // the flag and the pattern's counters, their load values above
}  // namespace

uint8_t &MUSICON = MISC.MUSICON;
uint16_t &music_count = MISC.music_count;
uint8_t &music_beat = MISC.music_beat;

void resetmisc() { MISC = miscvars{}; }

void backgroundmusic() {
  music_count++;
  if (music_beat > 1) {
    if (music_beat == 5) {
      dodrum(3);
      music_beat = 0;
    } else {
      music_beat++;
    }
  }
  if (music_count % 20 == 0) {
    dodrum(3);
    music_beat++;
  }
  if (music_count % 10 == 0) {
    uint16_t note = (uint16_t)((int32_t)rand15() * 13 / 32768);
    dovoice(0, 5, note);
    dovoice(1, 4, note);
  }
}
