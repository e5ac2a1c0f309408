// Running the verifier on one replay: a process of its own in a scratch
// directory of its own, `VERIFIER --headless --replay FILE --max-ticks N`,
// killed (its whole process group) when it runs past the wall-time bound.
#pragma once
#include <cstdint>
#include <string>

#include "server/upload.h"

struct verify_config {
  std::string verifier;      // the program
  int64_t max_ticks = 720000;  // an hour of play
  double max_seconds = 120;  // wall time
  std::string scratch;       // a directory the jobs' scratch directories go in
};

// True with the result when the verifier ended with exit code 0 and printed
// a result line; else false with the reason the replay is rejected.
bool verify_replay(const verify_config &c, int64_t id, const std::string &body, verify_result &out, std::string &reason);
