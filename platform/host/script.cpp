/*
 * Turns script text into pc_event records and such records back into script lines. script_load
 * reads a file and hands its text to script_parse, which skips blank and comment lines and gives
 * each other line to parse_line. Events are appended to the caller's vector in the order of the
 * lines, without sorting or comparing their ticks. script_line goes the other way, and in both
 * directions the screenshot and gamepad events are passed to the script_host functions.
 */
#include "platform/host/script.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <sstream>

#include "platform/os/os.h"
#include "platform/host/refuse.h"

// Scan codes of the keys of a US keyboard, by the character they give.
static int scan_of(int c) {
  // Keys in a row have consecutive scan codes, so a code is the row's first plus the position.
  // Both 'd' and 'D' stand at position 2 of the third row: 30 + 2 = 32. The two tables must stay
  // aligned column by column.
  static const char *rows[] = {"1234567890-=", "qwertyuiop[]", "asdfghjkl;'`", "\\zxcvbnm,./"};
  static const int first[] = {2, 16, 30, 43};
  static const char *shifted[] = {"!@#$%^&*()_+", "QWERTYUIOP{}", "ASDFGHJKL:\"~", "|ZXCVBNM<>?"};
  for (int r = 0; r < 4; r++) {
    const char *p = strchr(rows[r], c);
    // strchr also finds the terminating 0, so without the test of c a zero character would get a
    // scan code from the row's end.
    if (p && c) return first[r] + (int)(p - rows[r]);
    p = strchr(shifted[r], c);
    if (p && c) return first[r] + (int)(p - shifted[r]);
  }
  if (c == ' ') return 57;
  return 0;
}

bool script_keyname(const std::string &n, int &ascii, int &scan) {
  struct named {
    const char *name;
    int ascii, scan;
  };
  // Keys that give no character have ascii 0 and are told apart by scan code alone. f11 and f12
  // are listed here because their codes do not follow on from f10's 44h.
  static const named keys[] = {{"space", ' ', 57},  {"esc", 27, 1},     {"enter", 13, 28},
                               {"backspace", 8, 14}, {"tab", 9, 15},     {"up", 0, 0x48},
                               {"down", 0, 0x50},    {"left", 0, 0x4B},  {"right", 0, 0x4D},
                               {"home", 0, 0x47},    {"end", 0, 0x4F},   {"pgup", 0, 0x49},
                               {"pgdn", 0, 0x51},    {"ins", 0, 0x52},   {"del", 0, 0x53},
                               {"f11", 0, 0x85},     {"f12", 0, 0x86}};
  for (auto &k : keys)
    if (n == k.name) {
      ascii = k.ascii, scan = k.scan;
      return true;
    }
  // The length test lets a lone "f" through to the single-character case below, where it is the
  // letter.
  if (n.size() >= 2 && n.size() <= 3 && n[0] == 'f' && isdigit((unsigned char)n[1])) {
    int f = atoi(n.c_str() + 1);
    if (f >= 1 && f <= 10) {
      ascii = 0, scan = 0x3B + f - 1;
      return true;
    }
  }
  // A space or a control character is refused here; space, tab and the like go by their names in
  // the table.
  if (n.size() == 1 && n[0] > ' ' && n[0] < 127) {
    ascii = (unsigned char)n[0], scan = scan_of(n[0]);
    return true;
  }
  return false;
}

static bool bits(const std::string &s, int &b) {
  char *end;
  long v = strtol(s.c_str(), &end, 10);
  // *end refuses text after the number. A number too large for long is clamped by strtol and so
  // fails the range test. The accepted values cover combinations of three bits, such as 5 for the
  // first and third.
  if (s.empty() || *end || v < 1 || v > 7) return false;
  b = (int)v;
  return true;
}

// Long bad input is echoed cut short.
static std::string inquotes(const std::string &s) {
  const size_t most = 40;
  if (s.size() <= most) return "'" + s + "'";
  return "'" + s.substr(0, most) + "...' (" + std::to_string(s.size()) + " characters)";
}

