// Replay files: a recorded session as a script (platform/host/script.h) whose
// comment lines carry everything a replay needs, so that `quintrel --replay
// FILE` needs nothing else. Older readers skip the header as comments:
//
//   # a recorded session of quintrel 1.0.0; watch it with: quintrel --replay FILE (...)
//   # replay version=quintrel 1.0.0         the program that recorded it
//   # replay data=0123456789abcdef          the data set's hash (platform/host/datahash.h)
//   # replay seed=1766311500                the time of day the program was told
//   # replay started=20261221-101500        the local time it began (the file's name)
//   # replay arg=!                          each program argument, in order
//   # replay env=BLASTER=A220 I5 D1 T4      each environment variable the program sees
//   # replay nomouse=1                      no mouse driver (only when so)
//   # replay scores=51756e...               the score file as it was at the start, in
//                                           hex (at most its 170 bytes), or "none"
//   150 key space                           the events, one a line
//   ...
//   # replay end=24410                      the tick the session ended at
//   # replay exit=0                         its exit code
//   # replay result=score=1230 level=2 shots=96 hits=41 name=AB
//
// Values are the rest of the line, with bytes below 20h, 7Fh and up, and '%'
// written as %XX. Every bound below is checked as the file is read: a
// hostile file is refused with one line, never followed into a crash, a hang
// or all of memory.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/machine/events.h"

constexpr size_t REPLAY_MAXBYTES = 32u << 20;     // a file's size
constexpr size_t REPLAY_MAXEVENTS = 2000000;      // events (a 10-minute game has some 50000)
constexpr int64_t REPLAY_MAXTICKS = 8 * 3600 * 200;  // eight hours of play
constexpr size_t REPLAY_MAXARGS = 64, REPLAY_MAXVALUE = 1024;  // arguments and variables, and their length
constexpr size_t REPLAY_SCOREBYTES = 170;  // the score file the program reads

struct replay_header {
  std::string version;            // empty: the file has no header (an older recording)
  std::string data;               // 16 hex digits
  uint32_t seed = 0;
  std::string started;            // YYYYMMDD-HHMMSS, or empty
  std::vector<std::string> args;  // the program's arguments after its name
  std::vector<std::string> env;   // NAME=VALUE
  bool nomouse = false;
  bool scores_known = false;      // the file was there (scores holds its first bytes)
  std::vector<uint8_t> scores;
  // The trailer, written when the session ended (absent in one cut short).
  bool ended = false;
  int64_t end = 0;
  int exit = 0;
  std::string result;             // the line a headless replay prints
};

struct replay_file {
  replay_header h;
  std::vector<pc_event> events;
};

// Reads a whole file's text. False with one line in err ("line N: WHY", or
// the bound it passes) for a malformed or oversized one. A file without a
// `version` line has no header (h.version empty); one with it must name the
// data set and the seed.
bool replay_parse(const std::string &text, replay_file &out, std::string &err);
// Reads FILE (at most REPLAY_MAXBYTES, never blocking on a FIFO) and parses
// it; err names the file.
bool replay_load(const std::string &file, replay_file &out, std::string &err);

// The header's lines (the first line, then `# replay` lines), and the
// trailer's; each line ends in '\n'.
std::string replay_headertext(const replay_header &h);
std::string replay_trailertext(const replay_header &h);

// A value as it is written (%XX for the bytes that would break the line) and back.
std::string replay_escape(const std::string &s);
bool replay_unescape(const std::string &s, std::string &out);
