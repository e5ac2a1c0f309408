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
    "723 key space\n"
    "837 mouse 320 170\n"
    "937 down 1\n"
    "2537 key esc\n"
    "2637 up 1\n"
    "3637 key x\n"
    "3937 key space\n"
    "4237 text ab\n"
    "4287 key enter\n"
    "4337 key space\n"
    "4537 key q\n";
