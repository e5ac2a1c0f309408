// The platform's own double-dash options; every other argument goes to the
// program unchanged.
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/machine/clock.h"
#include "platform/machine/options.h"
#include "platform/host/options.h"
#include "platform/host/replay.h"
#include "platform/host/settings.h"

// QUIN_VERSION: the project's version, given by the build (CMakeLists.txt).
const char *PC_VERSION = "quintrel " QUIN_VERSION;
// Stands outside PCOPT, so giving that struct its defaults does not touch it; pc_parse_options
// clears it separately before it reads the arguments.
bool PC_HEADLESS;

// One string, joined from adjacent literals, and nothing ties it to the parser: an option added or
// renamed there needs its lines changed here by hand. The tick limit is spelled out as a number
// too, while the parser takes its own from PC_MAXTICKS. Options described here that
// pc_parse_options does not name itself go to settings_option.
const char *PC_HELP =
    "usage: quintrel [options] [program arguments]\n"
    "\n"
    "Program arguments (as on the DOS prompt):\n"
    "  !...            first argument starting with '!': no boot log, no splashes\n"
    "  -cirzo          a plain panel instead of the face gallery when a ship is lost\n"
    "\n"
    "Options:\n"
    "  --help          this text\n"
    "  --version       the version\n"
    "  --data DIR      where the data files are read (default: the current directory if they\n"
    "                  are there, else ../share/quintrel95 or data/ beside the binary)\n"
    "  --save DIR      where the score and swap files are written (default:\n"
    "                  $XDG_DATA_HOME/quintrel95; headless: the data directory)\n"
    "  --config FILE   read the settings from FILE (default: a live run reads\n"
    "                  $XDG_CONFIG_HOME/quintrel95/quintrel.cfg, written the first time)\n"
    "  --no-config     read no settings file (headless runs read none unless --config)\n"
    "  --fullscreen    start in desktop fullscreen (Alt+Enter toggles); --windowed: not\n"
    "  --window WxH    the window's size at start (kept in the settings at exit)\n"
    "  --scaling MODE  sharp (whole multiples, then smooth), integer (black borders), smooth\n"
    "  --aspect A      4:3 (as the monitors showed it) or square (square pixels)\n"
    "  --palette P     standard, or contrast: every text at 4.5:1 or more, nothing told apart\n"
    "                  by its hue alone\n"
    "  --volume N      loudness, 0 to 100\n"
    "  --grab          capture the mouse pointer (relative motion); --nograb: not\n"
    "  --mouse-speed X speed of a captured pointer, 0.1 to 10\n"
    "  --nogamepad     ignore gamepads (--gamepad: use one when plugged in)\n"
    "  --nosound       no audio device: the game runs silent\n"
    "  --nomouse       behave as if no mouse driver were installed\n"
    "  --env NAME=VAL  set a variable of the program's environment (e.g. BLASTER=A220 D1 T2)\n"
    "  --record FILE   write the session as a replay file (a script with a header) into FILE\n"
    "                  (the window keeps every game in replays/ of the save directory)\n"
    "  --replay FILE   play a replay: in the window on its recorded clock (space pauses,\n"
    "                  + and - change the speed, ESC stops); with --headless as fast as it\n"
    "                  can, printing its result (score=N level=N shots=N hits=N name=NAME);\n"
    "                  its own arguments, seed and score table, saves in a scratch directory\n"
    "                  (or in --save's)\n"
    "  --scores-server URL\n"
    "                  after a game in the window, send its replay to the world\n"
    "                  high-score table at URL (quintrel-scores) in the background; one\n"
    "                  line here says its rank; what cannot be sent is kept in unsent/\n"
    "                  of the save directory for the next start (not in the Windows build)\n"
    "  --frame-log F   write a line per presented frame to F: milliseconds since start, audio queued\n"
    "  --headless      no window, no audio device, a virtual clock\n"
    "  --seed N        the time of day the program seeds its random numbers with\n"
    "  --script FILE   input events for a headless run: lines 'TICK VERB ARGS'; verbs key,\n"
    "                  text, mouse, down, up, shot, dump, quit, screenshot, pad AXIS VALUE,\n"
    "                  padbutton NAME 0|1\n"
    "  --max-ticks N   stop with exit code 3 after N ticks of 5 ms (N at most 1000000000000)\n"
    "  --audio-out F   write the mixed sound of a headless run to the WAV file F\n"
    "  --exit-report   on exit, say on stderr how the timer was left (for tests)\n"
    "\n"
    "Keys, screen by screen:\n"
    "  boot log        any key or click goes on\n"
    "  title           1 fast, 2 normal, 3 slow; space or click plays; ESC or q leaves\n"
    "  play            mouse steers; left button (held) fires; right button: nuke;\n"
    "                  ESC ends the game; q quits; k loses a ship\n"
    "  ship lost       a key or a click goes on; so does a button held from firing\n"
    "                  when the mouse was last seen with no button down\n"
    "  defeat          a key or a click cuts the fire short\n"
    "  statistics      d boot log, c collision page, s point legend, h high scores\n"
    "                  (two keys back), m mushroom map; r new game; q quits; ESC, space\n"
    "                  or click: the table\n"
    "  name entry      type the name, Backspace, Enter or ESC; clicks do nothing\n"
    "  high scores     a key or a click goes back to the title\n"
    "  anywhere        Alt+O opens the options screen (arrows change, ESC closes and\n"
    "                  saves); Alt+Enter toggles fullscreen; PrintScreen saves a\n"
    "                  screenshot (in screenshots/ of the save directory); closing the\n"
    "                  window quits\n"
    "  gamepad         left stick or d-pad steers; A or the right trigger fires; B or the\n"
    "                  left trigger: nuke; Start is space; Back is ESC (pad_fire, pad_nuke,\n"
    "                  pad_space, pad_esc in the settings choose other buttons)\n"
    "\n"
    "A headless run without --max-ticks whose script is used up stops with exit\n"
    "code 5 when the program next waits for a key or a click.\n"
    "\n"
    "The window closed or destroyed, SIGTERM, SIGINT, SIGHUP and SIGQUIT are the\n"
    "player's quit: a name being typed is kept, the table written, the credits\n"
    "printed. So is a lost display, which then ends with exit code 6.\n"
    "\n"
    "Exit codes: 0 the player quit, 1 a fatal error or no usable display or\n"
    "directory, 2 a bad option or script, 3 --max-ticks reached, 4 a wait that\n"
    "never ends, 5 a headless script used up while the program waits for input,\n"
    "6 the display lost (after the player's quit), 7 an output file (--audio-out,\n"
    "--record, a dump, a shot, a screenshot) not written, where the run would\n"
    "have ended with 0, 3 or 5: a line said which file and why, and what was\n"
    "written of it is removed.\n";

