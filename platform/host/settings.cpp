/*
 * Keeps the player's settings in step between PCOPT, the settings file, the command line and the
 * options screen. One table drives it: each row reads a value from text into PCOPT and shows it as
 * text again, and the parser, the writer and the screen's steps go through those two functions.
 * The command line has to be read first, because it marks the names it set and settings_load then
 * leaves those alone. Loading also records the file in use, and the later saves do nothing without
 * one.
 */
#include "platform/host/settings.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/host/buttons.h"
#include "platform/machine/options.h"
#include "platform/os/os.h"

namespace {

// One setting: its name, what the file's comment says, how a value is read
// (false: the value is refused, and `want` says what was expected) and shown;
// and how the options screen steps it: through its values (in order, round
// at the ends), or by `by` from lo to hi. A setting with neither is not on
// the screen. Settings of one group (the buttons) never hold one value: a
// step onto another's value swaps the two.
struct setting {
  // A null comment puts the row straight under the one before it, as the pad buttons share one
  // comment. A comment of several lines carries its own "# " after each line break.
  const char *name, *comment, *want;
  // A refused value must leave PCOPT as it was: the parser's warning reports the value still in
  // force.
  bool (*read)(const std::string &v);
  std::string (*show)();
  // These must be the very strings show gives, since stepped finds the present value by comparing
  // text.
  const char *const *values = nullptr;
  int nvalues = 0;
  double lo = 0, hi = 0, by = 0;
  int group = 0;
};

// The comma does the assignment first and then gives true as the result; out is untouched when the
// word is unknown. Capitals are not matched, so "Yes" is refused.
bool yesno(const std::string &v, bool &out) {
  if (v == "yes" || v == "on" || v == "true" || v == "1") return out = true, true;
  if (v == "no" || v == "off" || v == "false" || v == "0") return out = false, true;
  return false;
}
std::string yn(bool b) { return b ? "yes" : "no"; }
const char *const YESNO[] = {"no", "yes"};

// Gives the index of the name, which is what PCOPT holds, so the order of a names array is part of
// the setting's meaning and must match the code that uses the number.
bool choice(const std::string &v, const char *const *names, int n, int &out) {
  for (int i = 0; i < n; i++)
    if (v == names[i]) return out = i, true;
  return false;
}
const char *const SCALINGS[] = {"sharp", "integer", "smooth"};
const char *const ASPECTS[] = {"4:3", "square"};
const char *const PALETTES[] = {"standard", "contrast"};
// Starts at 1 because 0 in a row means no group.
enum { BUTTONGROUP = 1, PADGROUP };

// The whole text has to be a decimal number in lo to hi. The empty text needs its own test,
// because strtol stops at once there and *end is already the terminator.
bool whole(const std::string &v, long lo, long hi, long &out) {
  char *end;
  // strtol sets errno on overflow but does not clear it on success, so a value left from earlier
  // would refuse a good number.
  errno = 0;
  long n = strtol(v.c_str(), &end, 10);
  if (v.empty() || *end || errno || n < lo || n > hi) return false;
  return out = n, true;
}

// "640x480" splits at the first x into 640 and 480. A second x stays in the height, where whole
// refuses it. Both halves are checked before either is stored, so a bad height does not leave a
// new width behind.
bool windowsize(const std::string &v, int &w, int &h) {
  size_t x = v.find('x');
  long a, b;
  if (x == std::string::npos || !whole(v.substr(0, x), 320, 16384, a) || !whole(v.substr(x + 1), 240, 16384, b))
    return false;
  return w = (int)a, h = (int)b, true;
}

const char PADWANT[] = "a, b, x, y, start, back, leftshoulder or rightshoulder";
// role is the index in PCOPT.padmap: 0 fire, 1 nuke, 2 space, 3 ESC, as the pad rows of the table
// pass it.
bool padread(const std::string &v, int role) { return choice(v, PADKEYNAMES, PADKEYS, PCOPT.padmap[role]); }
std::string padshow(int role) { return PADKEYNAMES[PCOPT.padmap[role]]; }
// A world table's address: http:// or https://, a host, then anything printable
// but a space; empty for none.
bool scoresurl(const std::string &v) {
  if (v.empty()) return true;
  // at is where the host begins, 7 or 8, or 0 when the text starts with neither scheme.
  size_t at = v.compare(0, 7, "http://") == 0 ? 7 : v.compare(0, 8, "https://") == 0 ? 8 : 0;
  if (!at || at == v.size() || v[at] == '/' || v[at] == ':' || v.size() > 512) return false;
  // Read as unsigned char, so that bytes from 0x80 up compare as large numbers and are refused
  // with the control characters and the space.
  for (unsigned char c : v)
    if (c <= ' ' || c >= 0x7f) return false;
  return true;
}

// The order here is the order of the written file, and a row's place is the index the options
// screen uses. The names are also spelled out in settings_option and settings_keep_window, so a
// renamed row has to be renamed there too.
const setting SETTINGS[] = {
    {"fullscreen", "Start in desktop fullscreen (Alt+Enter toggles): yes or no.", "yes or no",
     [](const std::string &v) { return yesno(v, PCOPT.fullscreen); }, [] { return yn(PCOPT.fullscreen); }, YESNO, 2},
    {"scaling",
     "How the 320 x 200 picture fills the window: sharp (whole multiples, then\n"
     "# smoothly to the window), integer (whole multiples only, black borders) or smooth.",
     "sharp, integer or smooth", [](const std::string &v) { return choice(v, SCALINGS, 3, PCOPT.scaling); },
     [] { return std::string(SCALINGS[PCOPT.scaling]); }, SCALINGS, 3},
    {"aspect", "The picture's shape: 4:3 (as a monitor of the time showed it) or square pixels.",
     "4:3 or square", [](const std::string &v) { return choice(v, ASPECTS, 2, PCOPT.aspect); },
     [] { return std::string(ASPECTS[PCOPT.aspect]); }, ASPECTS, 2},
    {"palette",
     "The colours: standard, or contrast (every text at 4.5:1 or more against its\n"
     "# ground, and nothing told apart by its hue alone).",
     "standard or contrast", [](const std::string &v) { return choice(v, PALETTES, 2, PCOPT.palette); },
     [] { return std::string(PALETTES[PCOPT.palette]); }, PALETTES, 2},
    {"volume", "Loudness of the sound, 0 to 100.", "a whole number from 0 to 100",
     [](const std::string &v) {
       // The store is atomic but relaxed: a thread loading the volume atomically gets a whole
       // value, with no promise about the order of other writes.
       long n;
       return whole(v, 0, 100, n) && (__atomic_store_n(&PCOPT.volume, (int)n, __ATOMIC_RELAXED), true);
     },
     [] { return std::to_string(PCOPT.volume); }, nullptr, 0, 0, 100, 5},
    {"grab", "Capture the mouse pointer (relative motion): yes or no.", "yes or no",
     [](const std::string &v) { return yesno(v, PCOPT.grab); }, [] { return yn(PCOPT.grab); }, YESNO, 2},
    {"mouse_speed", "Speed of a captured pointer, 0.1 to 10 (1: a sweep across the picture\n# sweeps the field).",
     "a number from 0.1 to 10",
     [](const std::string &v) {
       char *end;
       double d = strtod(v.c_str(), &end);
       // Written as a negated range so that "nan" is refused too: every comparison with it is
       // false.
       if (v.empty() || *end || !(d >= 0.1 && d <= 10)) return false;
       return PCOPT.mouse_speed = d, true;
     },
     [] {
       char b[32];
       // %g drops trailing zeros, so 1 shows as "1"; stepped formats the same way, and
       // settings_step compares the two texts.
       snprintf(b, sizeof b, "%g", PCOPT.mouse_speed);
       return std::string(b);
     },
     nullptr, 0, 0.1, 10, 0.1},
    {"gamepad", "Play with a gamepad when one is plugged in: yes or no.", "yes or no",
     [](const std::string &v) { return yesno(v, PCOPT.gamepad); }, [] { return yn(PCOPT.gamepad); }, YESNO, 2},
    {"fire_button", "The mouse button that fires (the game's left button): left, right or middle.",
     "left, right or middle", [](const std::string &v) { return choice(v, MOUSENAMES, MOUSE_BUTTONS, PCOPT.fire_button); },
     [] { return std::string(MOUSENAMES[PCOPT.fire_button]); }, MOUSENAMES, MOUSE_BUTTONS, 0, 0, 0, BUTTONGROUP},
    {"nuke_button", "The mouse button that sets off the nuke (the game's right button).", "left, right or middle",
     [](const std::string &v) { return choice(v, MOUSENAMES, MOUSE_BUTTONS, PCOPT.nuke_button); },
     [] { return std::string(MOUSENAMES[PCOPT.nuke_button]); }, MOUSENAMES, MOUSE_BUTTONS, 0, 0, 0, BUTTONGROUP},
    {"pad_fire",
     "The gamepad's buttons for fire (the right trigger fires too), the nuke (and the\n"
     "# left trigger), space and ESC: a, b, x, y, start, back, leftshoulder or rightshoulder.",
     PADWANT, [](const std::string &v) { return padread(v, 0); }, [] { return padshow(0); }, PADKEYNAMES, PADKEYS,
     0, 0, 0, PADGROUP},
    {"pad_nuke", nullptr, PADWANT, [](const std::string &v) { return padread(v, 1); }, [] { return padshow(1); },
     PADKEYNAMES, PADKEYS, 0, 0, 0, PADGROUP},
    {"pad_space", nullptr, PADWANT, [](const std::string &v) { return padread(v, 2); }, [] { return padshow(2); },
     PADKEYNAMES, PADKEYS, 0, 0, 0, PADGROUP},
    {"pad_esc", nullptr, PADWANT, [](const std::string &v) { return padread(v, 3); }, [] { return padshow(3); },
     PADKEYNAMES, PADKEYS, 0, 0, 0, PADGROUP},
    {"window", "The window's size at start, WIDTHxHEIGHT (the size you last gave it).",
     "WIDTHxHEIGHT, from 320x240 to 16384x16384",
     [](const std::string &v) { return windowsize(v, PCOPT.winw, PCOPT.winh); },
     [] { return std::to_string(PCOPT.winw) + "x" + std::to_string(PCOPT.winh); }},
    {"scores_server",
     "A world high-score table to send each game's replay to after the game, as\n"
     "# http://HOST:PORT or https://HOST/PATH (quintrel-scores); empty: none, nothing is sent.",
     "an http:// or https:// address, or nothing",
     [](const std::string &v) { return scoresurl(v) && ((PCOPT.scores_server = v), true); },
     [] { return PCOPT.scores_server; }},
};

// The pointer is into SETTINGS itself, so subtracting the array gives the row's index;
// settings_parse relies on that.
const setting *find(const std::string &name) {
  for (auto &s : SETTINGS)
    if (name == s.name) return &s;
  return nullptr;
}

bool given(const char *name) {
  return std::find(PCOPT.given.begin(), PCOPT.given.end(), name) != PCOPT.given.end();
}

// "\n" is not in the set because lines has already cut it off. Text of nothing but blanks gives
// "".
std::string trim(const std::string &s) {
  size_t a = s.find_first_not_of(" \t\r"), b = s.find_last_not_of(" \t\r");
  return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

// Set only once a file has been read or newly written, so a file that could not be read is not
// overwritten by a later save.
std::string FILE_IN_USE;

}  // namespace

// ---- the command line ---------------------------------------------------------------
int settings_option(int argc, char **argv, int i, std::string &err) {
  std::string a = argv[i];
  // Each of these settings has a pair of options that store opposite values in one field; given
  // twice, the later argument wins.
  struct flag { const char *opt, *name; bool *field; bool value; };
  const flag flags[] = {{"--fullscreen", "fullscreen", &PCOPT.fullscreen, true},
                        {"--windowed", "fullscreen", &PCOPT.fullscreen, false},
                        {"--grab", "grab", &PCOPT.grab, true},
                        {"--nograb", "grab", &PCOPT.grab, false},
                        {"--gamepad", "gamepad", &PCOPT.gamepad, true},
                        {"--nogamepad", "gamepad", &PCOPT.gamepad, false}};
  for (auto &f : flags)
    if (a == f.opt) {
      *f.field = f.value;
      // Without this mark settings_parse would put the file's value over the option's.
      PCOPT.given.push_back(f.name);
      return 1;
    }
  if (a == "--no-config") return PCOPT.noconfig = true, 1;
  const char *withvalue[][2] = {{"--scaling", "scaling"}, {"--aspect", "aspect"}, {"--palette", "palette"}, {"--volume", "volume"},
                                {"--mouse-speed", "mouse_speed"}, {"--window", "window"},
                                {"--scores-server", "scores_server"}, {"--config", ""}};
  for (auto &o : withvalue) {
    if (a != o[0]) continue;
    if (i + 1 >= argc) return err = a + " needs a value", -1;
    std::string v = argv[i + 1];
    if (!*o[1]) return PCOPT.config = v, 2;
    // The result is used without a null test, so each setting named in withvalue must have a row
    // in SETTINGS.
    const setting *s = find(o[1]);
    if (!s->read(v)) return err = a + " wants " + s->want, -1;
    PCOPT.given.push_back(o[1]);
    return 2;
  }
  return 0;
}

// ---- the file's text ------------------------------------------------------------------
// The byte-order mark some editors put at the start of a UTF-8 file: no part of
// the first line.
const char BOM[] = "\xEF\xBB\xBF";

// A text shorter than the mark compares unequal and gives 0.
static size_t bomsize(const std::string &text) { return text.compare(0, 3, BOM) == 0 ? 3 : 0; }

// The file's lines, each with its own line end ("\n", "\r\n", or none for a
// last line without one), the byte-order mark left out.
static std::vector<std::pair<std::string, std::string>> lines(const std::string &text) {
  std::vector<std::pair<std::string, std::string>> v;
  size_t at = bomsize(text);
  while (at < text.size()) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) {
      v.push_back({text.substr(at), ""});
      break;
    }
    // The test of end against at keeps an empty line from looking at the byte before its own
    // start, which for the first line would be outside the text.
    size_t cr = end > at && text[end - 1] == '\r' ? 1 : 0;
    // For "a=1\r\n" at is 0, end is 4 and cr is 1, so the line is the 3 bytes "a=1" and its end is
    // "\r\n".
    v.push_back({text.substr(at, end - cr - at), cr ? "\r\n" : "\n"});
    at = end + 1;
  }
  return v;
}

