// Replay files (see replayfile.h): the header and trailer lines, and the
// events through the script parser, a line at a time so that no bound is
// passed by more than one line's worth.
#include "platform/host/replayfile.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/host/refuse.h"
#include "platform/host/script.h"
#include "platform/os/os.h"

static const char HEX[] = "0123456789abcdef";

// The percent sign is escaped too, so that replay_unescape gives back exactly the same bytes. A
// newline becomes %0a, which keeps a value on its one line. The loop takes unsigned chars, or
// bytes from 0x80 up could be negative and index HEX wrongly.
std::string replay_escape(const std::string &s) {
  std::string out;
  for (unsigned char c : s) {
    if (c < 0x20 || c >= 0x7F || c == '%') {
      out += '%';
      out += HEX[c >> 4];
      out += HEX[c & 15];
    } else {
      out += (char)c;
    }
  }
  return out;
}

static int hexdigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool replay_unescape(const std::string &s, std::string &out) {
  out.clear();
  for (size_t i = 0; i < s.size(); i++) {
    if (s[i] != '%') {
      out += s[i];
      continue;
    }
    // Both digits must lie within the string, and the second is looked at only when the first is
    // good. "%4" at the end is refused, and "%41" gives 4 * 16 + 1 = 65, an A.
    int hi = i + 2 < s.size() ? hexdigit(s[i + 1]) : -1, lo = hi >= 0 ? hexdigit(s[i + 2]) : -1;
    if (lo < 0) return false;
    out += (char)(hi * 16 + lo);
    i += 2;
  }
  return true;
}

// Digits only, from 0 to most (most itself far from INT64_MAX).
static bool number(const std::string &s, int64_t most, int64_t &v) {
  if (s.empty()) return false;
  v = 0;
  for (char c : s) {
    // Tested before the multiplication, so v never passes most or overflows. With most 255 and v
    // 25, a 5 passes (250 / 10 = 25), but a 6 is refused (249 / 10 = 24).
    if (c < '0' || c > '9' || v > (most - (c - '0')) / 10) return false;
    v = v * 10 + (c - '0');
  }
  return true;
}

