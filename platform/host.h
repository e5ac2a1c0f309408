// The other side of the virtual PC: what the backends, the devices and the
// tests see. The DOS program never includes this file.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

// ---- time ------------------------------------------------------------------
// The machine's clock counts PIT input periods (1193181 per second) from
// power-on. One script tick is 5965 of them (5 ms at the 200 Hz rate).
constexpr int64_t PC_PITHZ = 1193181;
constexpr int64_t PC_SCRIPTTICK = 5965;
// The last tick a script or --max-ticks may name: about 158 years of play,
// and far enough below the 64-bit range that every time computed from it
// (ticks * PC_SCRIPTTICK, and so on) stays inside it.
constexpr int64_t PC_MAXTICKS = 1000000000000LL;
// The machine's time now. Called by the devices that keep time (the FM chip as
// it is written), by the live input when it stamps an event, and by the tests.
int64_t pc_now();

// ---- devices ------------------------------------------------------------------
// A device claims a range of ports: in/out are then called, on the program's
// thread, for each inportb/outportb in it. Called by each device's install
// (PIT, VGA, DMA, DSP, OPL) when pc_reset powers the machine on.
typedef uint8_t (*port_in_t)(uint16_t port);
typedef void (*port_out_t)(uint16_t port, uint8_t value);
void pc_claim_ports(uint16_t lo, uint16_t hi, port_in_t in, port_out_t out);
// Tests: fn sees every byte the program writes to any port, before the device
// that claims the port. One watcher at a time; pc_reset removes it.
void pc_watch_ports(port_out_t fn);

// A device that produces something as time passes (the mixer, the DMA
// controller) is told each time the clock moves forward, with the old and new
// time. next_event() may name the next moment it wants to be woken at
// (INT64_MAX when it has none), so hlt() returns there. Both are called on the
// program's thread, from its waits and contact points. pc_add_clockuser is
// called by the sound devices' install at power-on.
struct pc_clockuser {
  void (*advance)(int64_t from, int64_t to);
  int64_t (*next_event)(int64_t now);
};
void pc_add_clockuser(pc_clockuser u);


// ---- input ---------------------------------------------------------------------
// EV_SNAP: the host's screenshot key; EV_PAD: a gamepad axis (a: pad_axisname
// index, b: -32768..32767); EV_PADBUTTON: a gamepad button (a: pad_buttonname
// index, b: 1 down, 0 up). See platform/gamepad.h.
enum pc_evkind { EV_KEY, EV_MOUSE, EV_DOWN, EV_UP, EV_QUIT, EV_SHOT, EV_DUMP, EV_SNAP, EV_PAD, EV_PADBUTTON };
struct pc_event {
  int64_t tick;      // script tick (5 ms) at which it reaches the program
  pc_evkind kind;
  int a = 0, b = 0;  // key: ascii, scan; mouse: x, y; down/up: bits
  std::string file;  // shot / dump target
};
// Queue an event: it is applied at the first 5 ms boundary at or after its
// tick, never in the middle of one, so a logged session replays exactly.
// Called by the live backends' pump for each host event (on the program's
// thread), and by the tests.
void pc_post(const pc_event &e);
// Queues an event a live backend took from the host: one the machine would
// take late goes in at its next boundary, strictly ahead, for one due now
// would reach the program in the middle of what it does between two waits,
// where a headless replay of it would not; a press and a release taken late
// together stay two ticks apart, so a quick click is never lost. Called by the
// live backends' pump
// (the window's and the page's) on the program's thread.
void pc_post_live(pc_event e);
// Queues many at once (a whole script), as if posted one by one in their
// order, in O(n log n). Called once by the script loader before the program
// starts.
void pc_post_all(std::vector<pc_event> events);
// The keyboard buffer and the mouse as the devices hold them. pc_key puts a
// key straight into the BIOS buffer, pc_mouse_set the position (640 x 200) and
// buttons; both are called by the machine when it applies an input event, and
// by the tests and the benchmark. pc_mouse_present (a driver loaded or not) and
// pc_keys_clear are called by the tests and the benchmark at set-up.
void pc_key(int ascii, int scan);
void pc_mouse_set(int x, int y, int buttons);
void pc_mouse_present(bool yes);
void pc_keys_clear();

// ---- hooks the program installs -----------------------------------------------
// Installed by the entry point before the program starts (the program itself
// never sees this file), and by tests. dump: writes the game state as name=value lines (the
// `dump` verb). quit: the player closed the window; called at a contact point.
// It may return, having put the quit off to a moment of its own.
void pc_set_dump_hook(void (*fn)(FILE *f));
// What the `dump` verb writes, now. Called by the verb and by the browser
// page's read-only hook, at a contact point or while the program waits.
void pc_dump(FILE *f);
void pc_set_quit_hook(void (*fn)());

// ---- quits the host asks for ------------------------------------------------------
// The host wants the program to end the player's way (the quit hook, as when
// the window is closed): a signal, the window destroyed from outside, the
// display lost. Safe from a signal handler and from any thread; the machine
// takes it at its next contact point as a quit event. A nonzero code is the
// exit code that quit then ends with (6 for a lost display).
void pc_request_quit(int code);
// Called by the machine at each contact point: whether a quit was asked for
// since the last call.
bool pc_quit_asked();
// Whether the host has asked for a quit at all, or the program has begun to
// end (it stays so): a backend's own hold on the machine (a hidden window's
// pause) lets go then.
bool pc_quitting();
// Called by pc_exit as the program begins to end.
void pc_leaving();
// The code asked for with the quit (0 when none): pc_exit ends a quit with it.
int pc_quit_code();
// SIGTERM, SIGINT, SIGHUP (the terminal closed) and SIGQUIT ask for the quit.
// Called by main() before the backend starts, so SDL leaves them to us.
void pc_catch_signals();

