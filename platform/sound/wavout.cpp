// The headless audio sink: the mixed output as a 16-bit stereo WAV file. The
// samples are gathered and written some 0.37 s at a time (the file is
// unbuffered: a write each millisecond of sound would be a good part of a
// headless run), and the header brought up to date after every such block,
// so the file is whole whichever way the run ends; the close writes the
// rest. The file is one of the player's outputs (platform/machine/outfile.h):
// a write that fails ends it, said and removed.
#include <cstdio>
#include <vector>

#include "platform/machine/outfile.h"
#include "platform/sound/sounddev.h"

static FILE *WAVFILE;
static uint32_t WAVBYTES;  // sample data written so far
static std::vector<uint8_t> WAVBUF;  // sample data not yet written
static const size_t WAVBLOCK = 65536;

static void put32(uint8_t *p, uint32_t v) {
  for (int i = 0; i < 4; i++) p[i] = (uint8_t)(v >> (8 * i));
}

static void put16(uint8_t *p, uint16_t v) {
  p[0] = (uint8_t)v;
  p[1] = (uint8_t)(v >> 8);
}

// Whether the writes so far reached the file; the file is gone when not.
static bool written() {
  if (pc_out_check(WAVFILE)) return true;
  WAVFILE = nullptr;
  return false;
}

static void writeheader(int rate) {
  uint8_t h[44] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' ',
                   16, 0, 0, 0, 1, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 4, 0, 16, 0,
                   'd', 'a', 't', 'a', 0, 0, 0, 0};
  put32(h + 4, 36 + WAVBYTES);
  put32(h + 24, (uint32_t)rate);
  put32(h + 28, (uint32_t)rate * 4);
  put16(h + 32, 4);
  put32(h + 40, WAVBYTES);
  fwrite(h, 1, sizeof h, WAVFILE);
  written();
}

static void patchsizes() {
  uint8_t b[4];
  long end = ftell(WAVFILE);
  put32(b, 36 + WAVBYTES);
  fseek(WAVFILE, 4, SEEK_SET);
  fwrite(b, 1, 4, WAVFILE);
  put32(b, WAVBYTES);
  fseek(WAVFILE, 40, SEEK_SET);
  fwrite(b, 1, 4, WAVFILE);
  fseek(WAVFILE, end, SEEK_SET);
  written();
}

bool wavout_open(const char *path, int rate) {
  wavout_close();
  WAVFILE = pc_out_open(path, "the sound");
  if (!WAVFILE) return false;
  WAVBYTES = 0;
  WAVBUF.clear();
  writeheader(rate);
  return WAVFILE != nullptr;
}

// What is gathered, into the file, and the header after it.
static void flush() {
  if (!WAVFILE || WAVBUF.empty()) return;
  fwrite(WAVBUF.data(), 1, WAVBUF.size(), WAVFILE);
  bool ok = written();
  if (ok) WAVBYTES += (uint32_t)WAVBUF.size();
  WAVBUF.clear();
  if (ok) patchsizes();
}

void wavout_write(const int16_t *stereo, int frames) {
  if (!WAVFILE || frames <= 0) return;
  size_t at = WAVBUF.size();
  WAVBUF.resize(at + (size_t)frames * 4);
  for (int i = 0; i < frames * 2; i++) put16(&WAVBUF[at + (size_t)i * 2], (uint16_t)stereo[i]);
  if (WAVBUF.size() >= WAVBLOCK) flush();
}

void wavout_close() {
  if (!WAVFILE) return;
  flush();
  if (WAVFILE) patchsizes();
  if (WAVFILE) pc_out_close(WAVFILE);
  WAVFILE = nullptr;
  WAVBUF.clear();
}