// The name a "name = value" line sets ("" for none), and its value.
static std::string nameof(const std::string &line, std::string *value = nullptr) {
  // The comment goes before the search for '=', so a setting that is commented out has no name. A
  // value therefore cannot hold a '#'.
  std::string code = line.substr(0, line.find('#'));
  size_t eq = code.find('=');
  if (eq == std::string::npos) return "";
  if (value) *value = trim(code.substr(eq + 1));
  return trim(code.substr(0, eq));
}

void settings_parse(const std::string &file, const std::string &text, std::vector<std::string> &warnings) {
  // Two passes: the first notes on which lines each setting stands, the second applies them,
  // because a line can be known as the last of its name only when the rest has been seen.
  auto all = lines(text);
  // A name given on more than one line: the last of them is the one read.
  std::vector<std::vector<int>> on(sizeof SETTINGS / sizeof *SETTINGS);
  for (size_t i = 0; i < all.size(); i++)
    if (const setting *s = find(nameof(all[i].first))) on[s - SETTINGS].push_back((int)i + 1);
  for (size_t i = 0; i < all.size(); i++) {
    int n = (int)i + 1;
    std::string line = trim(all[i].first.substr(0, all[i].first.find('#')));
    if (line.empty()) continue;
    std::string where = file + ":" + std::to_string(n) + ": ";
    std::string value, name = nameof(line, &value);
    // Tested on the line without its comment, so an '=' that stands only in the comment does not
    // count.
    if (line.find('=') == std::string::npos) {
      warnings.push_back(where + "expected 'name = value'");
      continue;
    }
    const setting *s = find(name);
    if (!s) {
      std::string known;
      for (auto &k : SETTINGS) known += std::string(known.empty() ? "" : ", ") + k.name;
      warnings.push_back(where + "unknown setting '" + name + "' (known: " + known + ")");
      continue;
    }
    // Never empty: the first pass recorded at least this line under the same setting.
    const std::vector<int> &lns = on[s - SETTINGS];
    if (n != lns.back()) continue;  // an earlier line of a name given again
    if (lns.size() > 1) {
      std::string list;
      for (size_t k = 0; k < lns.size(); k++)
        list += (k == 0 ? "" : k + 1 == lns.size() ? " and " : ", ") + std::to_string(lns[k]);
      warnings.push_back(where + s->name + " is given on lines " + list + "; line " + std::to_string(n) + " is used");
    }
    // Comes before the read, so a bad value in the file draws no warning when the command line
    // gave that setting.
    if (given(s->name)) continue;  // the command line has the last word
    std::string before = s->show();
    if (!s->read(value))
      warnings.push_back(where + s->name + " wants " + s->want + ", not '" + value + "'; using " +
                         (before.empty() ? "none" : before));
  }
}

