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
int64_t pc_now();

// ---- devices ------------------------------------------------------------------
// A device claims a range of ports. in/out are called on the program's thread.
typedef uint8_t (*port_in_t)(uint16_t port);
typedef void (*port_out_t)(uint16_t port, uint8_t value);
void pc_claim_ports(uint16_t lo, uint16_t hi, port_in_t in, port_out_t out);
// Tests: fn sees every byte the program writes to any port, before the device
// that claims the port. One watcher at a time; pc_reset removes it.
void pc_watch_ports(port_out_t fn);

// A device that produces something as time passes (the mixer, the DMA
// controller) is told each time the clock moves forward, with the old and new
// time. next_event() may name the next moment it wants to be woken at
// (INT64_MAX when it has none), so hlt() returns there.
struct pc_clockuser {
  void (*advance)(int64_t from, int64_t to);
  int64_t (*next_event)(int64_t now);
};
void pc_add_clockuser(pc_clockuser u);


// ---- input ---------------------------------------------------------------------
enum pc_evkind { EV_KEY, EV_MOUSE, EV_DOWN, EV_UP, EV_QUIT, EV_SHOT, EV_DUMP };
struct pc_event {
  int64_t tick;      // script tick (5 ms) at which it reaches the program
  pc_evkind kind;
  int a = 0, b = 0;  // key: ascii, scan; mouse: x, y; down/up: bits
  std::string file;  // shot / dump target
};
// Queue an event: it is applied at the first 5 ms boundary at or after its
// tick, never in the middle of one, so a logged session replays exactly.
void pc_post(const pc_event &e);
// Queues many at once (a whole script), as if posted one by one in their
// order, in O(n log n).
void pc_post_all(std::vector<pc_event> events);
// Keyboard buffer and mouse, for the devices and the tests.
void pc_key(int ascii, int scan);  // straight into the BIOS buffer
void pc_mouse_set(int x, int y, int buttons);
void pc_mouse_present(bool yes);
void pc_keys_clear();

// ---- hooks the program installs -----------------------------------------------
// dump: writes the game state as name=value lines (the `dump` verb).
// quit: the player closed the window; called at a contact point. It may
// return, having put the quit off to a moment of its own.
void pc_set_dump_hook(void (*fn)(FILE *f));
// What the `dump` verb writes, now. Called by the verb and by the browser
// page's read-only hook, at a contact point or while the program waits.
void pc_dump(FILE *f);
void pc_set_quit_hook(void (*fn)());

// ---- the backend ------------------------------------------------------------------
struct pc_backend {
  // Wait until the machine's clock reaches t (live: sleep; headless: jump).
  void (*wait_until)(int64_t t);
  // The current time (live: real time; headless: the virtual clock).
  int64_t (*now)();
  // Called at every vertical retrace start: fb is 320 x 200 indices, dac 768
  // six-bit values.
  void (*present)(const uint8_t *fb, const uint8_t *dac);
  // Collect host input into pc_post (live backends); may be null.
  void (*pump)();
  // Mode switch: 0x13 graphics (open/show the window), 0x03 text (close it).
  void (*video_mode)(int mode);
  // Mixed sound, interleaved stereo 16 bit at rate; may be null (silent).
  void (*audio)(const int16_t *stereo, int frames, int rate);
  // Milliseconds of sound still queued (for the exit drain); may be null.
  int (*audio_queued_ms)();
  void (*shutdown)();
  // Writes what the window shows now as a PNG (live backends); may be null.
  void (*windowshot)(const char *file);
};
void pc_set_backend(const pc_backend &b);
// The code the program is ending with (set by pc_exit before the backend's shutdown).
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
// help/version when asked.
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
void pc_reset();
// Counters the tests read.
struct pc_stats {
  uint64_t eoi_writes;   // EOI commands written to port 20h by the program
  uint64_t bios1c_calls; // calls of the BIOS's own INT 1Ch routine
  uint64_t irq0;         // timer interrupts delivered
  int video_mode;        // current BIOS video mode
};
pc_stats pc_getstats();
// The PIT channel 0 divisor now in force (65536 for 0).
uint32_t pc_pit_divisor();
// The DAC's 768 six-bit values.
const uint8_t *pc_dac();
// The screen as the player sees it: 320 x 200 RGB, 8 bits a component.
void pc_screen_rgb(uint8_t *rgb);
// Polls without the clock moving before the watchdog stops the run.
extern uint64_t PC_POLL_LIMIT;
// ... or the host's milliseconds it may spend polling with the clock still.
extern int64_t PC_STALL_MS;
