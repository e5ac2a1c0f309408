// A fresh machine in mode 13h with the pages set up, and a private data and
// save directory for the files a test writes.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "game/reset.h"
#include "gfx/vga256.h"
#include "platform/machine/options.h"
#include "platform/machine/power.h"
#include "platform/pc.h"
#include "tests/harness.h"

struct gfxtest : ::testing::Test {
  std::string dir;
  pc_options saved;

  void SetUp() override {
    saved = PCOPT;
    dir = scratchdir("gfx");
    PCOPT.data = PCOPT.save = dir;
    fresh();
  }
  // The machine and the program new again, in mode 13h with the pages set
  // up; the directory stays. For a test that starts again at each case.
  static void fresh() {
    pc_reset();
    program_reset();
    initVGA256();
    setpages();
  }
  void TearDown() override {
    vga256reset();
    PCOPT = saved;
  }

  std::string path(const char *name) const { return dir + "/" + name; }
  void put(const char *name, const std::vector<uint8_t> &bytes) const { writebytes(path(name), bytes); }
  void puttext(const char *name, const std::string &s) const {
    put(name, std::vector<uint8_t>(s.begin(), s.end()));
  }
  std::vector<uint8_t> get(const char *name) const { return readbytes(path(name)); }

  static uint8_t *screen() { return MEM + 0xA0000; }
  static uint8_t &pix(int x, int y) { return screen()[y * 320 + x]; }
};

// A GD file: header 0, w/2, h/2, then the pixels (or a generated pattern).
inline std::vector<uint8_t> gdfile(int w, int h, const std::vector<uint8_t> &px) {
  // (made whole at its size: a 3-byte vector grown by insert is a false
  // -Warray-bounds of GCC 12 at -O3)
  std::vector<uint8_t> v(3 + px.size());
  v[1] = (uint8_t)(w / 2), v[2] = (uint8_t)(h / 2);
  std::copy(px.begin(), px.end(), v.begin() + 3);
  return v;
}
inline std::vector<uint8_t> pattern(int n, int seed = 1) {
  std::vector<uint8_t> v(n);
  for (int i = 0; i < n; i++) v[i] = (uint8_t)((i * 7 + seed) % 251 + 1);  // never 0
  return v;
}

// A fatal error: exit code 1 and the message line on standard output (sent
// to standard error in the child, where the death test reads it).
#define EXPECT_FATAL(stmt, regex)                                                 \
  EXPECT_EXIT(                                                                    \
      {                                                                           \
        dup2(2, 1);                                                               \
        stmt;                                                                     \
      },                                                                          \
      ::testing::ExitedWithCode(1), regex)