std::string settings_text() {
  std::string t =
      "# Quintrel'95 settings: one 'name = value' a line; '#' starts a comment.\n"
      "# The command line overrides them for one run (quintrel --help).\n";
  for (auto &s : SETTINGS) {
    // An empty value is written as "name =", which the parser reads back as empty.
    std::string v = s.show();
    t += (s.comment ? "\n# " + std::string(s.comment) + "\n" : "") + s.name + (v.empty() ? " =" : " = " + v) + "\n";
  }
  return t;
}

// The original rewrote the first line of a name given twice (the read took the
// last) and every line it rewrote lost its "\r"; here the line read is the one
// set, the others of the name go, and every line keeps its own end.
std::string settings_replace(const std::string &text, const std::string &name, const std::string &value) {
  // With window set to 800x600, the lines "window = 320x240", "grab = no", "window = 640x480"
  // become "grab = no", "window = 800x600": the last one is set in its place and the earlier one
  // goes.
  auto all = lines(text);
  int last = -1;
  for (size_t i = 0; i < all.size(); i++)
    if (nameof(all[i].first) == name) last = (int)i;
  std::string eol = all.empty() || all[0].second.empty() ? "\n" : all[0].second;  // the file's own
  // lines leaves the byte-order mark out, so it has to be put back here or a rewrite would lose
  // it.
  std::string out = text.substr(0, bomsize(text));
  for (size_t i = 0; i < all.size(); i++) {
    if ((int)i == last) out += name + " = " + value + all[i].second;
    else if (nameof(all[i].first) != name) out += all[i].first + all[i].second;
  }
  if (last < 0) {
    if (!all.empty() && all.back().second.empty()) out += eol;  // a last line without an end gets one
    out += name + " = " + value + eol;
  }
  return out;
}

