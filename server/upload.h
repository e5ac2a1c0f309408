// What the score server reads of what it is sent, and of what its verifier
// prints: plain functions with no server under them, so that the fuzz target
// (tests/server/fuzz_upload.cpp) drives exactly the code the server runs.
// The server never takes a score from a replay file: it reads only the
// header's version (to file the result under) and checks that the body looks
// like a replay at all; the score is what the verifier printed.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

constexpr size_t UPLOAD_MAXBYTES_DEFAULT = 4u << 20;  // a body, unless --max-bytes says otherwise
constexpr size_t UPLOAD_MAXLINE = 64 * 1024;          // one line of a replay
constexpr size_t UPLOAD_HEADERLINES = 200;            // the header must show its version by then
constexpr size_t NAME_MAX_CHARS = 10;                 // a name in the table

struct upload_info {
  std::string version;  // the header's `# replay version=`, unescaped, at most 64 bytes
  std::string data;     // the header's `# replay data=` (16 hex digits)
  std::string hash;     // the game's hash (game_hash): two uploads with one hash are one game
};

// SHA-256 (64 hex digits) of what makes the game: its events and its `# replay`
// header lines, each line without a CR, with no comment lines, no blank lines
// and no trailer (`# replay end=`, `exit=`, `result=`: what the recording says
// happened, which the server does not read). The same bytes give the same
// hash; so does the same game with other comments or another claimed result.
std::string game_hash(const std::string &body);

// Checks a body: not empty, at most maxbytes, text (no NUL, no bytes below
// 20h but tab, CR and LF), lines at most UPLOAD_MAXLINE, and a header within
// its first UPLOAD_HEADERLINES lines naming the version and the data set.
// False with a short reason in why.
bool upload_check(const std::string &body, size_t maxbytes, upload_info &out, std::string &why);

// `?claim=N`: decimal digits only, at most 10 of them, at most 4294967295.
bool parse_claim(const std::string &s, int64_t &out);

// The verifier's result: the last line of its output that reads
// `score=N level=N shots=N hits=N name=NAME` (optionally followed by nothing
// else; NAME is the rest of the line, perhaps empty). ticks is filled when
// the line also carries `ticks=N` before name=, else left at -1.
struct verify_result {
  int64_t score = 0, level = 0, shots = 0, hits = 0, ticks = -1;
  std::string name;
};
bool parse_result(const std::string &output, verify_result &out);

// A name as the table shows it: printable ASCII only (anything else becomes
// '?'), cut to NAME_MAX_CHARS characters.
std::string clean_name(const std::string &s);
// Any text made safe for JSON and logs: printable ASCII, others as '?', cut to max.
std::string clean_text(const std::string &s, size_t max);

// The tick a replay's trailer says it ended at (`# replay end=N`), or -1.
int64_t replay_end_tick(const std::string &body);

// SHA-256 of bytes, as 64 lowercase hex digits.
std::string sha256_hex(const std::string &bytes);