// One `# replay KEY=VALUE` line into the header; seen holds the keys given
// once already.
static bool headerline(const std::string &line, replay_header &h, std::vector<std::string> &seen, std::string &why) {
  // Split at the first equals sign only, so that the value of an env line can hold its own, as in
  // env=NAME=VALUE.
  size_t eq = line.find('=');
  if (eq == std::string::npos) return refuse(why, "a replay line is KEY=VALUE");
  std::string key = line.substr(0, eq), raw = line.substr(eq + 1), v;
  if (!raw.empty() && raw.back() == '\r') raw.pop_back();
  // An escaped byte takes three characters, so a raw text over three times the bound cannot fit
  // and is refused before it is decoded. The decoded size is then held to the bound itself.
  if (raw.size() > 3 * REPLAY_MAXVALUE || !replay_unescape(raw, v) || v.size() > REPLAY_MAXVALUE)
    return refuse(why, key.size() > 16 ? "a value too long" : key + ": a value too long or badly escaped");
  bool many = key == "arg" || key == "env";
  static const char *const ONCE[] = {"version", "data", "seed", "started", "nomouse", "scores", "end", "exit", "result"};
  bool known = many;
  for (const char *k : ONCE) known |= key == k;
  if (!known) return true;  // a later version's; its version line refuses it anyway
  if (!many) {
    for (auto &k : seen)
      if (k == key) return refuse(why, key + " given twice");
    seen.push_back(key);
  }
  int64_t n;
  if (key == "version") {
    if (v.empty()) return refuse(why, "version: empty");
    h.version = v;
  } else if (key == "data") {
    // HEX has only the lower-case digits, so upper-case ones are refused here, though hexdigit
    // would read them.
    if (v.size() != 16 || v.find_first_not_of(HEX) != std::string::npos) return refuse(why, "data: 16 hex digits");
    h.data = v;
  } else if (key == "seed") {
    if (!number(v, 0xFFFFFFFFLL, n)) return refuse(why, "seed: a number from 0 to 4294967295");
    h.seed = (uint32_t)n;
  } else if (key == "started") {
    h.started = v;
  } else if (key == "arg") {
    if (h.args.size() >= REPLAY_MAXARGS) return refuse(why, "more than " + std::to_string(REPLAY_MAXARGS) + " arguments");
    h.args.push_back(v);
  } else if (key == "env") {
    if (h.env.size() >= REPLAY_MAXARGS) return refuse(why, "more than " + std::to_string(REPLAY_MAXARGS) + " variables");
    if (v.find('=') == std::string::npos || v[0] == '=') return refuse(why, "env: NAME=VALUE");
    h.env.push_back(v);
  } else if (key == "nomouse") {
    if (v != "0" && v != "1") return refuse(why, "nomouse: 0 or 1");
    h.nomouse = v == "1";
  } else if (key == "scores") {
    h.scores.clear();
    // "none" means there was no score file to record, while an empty value means one that was
    // there with no bytes; replay_setup creates the file only in the second case.
    h.scores_known = v != "none";
    if (h.scores_known) {
      if (v.size() % 2 || v.size() > 2 * REPLAY_SCOREBYTES || v.find_first_not_of(HEX) != std::string::npos)
        return refuse(why, "scores: none, or up to 170 bytes in hex");
      // Two digits make a byte, the high one first: "2f" is 2 * 16 + 15 = 47. The even length
      // checked above keeps i + 1 inside the string.
      for (size_t i = 0; i < v.size(); i += 2) h.scores.push_back((uint8_t)(hexdigit(v[i]) * 16 + hexdigit(v[i + 1])));
    }
  } else if (key == "end") {
    if (!number(v, REPLAY_MAXTICKS, n)) return refuse(why, "end: a tick from 0 to " + std::to_string(REPLAY_MAXTICKS));
    h.end = n;
    // Kept apart from the tick because an end at tick 0 is valid, and because a recording that was
    // broken off has no trailer.
    h.ended = true;
  } else if (key == "exit") {
    if (!number(v, 255, n)) return refuse(why, "exit: a code from 0 to 255");
    h.exit = (int)n;
  } else {  // result
    h.result = v;
  }
  return true;
}

static bool parseline(const std::string &line, replay_file &out, std::vector<std::string> &seen, std::string &why) {
  static const char TAG[] = "# replay ";
  // The tag counts only at the very start of a line, its closing zero left out of the length. With
  // a space before it, the line is an ordinary comment and is skipped below.
  if (line.compare(0, sizeof TAG - 1, TAG) == 0) return headerline(line.substr(sizeof TAG - 1), out.h, seen, why);
  size_t first = line.find_first_not_of(" \t\r");
  if (first == std::string::npos || line[first] == '#') return true;
  // The parser adds to the events already read, so only those from here on need their ticks
  // checked.
  size_t before = out.events.size();
  if (!script_parse(line, out.events, why)) {
    size_t colon = why.find(": ");  // "script line 1: WHY"
    if (colon != std::string::npos) why = why.substr(colon + 2);
    return false;
  }
  if (out.events.size() > REPLAY_MAXEVENTS)
    return refuse(why, "more than " + std::to_string(REPLAY_MAXEVENTS) + " events");
  // An hour is 720000 ticks, which is 200 a second.
  for (size_t i = before; i < out.events.size(); i++)
    if (out.events[i].tick > REPLAY_MAXTICKS)
      return refuse(why, "tick " + std::to_string(out.events[i].tick) + " is past the " +
                             std::to_string(REPLAY_MAXTICKS / 720000) + " hours a replay may last");
  return true;
}