// What follows the verb, without a comment: a '#' that starts a word starts
// one, after any verb. The key name of `key` is a word of its own, so
// `key #` types a '#'.
static std::string argument(const std::string &verb, std::string rest) {
  // For `key` the search starts behind the key name. With "# # note" it starts at 1, finds the
  // second '#' at 2, cuts there and trims the blank, leaving "#". In other verbs a '#' inside a
  // word, as in "a#b", stays.
  size_t from = 0;
  if (verb == "key") {
    size_t p = rest.find_first_of(" \t");
    from = p == std::string::npos ? rest.size() : p;
  }
  for (size_t i = from; i < rest.size(); i++)
    if (rest[i] == '#' && (i == 0 || rest[i - 1] == ' ' || rest[i - 1] == '\t')) {
      rest.resize(i);
      break;
    }
  while (!rest.empty() && (rest.back() == ' ' || rest.back() == '\t' || rest.back() == '\r')) rest.pop_back();
  return rest;
}

static bool parse_line(const std::string &line, std::vector<pc_event> &out, std::string &why) {
  std::istringstream in(line);
  long long tick;
  std::string verb;
  if (!(in >> tick) || tick < 0) return refuse(why, "a line starts with its tick, a number from 0");
  // Checked while the tick is still a long long, before it is stored in the event.
  if (tick > PC_MAXTICKS)
    return refuse(why, "tick " + std::to_string(tick) + " is beyond the last, " + std::to_string(PC_MAXTICKS));
  if (!(in >> verb)) return refuse(why, "a verb must follow the tick");
  std::string rest;
  std::getline(in, rest);
  size_t p = rest.find_first_not_of(" \t");
  // Blanks are stripped at both ends, so a `text` line cannot type leading or trailing spaces;
  // those need `key space`.
  rest = argument(verb, p == std::string::npos ? "" : rest.substr(p));
  pc_event e;
  e.tick = tick;
  if (verb == "key") {
    e.kind = EV_KEY;
    if (!script_keyname(rest, e.a, e.b)) return refuse(why, "unknown key name " + inquotes(rest));
    out.push_back(e);
  } else if (verb == "text") {
    if (rest.empty()) return refuse(why, "text wants a string");
    // All characters of the line share its tick: "10 text ab" makes two key events at tick 10,
    // kept in order by their place in the vector.
    for (char c : rest) {
      e.kind = EV_KEY;
      e.a = (unsigned char)c;
      e.b = scan_of(c);
      out.push_back(e);
    }
  } else if (verb == "mouse") {
    std::istringstream a(rest);
    int x, y;
    std::string extra;
    // Reading a further word must fail, so "10 20 30" is refused; a trailing comment has already
    // been cut off.
    if (!(a >> x >> y) || (a >> extra) || x < 0 || x > 639 || y < 0 || y > 199)
      return refuse(why, "mouse wants X (0-639) and Y (0-199)");
    e.kind = EV_MOUSE, e.a = x, e.b = y;
    out.push_back(e);
  } else if (verb == "down" || verb == "up") {
    e.kind = verb == "down" ? EV_DOWN : EV_UP;
    if (!bits(rest, e.a)) return refuse(why, verb + " wants button bits 1 to 7");
    out.push_back(e);
  } else if (verb == "shot" || verb == "dump") {
    if (rest.empty()) return refuse(why, verb + " wants a file name");
    e.kind = verb == "shot" ? EV_SHOT : EV_DUMP;
    e.file = rest;
    out.push_back(e);
  } else if (verb == "quit") {
    if (!rest.empty()) return refuse(why, "quit takes nothing");
    e.kind = EV_QUIT;
    out.push_back(e);
  } else if (verb == "screenshot" || verb == "pad" || verb == "padbutton") {
    if (!script_hostverb(verb, rest, e, why)) return false;
    out.push_back(e);
  } else {
    return refuse(why, "unknown verb " + inquotes(verb));
  }
  return true;
}

