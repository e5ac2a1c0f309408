// The music flag and the background pattern, which nothing calls.
#include "drivers/misc.h"

#include "drivers/adlib.h"
#include "drivers/rnd.h"

uint8_t MUSICON;
uint16_t music_count;
uint8_t music_beat;

void resetmisc() {
  MUSICON = 0;
  music_count = 0;
  music_beat = 0;
}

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