// Accepts a string only when strtoll stops at its very end, so "12x" fails and "12" gives 12.
// Leading blanks and a sign are let through, and a number too large for a long long comes back as
// the nearest limit with true. The callers must therefore check the range themselves.
static bool number(const char *s, long long &v) {
  // The empty string needs its own test: strtoll would stop at once on the terminating 0, and the
  // test of *end would take that for a good 0.
  if (!s || !*s) return false;
  char *end;
  v = strtoll(s, &end, 10);
  return *end == 0;
}

// Goes through argv once, left to right. An option given twice keeps its last value, except --env,
// which adds up. On false the outputs and the globals hold whatever was read before the bad
// option, so the caller should use only err then.
bool pc_parse_options(int argc, char **argv, std::vector<std::string> &progargs, std::string &err,
                      bool &help, bool &version) {
  // The results live in globals, so each call first puts them back to their defaults; otherwise a
  // second call would inherit options from the one before.
  PCOPT = pc_options{};
  PC_HEADLESS = false;
  help = version = false;
  progargs.clear();
  // The replay's name is a global of its own, not a field of PCOPT, and has to be emptied by
  // itself.
  REPLAY_FILE.clear();
  // The program gets its own name as argument 0, as in any argv, so its real arguments start at 1.
  // With an argc of 0 the list stays empty.
  if (argc > 0) progargs.push_back(argv[0]);
  for (int i = 1; i < argc; i++) {
    std::string a = argv[i];
    // Anything without two leading dashes is the program's, such as -cirzo or !x, and so is a bare
    // "--", which is too short to name an option. That one does not end the options: a later
    // --headless is still read here. The program's arguments keep their order.
    if (a.size() < 3 || a.compare(0, 2, "--") != 0) {
      progargs.push_back(a);
      continue;
    }
    // Takes the argument after the option as its value and moves i onto it, so that the loop does
    // not read it again. With --data at 1 and its directory at 2, i becomes 2 and the loop goes on
    // at 3. The next argument is taken whatever it looks like, even with dashes in front.
    auto value = [&](std::string &out) {
      if (i + 1 >= argc) {
        err = a + " needs a value";
        return false;
      }
      out = argv[++i];
      return true;
    };
    std::string v;
    long long n;
    // --help and --version only raise their flags and the reading goes on, so a bad option further
    // along still makes the call return false. Names tested in this chain do not reach
    // settings_option.
    if (a == "--help") help = true;
    else if (a == "--version") version = true;
    else if (a == "--headless") PC_HEADLESS = true;
    else if (a == "--nosound") PCOPT.nosound = true;
    else if (a == "--nomouse") PCOPT.nomouse = true;
    else if (a == "--exit-report") PCOPT.exit_report = true;
    else if (a == "--data") { if (!value(PCOPT.data)) return false; PCOPT.data_given = true; }
    else if (a == "--save") { if (!value(PCOPT.save)) return false; }
    else if (a == "--script") { if (!value(PCOPT.script)) return false; }
    else if (a == "--audio-out") { if (!value(PCOPT.audio_out)) return false; }
    else if (a == "--record") { if (!value(PCOPT.record)) return false; }
    else if (a == "--replay") { if (!value(REPLAY_FILE)) return false; }
    else if (a == "--frame-log") { if (!value(PCOPT.frame_log)) return false; }
    else if (a == "--env") {
      if (!value(v)) return false;
      // Only the presence of an equals sign is checked. NAME= with nothing after it passes, and
      // further equals signs or blanks stay in the text, which is stored whole.
      if (v.find('=') == std::string::npos) { err = "--env wants NAME=VALUE"; return false; }
      PCOPT.env.push_back(v);
    } else if (a == "--seed") {
      // The order of the tests matters: value fills v, number turns it into n, and only then can n
      // be compared. A failure of any of them gives the same message, which replaces the one value
      // wrote. Twenty nines are clamped by strtoll to the largest long long and fall to the upper
      // bound.
      if (!value(v) || !number(v.c_str(), n) || n < 0 || n > 0xFFFFFFFFLL) {
        err = "--seed wants a number from 0 to 4294967295";
        return false;
      }
      // The check above leaves at most 4294967295, the largest uint32_t, so the cast loses
      // nothing.
      PCOPT.seed = (uint32_t)n;
      PCOPT.seed_given = true;
    } else if (a == "--max-ticks") {
      // Built like --seed, with the same need for its order. The bound and the message share
      // PC_MAXTICKS, so they cannot disagree; 0 and the limit itself are accepted.
      if (!value(v) || !number(v.c_str(), n) || n < 0 || n > PC_MAXTICKS) {
        err = "--max-ticks wants a number of ticks from 0 to " + std::to_string(PC_MAXTICKS);
        return false;
      }
      PCOPT.max_ticks = n;
    } else if (int used = settings_option(argc, argv, i, err)) {
      // A negative count is a bad setting, and err is left as settings_option set it. A count of 0
      // means the option is not one of its own, and falls to the unknown option below.
      if (used < 0) return false;
      // The count includes the option itself and the loop adds one more: an option with a value
      // uses 2, so i moves by 1 here and by 1 at the loop's end.
      i += used - 1;
    } else {
      // long bad input is echoed cut short
      err = "unknown option " + (a.size() > 40 ? a.substr(0, 40) + "..." : a) + " (see --help)";
      return false;
    }
  }
  return true;
}
