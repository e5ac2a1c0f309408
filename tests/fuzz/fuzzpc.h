// The machine the fuzz targets run the graphics readers on: plain memory,
// ports that answer "in retrace", no time, files in a private directory, and
// a fatal error that unwinds back to the target instead of ending the run.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

struct fuzzfatal {
  std::string first, second;
};

// Writes bytes to the private directory as name; returns false on a host error.
bool fuzzwrite(const char *name, const uint8_t *data, size_t size);
// Puts the graphics module (and the machine's memory) back to its load state.
void fuzzreset();
