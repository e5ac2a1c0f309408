// Raw 16-bit stereo recordings (SDL's disk driver's file, a sink's monitor
// read by parec), read back for what was heard.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/sound/sound.h"

// The recording's frames that are not silence, and their zero crossings a
// second (a tone's pitch), of the left channel.
inline void rawheard(const std::string &raw, size_t &frames, double &hz) {
  FILE *f = fopen(raw.c_str(), "rb");
  std::vector<int16_t> out;
  int16_t fr[2];
  while (f && fread(fr, sizeof fr, 1, f) == 1)
    if (fr[0] || fr[1]) out.push_back(fr[0]);
  if (f) fclose(f);
  int crossings = 0;
  for (size_t i = 1; i < out.size(); i++) crossings += (out[i - 1] < 0) != (out[i] < 0);
  frames = out.size();
  hz = out.empty() ? 0 : crossings / 2.0 * SOUND_RATE / (double)out.size();
}