// ---- files --------------------------------------------------------------------------------
bool settings_read(const std::string &file, std::string &text, std::string &err, size_t limit) {
  bool ok = os_readsmall(file, text, err, limit, "a settings file");
  for (size_t i = 0; ok && i < text.size(); i++) {
    unsigned char c = (unsigned char)text[i];
    // Bytes from 0x80 up pass, so UTF-8 in comments or values is accepted; a NUL or another
    // control byte refuses the file. Clearing ok also ends the loop.
    if (c < 0x20 && c != '\n' && c != '\r' && c != '\t') err = file + ": not a text file", ok = false;
  }
  return ok;
}

bool settings_write(const std::string &file, const std::string &text, std::string &err) {
  // os_replace_file gives null on success and the reason otherwise.
  const char *why = os_replace_file(file, text.data(), text.size());
  if (why) err = std::string("cannot write ") + why;
  return !why;
}

// ---- the run's file ------------------------------------------------------------------------
void settings_load(const pc_backend &b) {
  // Cleared first, so that each early return below leaves the run without a file to save to.
  FILE_IN_USE.clear();
  std::string file = PCOPT.config;
  if (file.empty()) {
    // Reached only without --config, so a file named there is read even when --no-config is given
    // as well.
    if (PCOPT.noconfig || !b.confighome) return;
    std::string dir = b.confighome();
    if (dir.empty()) return;
    file = dir + "/quintrel.cfg";
    if (!os_exists(file)) {
      pc_options run = PCOPT;  // the file gets the defaults, not this run's options
      // settings_text shows whatever PCOPT holds, so PCOPT is reset for that one call and then put
      // back. Otherwise a first run with --fullscreen would make fullscreen the lasting setting.
      PCOPT = pc_options{};
      std::string text = settings_text(), err;
      PCOPT = run;
      // When the folder cannot be made the write is not tried and err is still empty, which is how
      // the message tells the two failures apart.
      if (!os_mkdirs(dir) || !settings_write(file, text, err))
        fprintf(stderr, "quintrel: %s\n", err.empty() ? ("cannot make " + dir).c_str() : err.c_str());
      else FILE_IN_USE = file;
      // Nothing to parse: the file just written holds the defaults, and PCOPT has those plus the
      // command line's options.
      return;
    }
  }
  std::string text, err;
  if (!settings_read(file, text, err)) {
    fprintf(stderr, "quintrel: %s; using the defaults\n", err.c_str());
    return;
  }
  std::vector<std::string> warnings;
  settings_parse(file, text, warnings);
  const size_t most = 10;  // a file of nothing but bad lines says so in a few
  for (size_t i = 0; i < warnings.size() && i < most; i++) fprintf(stderr, "quintrel: %s\n", warnings[i].c_str());
  // With 13 warnings the first 10 are printed and this line counts the other 3.
  if (warnings.size() > most)
    fprintf(stderr, "quintrel: %s: %zu more lines like these\n", file.c_str(), warnings.size() - most);
  FILE_IN_USE = file;
}

