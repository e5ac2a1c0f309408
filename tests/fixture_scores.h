// A full high-score table for the tests that start from one.
#pragma once
#include <cstring>
#include <vector>

#include "game/highscore.h"

// Ten records scored 1000, 900, ... 100 at levels 1 to 10, named AAAAAAAAAA,
// BBBBBBBBBB, ..., each with the speed mark given, as the score file holds them.
inline std::vector<uint8_t> tentable(char mark) {
  std::vector<uint8_t> v(HSFILE);
  for (int i = 0; i < 10; i++) {
    hsentry e;
    memset(e.name, 'A' + i, 10);
    e.name[10] = 0;
    e.score = 1000 - 100 * i;
    e.level = (uint8_t)(i + 1);
    e.mark = mark;
    packentry(e, v.data() + HSREC * i);
  }
  return v;
}

// A headless game (--seed 3, '!') played to a result that enters the table at
// level 1, normal speed (410 for "AB"): the fire ended with x, the name "ab"
// typed, and quit; the script for --script.
inline const char *const ABGAME =
    "700 key space\n"
    "800 mouse 320 170\n"
    "900 down 1\n"
    "2500 key esc\n"
    "2600 up 1\n"
    "3600 key x\n"
    "3900 key space\n"
    "4200 text ab\n"
    "4250 key enter\n"
    "4300 key space\n"
    "4500 key q\n";