// ---- the backend ------------------------------------------------------------------
// What a backend gives the machine. Every entry is called on the program's
// thread, by the machine.
struct pc_backend {
  // Wait until the machine's clock reaches t (live: sleep; headless: jump).
  // Called by hlt() and the machine's own waits, each time with the next
  // moment something falls due.
  void (*wait_until)(int64_t t);
  // The current time (live: real time since the backend was attached, when the
  // machine's clock stands at 0; headless: the virtual clock). Called when a
  // live program has polled a long while without waiting.
  int64_t (*now)();
  // Called at every vertical retrace start while mode 13h is on: fb is
  // 320 x 200 indices, dac 768 six-bit values, both valid only for the call.
  void (*present)(const uint8_t *fb, const uint8_t *dac);
  // Collect host input into pc_post (live backends); may be null. Called after
  // every wait and, live, at every contact point.
  void (*pump)();
  // Mode switch: 0x13 graphics (open/show the window), 0x03 text (close it).
  // Called by the video BIOS when the program sets a mode.
  void (*video_mode)(int mode);
  // Mixed sound, interleaved stereo 16 bit at rate; may be null (silent).
  // Called by the mixer each time it has rendered a batch.
  void (*audio)(const int16_t *stereo, int frames, int rate);
  // Milliseconds of sound still queued; may be null. Called by pc_exit while
  // it lets the sound play out.
  int (*audio_queued_ms)();
  // Close the window and the audio device. Called once, by pc_exit.
  void (*shutdown)();
  // Writes what the window shows now as a PNG (live backends); may be null.
  // Called by the `shot` verb beside the screen's own shot.
  void (*windowshot)(const char *file);
};
// Attaches the backend. Called by a backend's start (headless_start,
// sdl_start) before the program runs, and by the tests and the benchmark.
void pc_set_backend(const pc_backend &b);
// The code the program is ending with, set by pc_exit before the backend's
// shutdown; the SDL backend, which ends the process itself, exits with it.
extern int PC_EXITCODE;

// ---- options -----------------------------------------------------------------------
struct pc_options {
  bool headless = false;
  bool fullscreen = false;
  bool grab = false;
  bool nosound = false;
  bool nomouse = false;
  bool exit_report = false;  // tell on stderr how the machine was left
  bool seed_given = false;
  uint32_t seed = 0;
  std::string data = ".";
  bool data_given = false;  // --data on the command line (else places_settle looks)
  std::string save;  // empty: the data directory
  int64_t max_ticks = -1;
  std::string script;
  std::string audio_out;
  std::string record;  // live: write the input log as a script
  std::string frame_log;  // live: one line per presented frame (for the benchmark)
  std::vector<std::string> env;  // NAME=VALUE for the program's environment
  // The player's settings (platform/settings.cpp): the settings file's values
  // unless the command line gave them (named in `given`).
  int scaling = 0;   // 0 sharp (integer, then smooth), 1 integer only, 2 smooth
  int aspect = 0;    // 0 4:3, 1 square pixels
  int volume = 100;  // percent, applied in the mixer
  double mouse_speed = 1.0;  // relative (grabbed) mouse motion
  bool gamepad = true;
  int winw = 960, winh = 720;  // the window's size at start
  std::string config;          // --config FILE
  bool noconfig = false;       // --no-config
  std::vector<std::string> given;
};
extern pc_options PCOPT;
// Splits argv into the platform's own double-dash options and the program's
// arguments. Returns false with a message in err for a bad option; sets
// help/version when asked. Called once by main(), first of all.
bool pc_parse_options(int argc, char **argv, std::vector<std::string> &progargs, std::string &err,
                      bool &help, bool &version);
extern const char *PC_HELP;
// Looks at --data and --save before the program starts: a data directory
// that is none, or a save directory the program cannot write in, is false
// with one line in err naming it and why. A bad --save with a usable data
// directory falls back to that, with a line in note. Called by main().
bool pc_check_dirs(std::string &err, std::string &note);
extern const char *PC_VERSION;

// ---- whole-machine reset, for tests ---------------------------------------------------
// Power-on state: memory cleared, BIOS vectors in place, PIT at 65536, the
// headless clock at 0 with no backend attached unless one is set afterwards.
// Called once by main() after the options, and by every test that starts a
// machine of its own.
void pc_reset();
// Counters the tests read (pc_getstats, at any time).
struct pc_stats {
  uint64_t eoi_writes;   // EOI commands written to port 20h by the program
  uint64_t bios1c_calls; // calls of the BIOS's own INT 1Ch routine
  uint64_t irq0;         // timer interrupts delivered
  int video_mode;        // current BIOS video mode
};
pc_stats pc_getstats();
// The PIT channel 0 divisor now in force (65536 for 0). Called by the
// runtime's delay and by the tests.
uint32_t pc_pit_divisor();
// The DAC's 768 six-bit values. Called by the machine for each present, and by
// the tests.
const uint8_t *pc_dac();
// The screen as the player sees it: 320 x 200 RGB, 8 bits a component.
// Called by the `shot` verb, and by the tests.
void pc_screen_rgb(uint8_t *rgb);
// Polls without the clock moving before the watchdog stops the run.
extern uint64_t PC_POLL_LIMIT;
// ... or the host's milliseconds it may spend polling with the clock still.
// Both are read at every contact point that finds the clock still; tests
// lower them.
extern int64_t PC_STALL_MS;