void settings_keep_window(int w, int h) {
  // The lower bounds are those of windowsize, so that a size too small to be read back is not
  // written.
  if (FILE_IN_USE.empty() || w < 320 || h < 240) return;
  std::string text, err;
  if (!settings_read(FILE_IN_USE, text, err)) return;
  std::string now = settings_replace(text, "window", std::to_string(w) + "x" + std::to_string(h));
  // An unchanged size leaves the file alone.
  if (now != text && !settings_write(FILE_IN_USE, now, err)) fprintf(stderr, "quintrel: %s\n", err.c_str());
}

// ---- the options screen's list ----------------------------------------------------------
static const int NSETTINGS = (int)(sizeof SETTINGS / sizeof *SETTINGS);

// Lists the rows that can be stepped; window and scores_server have neither values nor a step and
// stay out.
std::vector<int> settings_listed() {
  std::vector<int> v;
  for (int i = 0; i < NSETTINGS; i++)
    if (SETTINGS[i].nvalues || SETTINGS[i].by > 0) v.push_back(i);
  return v;
}

const char *settings_name(int i) { return i >= 0 && i < NSETTINGS ? SETTINGS[i].name : ""; }

std::string settings_show(int i) { return i >= 0 && i < NSETTINGS ? SETTINGS[i].show() : ""; }