// The most a script may hold: its bytes as read, and the events they make
// (a `text` line makes one a character): an hour of live play is some hundred
// thousand; these keep a file that is no script from taking all memory.
static const size_t SCRIPT_MAXBYTES = 64u << 20;
static const size_t SCRIPT_MAXEVENTS = 4u << 20;

// Does not clear out: events are added behind those already there, and after a failure the ones
// from earlier lines remain.
bool script_parse(const std::string &text, std::vector<pc_event> &out, std::string &err) {
  std::istringstream in(text);
  std::string line;
  int n = 0;
  while (std::getline(in, line)) {
    n++;
    if (line.size() > SCRIPT_MAXLINE) {
      err = "script line " + std::to_string(n) + ": longer than " + std::to_string(SCRIPT_MAXLINE) + " characters";
      return false;
    }
    // Counting '\r' as blank lets empty lines of a file with CRLF endings be skipped.
    size_t first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos || line[first] == '#') continue;  // blank, or a comment line
    std::string why;
    if (!parse_line(line, out, why)) {
      err = "script line " + std::to_string(n) + ": " + why;
      return false;
    }
    // Tested after each line, so the vector can pass the limit by no more than one line's events,
    // which SCRIPT_MAXLINE bounds.
    if (out.size() > SCRIPT_MAXEVENTS) {
      err = "script line " + std::to_string(n) + ": more than " + std::to_string(SCRIPT_MAXEVENTS) + " events";
      return false;
    }
  }
  return true;
}

// Read without blocking (a FIFO, a device such as /dev/zero refused at once)
// and at most SCRIPT_MAXBYTES of it.
bool script_load(const char *file, std::vector<pc_event> &out, std::string &err) {
  if (os_filekind(file) == OS_DIR) {
    err = std::string("cannot read script ") + file + ": it is a directory";
    return false;
  }
  std::string text, why;
  if (!os_readsmall(file, text, why, SCRIPT_MAXBYTES, "a script")) {
    err = "cannot read script " + why;
    return false;
  }
  return script_parse(text, out, err);
}

std::string script_line(const pc_event &e) {
  std::string t = std::to_string(e.tick) + " ";
  switch (e.kind) {
    case EV_KEY: {
      static const struct { int a, s; const char *n; } named[] = {
          {' ', 57, "space"}, {27, 1, "esc"}, {13, 28, "enter"}, {8, 14, "backspace"}, {9, 15, "tab"},
          {0, 0x48, "up"}, {0, 0x50, "down"}, {0, 0x4B, "left"}, {0, 0x4D, "right"}, {0, 0x85, "f11"},
          {0, 0x86, "f12"}};
      // A key with a character is matched by that character whatever its scan code, one without by
      // its scan code. An Enter with another scan code is thus written as "enter" and reads back
      // with 28.
      for (auto &k : named)
        if (k.a == e.a && (k.a || k.s == e.b)) return t + "key " + k.n;
      // 3Bh to 44h are f1 to f10: 3Bh - 3Ah = 1.
      if (e.a == 0 && e.b >= 0x3B && e.b <= 0x44) return t + "key f" + std::to_string(e.b - 0x3A);
      if (e.a > ' ' && e.a < 127) return t + "key " + std::string(1, (char)e.a);
      // Written as a comment line, so script_parse skips it and the rest of the recording still
      // loads.
      return "# " + t + "key code " + std::to_string(e.a) + " not replayable";
    }
    case EV_MOUSE: return t + "mouse " + std::to_string(e.a) + " " + std::to_string(e.b);
    case EV_DOWN: return t + "down " + std::to_string(e.a);
    case EV_UP: return t + "up " + std::to_string(e.a);
    case EV_QUIT: return t + "quit";
    case EV_SHOT: return t + "shot " + e.file;
    case EV_DUMP: return t + "dump " + e.file;
    case EV_SNAP:
    case EV_PAD:
    case EV_PADBUTTON: return t + script_hostline(e);
  }
  return "";
}