// On failure out is left empty, never half filled, and err names the line, counted from 1. The
// last line needs no newline.
bool replay_parse(const std::string &text, replay_file &out, std::string &err) {
  out = replay_file{};
  if (text.size() > REPLAY_MAXBYTES) return refuse(err, "larger than " + std::to_string(REPLAY_MAXBYTES >> 20) + " MiB");
  std::vector<std::string> seen;
  size_t at = 0;
  for (int n = 1; at < text.size(); n++) {
    size_t nl = text.find('\n', at);
    if (nl == std::string::npos) nl = text.size();
    std::string why;
    // The length is checked before the line is copied out or parsed.
    bool ok = nl - at <= SCRIPT_MAXLINE
                  ? parseline(text.substr(at, nl - at), out, seen, why)
                  : refuse(why, "longer than " + std::to_string(SCRIPT_MAXLINE) + " characters");
    if (!ok) {
      out = replay_file{};
      return refuse(err, "line " + std::to_string(n) + ": " + why);
    }
    at = nl + 1;
  }
  // A file with no version passes here, as a plain script does, and replay_setup turns it away by
  // that empty version. The seed is looked up among the keys seen because 0 is a valid seed and
  // could not be told from a missing one.
  if (!out.h.version.empty() && (out.h.data.empty() || std::find(seen.begin(), seen.end(), "seed") == seen.end())) {
    out = replay_file{};
    return refuse(err, "the header names no data set or no seed");
  }
  return true;
}

bool replay_load(const std::string &file, replay_file &out, std::string &err) {
  std::string text, why;
  if (!os_readsmall(file, text, why, REPLAY_MAXBYTES, "a replay")) return refuse(err, "replay " + why);
  if (!replay_parse(text, out, why)) return refuse(err, "replay " + file + ": " + why);
  return true;
}

// An argument as a POSIX shell takes it back, for the first line's hint.
static std::string quoted(const std::string &a) {
  if (!a.empty() && a.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_.,/=+-") ==
                        std::string::npos)
    return a;
  std::string q = "'";
  // Within single quotes a shell takes everything literally but the quote itself, so that one
  // closes the string, adds an escaped quote and opens it again. Escaping first keeps a newline in
  // an argument from ending the comment line, at the price that the hint then shows %0a for it.
  for (char c : replay_escape(a)) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Writes what headerline reads back. The first line is only a hint for people: it lacks the replay
// tag, so parseline skips it as a comment.
std::string replay_headertext(const replay_header &h) {
  std::string args;
  for (auto &a : h.args) args += " " + quoted(a);
  std::string t = "# a recorded session of " + replay_escape(h.version) +
                  "; watch it with: quintrel --replay FILE (or as a script: quintrel --headless --seed " +
                  std::to_string(h.seed) + " --script FILE" + args + ")\n";
  // Values go through replay_escape here, so none can begin a line of its own and pass for another
  // key or an event.
  auto line = [&](const char *key, const std::string &v) { t += std::string("# replay ") + key + "=" + replay_escape(v) + "\n"; };
  line("version", h.version);
  line("data", h.data);
  line("seed", std::to_string(h.seed));
  if (!h.started.empty()) line("started", h.started);
  for (auto &a : h.args) line("arg", a);
  for (auto &e : h.env) line("env", e);
  if (h.nomouse) line("nomouse", "1");
  std::string hex;
  // Lower-case digits, high one first, as headerline demands.
  for (uint8_t b : h.scores) hex += HEX[b >> 4], hex += HEX[b & 15];
  line("scores", h.scores_known ? hex : "none");
  return t;
}

// Written after the events, which the parser allows since it takes tagged lines anywhere. An empty
// result is left out, and replay.cpp then compares only the exit codes.
std::string replay_trailertext(const replay_header &h) {
  std::string t = "# replay end=" + std::to_string(h.end) + "\n# replay exit=" + std::to_string(h.exit) + "\n";
  if (!h.result.empty()) t += "# replay result=" + replay_escape(h.result) + "\n";
  return t;
}