// The value a step of dir from now gives.
static std::string stepped(const setting &s, int dir) {
  // Works from the shown text, so one routine serves names and numbers alike; it changes nothing
  // in PCOPT.
  std::string now = s.show();
  if (s.nvalues) {
    int at = 0;
    while (at < s.nvalues && now != s.values[at]) at++;
    // % keeps the sign of a negative number in C++, hence the second round: from index 0 down
    // among 3 values, (-1 % 3 + 3) % 3 is 2, the last.
    return s.values[((at + dir) % s.nvalues + s.nvalues) % s.nvalues];
  }
  // on the steps' grid from lo, within lo and hi
  double v = strtod(now.c_str(), nullptr), k = std::round((v - s.lo) / s.by) + dir;
  // A volume of 52 lies nearest grid step 10, so up gives step 11, or 55, and down gives step 9,
  // or 45. From 100 up, 105 is cut to 100, and settings_step sees no change.
  double n = std::min(s.hi, std::max(s.lo, s.lo + k * s.by));
  char b[32];
  // Rounding to a multiple of by clears the small errors of sums in binary, so 0.1 steps show as
  // "1.1" and the like.
  snprintf(b, sizeof b, "%g", std::round(n / s.by) * s.by);
  return b;
}

bool settings_step(int i, int dir) {
  if (i < 0 || i >= NSETTINGS || !dir) return false;
  const setting &s = SETTINGS[i];
  if (!s.nvalues && !(s.by > 0)) return false;
  // The old value is taken before the read, as the swap below has to hand it on.
  std::string was = s.show(), now = stepped(s, dir);
  if (now == was || !s.read(now)) return false;
  // Runs after s has its new value. If fire_button goes from left to right while nuke_button holds
  // right, nuke_button is given left.
  for (const setting &o : SETTINGS)
    if (&o != &s && s.group && o.group == s.group && o.show() == now) o.read(was);
  return true;
}

const std::string &settings_file() { return FILE_IN_USE; }

bool settings_save(const std::vector<std::string> &names, std::string &err) {
  if (FILE_IN_USE.empty() || names.empty()) return true;
  std::string text, why;
  if (!settings_read(FILE_IN_USE, text, why)) text.clear();  // gone meanwhile: the lines alone
  // Every name is put into this one text, so they reach the file together in a single write; names
  // not in the table are passed over.
  std::string now = text;
  for (auto &n : names)
    if (const setting *s = find(n)) now = settings_replace(now, n, s->show());
  // text stays as it was read, which lets a save that changes nothing skip the write.
  if (now == text) return true;
  if (!settings_write(FILE_IN_USE, now, err)) return err = FILE_IN_USE + ": " + err, false;
  return true;
}

bool settings_set(const std::string &name, const std::string &value) {
  const setting *s = find(name);
  return s && s->read(value);
}

// Gives "sharp|integer|smooth" for scaling and "0..100/5" for volume; a row without steps, or an
// index out of range, gives "".
std::string settings_steps(int i) {
  if (i < 0 || i >= NSETTINGS) return "";
  const setting &s = SETTINGS[i];
  std::string t;
  for (int k = 0; k < s.nvalues; k++) t += std::string(k ? "|" : "") + s.values[k];
  if (s.by > 0) {
    char b[64];
    snprintf(b, sizeof b, "%g..%g/%g", s.lo, s.hi, s.by);
    t = b;
  }
  return t;
}
