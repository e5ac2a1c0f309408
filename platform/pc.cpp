// The virtual PC's core: ports, vectors, the interrupt flag and the clock
// that every contact point brings up to date.
#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <iterator>
#include <string>
#include <vector>

#include "platform/gamepad.h"
#include "platform/machine.h"
#include "platform/pc.h"
#include "platform/screenshot.h"
#include "platform/script.h"
#include "platform/sound.h"

int64_t NOW;
uint64_t PC_POLL_LIMIT = 20000000;
int64_t PC_STALL_MS = 10000;

static pc_backend BACKEND;
static bool HAVE_BACKEND;

struct portrange {
  uint16_t lo, hi;
  port_in_t in;
  port_out_t out;
};
static std::vector<portrange> PORTS;
// For each port, 1 + the index in PORTS of the first range that takes it in
// that direction (0: none), so an access finds its device in one look.
static uint16_t INMAP[65536], OUTMAP[65536];
static std::vector<pc_clockuser> CLOCKUSERS;
static int64_t CLOCKUSERS_AT;  // time up to which the clock users were told

static isr_t VECT[256];
static bool IFLAG = true;
static bool IN_ISR;
static bool IRQ0_PENDING;
static int64_t IRQ0_NEXT;  // the next timer interrupt
static uint64_t POLLS;
static pc_stats STATS;
static std::deque<pc_event> EVENTS;  // kept in tick order
static void (*DUMP_HOOK)(FILE *);
static void (*QUIT_HOOK)();
static bool QUITTING;

// ---- time ---------------------------------------------------------------------
int64_t pc_now() { return NOW; }
bool pc_live() { return HAVE_BACKEND && BACKEND.now && !PCOPT.headless; }

static void tell_clockusers(int64_t to) {
  if (to <= CLOCKUSERS_AT) return;
  int64_t from = CLOCKUSERS_AT;
  CLOCKUSERS_AT = to;
  for (auto &u : CLOCKUSERS)
    if (u.advance) u.advance(from, to);
}

// ---- events -----------------------------------------------------------------------
void pc_post(const pc_event &e) {
  auto it = std::upper_bound(EVENTS.begin(), EVENTS.end(), e.tick,
                             [](int64_t t, const pc_event &x) { return t < x.tick; });
  EVENTS.insert(it, e);
}

// The tick the last live button event went in at.
static int64_t LIVE_BUTTON = INT64_MIN / 2;

void pc_post_live(pc_event e) {
  int64_t next = pc_now() / PC_SCRIPTTICK + 1;
  if (e.tick < next) e.tick = next;
  // A press and its release taken late together still reach the program as a
  // click: two ticks apart at least, not at one boundary where the button
  // would be seen up again before anything looked at it.
  if (e.kind == EV_DOWN || e.kind == EV_UP) {
    if (e.tick < LIVE_BUTTON + 2) e.tick = LIVE_BUTTON + 2;
    LIVE_BUTTON = e.tick;
  }
  pc_post(e);
}

void pc_dump(FILE *f) {
  if (DUMP_HOOK) DUMP_HOOK(f);
  fprintf(f, "tick=%lld\n", (long long)(NOW / PC_SCRIPTTICK));
}

void pc_post_all(std::vector<pc_event> events) {
  std::stable_sort(events.begin(), events.end(),
                   [](const pc_event &x, const pc_event &y) { return x.tick < y.tick; });
  std::deque<pc_event> merged;
  std::merge(EVENTS.begin(), EVENTS.end(), events.begin(), events.end(), std::back_inserter(merged),
             [](const pc_event &x, const pc_event &y) { return x.tick < y.tick; });
  EVENTS.swap(merged);
}

static void write_dump(const std::string &file) {
  FILE *f = fopen(file.c_str(), "w");
  if (!f) {
    fprintf(stderr, "cannot write dump %s\n", file.c_str());
    return;
  }
  pc_dump(f);
  fclose(f);
}

// --record: every event as it reaches the machine, with its tick, as a script.
static FILE *RECORD;
extern uint32_t PC_TIMEOFDAY;
static void record(const pc_event &e) {
  if (PCOPT.record.empty()) return;
  if (!RECORD) {
    RECORD = fopen(PCOPT.record.c_str(), "w");
    if (!RECORD) {
      fprintf(stderr, "quintrel: cannot write %s\n", PCOPT.record.c_str());
      PCOPT.record.clear();
      return;
    }
    fprintf(RECORD, "# a recorded session; replay it with: quintrel --headless --seed %u --script FILE\n",
            PC_TIMEOFDAY);
  }
  pc_event r = e;
  r.tick = NOW / PC_SCRIPTTICK;
  fprintf(RECORD, "%s\n", script_line(r).c_str());
  fflush(RECORD);
}

static void apply_event(const pc_event &e) {
  record(e);
  switch (e.kind) {
    case EV_KEY: pc_key(e.a, e.b); break;
    case EV_MOUSE:
    case EV_DOWN:
    case EV_UP: {
      int x, y, b;
      mouse_state(&x, &y, &b);
      if (e.kind == EV_MOUSE) x = e.a, y = e.b;
      else b = e.kind == EV_DOWN ? (b | e.a) : (b & ~e.a);
      pc_mouse_set(x, y, b);
      break;
    }
    case EV_SHOT:
      png_write_screen(e.file.c_str());
      if (HAVE_BACKEND && BACKEND.windowshot) BACKEND.windowshot((e.file + ".window.png").c_str());
      break;
    case EV_DUMP: write_dump(e.file); break;
    case EV_SNAP: screenshot_take(); break;
    case EV_PAD: pad_axis(e.a, e.b); break;
    case EV_PADBUTTON: pad_button(e.a, e.b != 0); break;
    case EV_QUIT:
      if (!QUIT_HOOK || QUITTING) pc_exit(0);
      QUITTING = true;
      QUIT_HOOK();  // normally does not return; if it does, the program put the quit off
      QUITTING = false;
      break;
  }
}

static int64_t next_event_time() {
  int64_t t = INT64_MAX;
  if (!EVENTS.empty()) t = std::max<int64_t>(EVENTS.front().tick * PC_SCRIPTTICK, NOW);
  return t;
}

// ---- interrupt delivery ---------------------------------------------------------------
static void deliver_irq0() {
  IRQ0_PENDING = false;
  STATS.irq0++;
  IN_ISR = true;
  if (VECT[8]) VECT[8]();
  IN_ISR = false;
}

static void check_limit() {
  if (PCOPT.max_ticks >= 0 && NOW > PCOPT.max_ticks * PC_SCRIPTTICK) {
    fflush(stdout);
    printf("tick limit reached\n");
    pc_exit(3);
  }
}

static int64_t RET_NEXT;  // the next retrace start

void pc_set_irq0_next(int64_t t) { IRQ0_NEXT = t; }

// The next moment something falls due: an input event, a retrace start or the
// timer interrupt. A wait (waking) does not wake for the timer while
// interrupts are off; the tick still falls due and waits, pending, for enable().
static int64_t next_due(bool waking) {
  int64_t t = std::min(RET_NEXT, next_event_time());
  if (IFLAG || !waking) t = std::min(t, IRQ0_NEXT);
  return t;
}

// Handles, in time order, everything that fell due up to NOW. At one moment
// input comes first, then the retrace, then the timer interrupt, so the tick
// that follows an input event sees it.
static void deliver_due() {
  if (IN_ISR) return;
  if (pc_quit_asked()) {
    pc_event q;
    q.tick = (NOW + PC_SCRIPTTICK - 1) / PC_SCRIPTTICK;  // at the next 5 ms boundary, as input is
    q.kind = EV_QUIT;
    pc_post(q);
  }
  for (;;) {
    int64_t t = next_due(false);
    if (t > NOW) break;
    tell_clockusers(t);
    if (t == next_event_time()) {
      pc_event e = EVENTS.front();
      EVENTS.pop_front();
      apply_event(e);
    } else if (t == RET_NEXT) {
      RET_NEXT = vga_next_start(t);
      if (HAVE_BACKEND && BACKEND.present && vga_mode() == 0x13) BACKEND.present(MEM + 0xA0000, pc_dac());
    } else {
      IRQ0_NEXT = pit_next_irq(t);
      IRQ0_PENDING = true;
      if (IFLAG) deliver_irq0();
    }
  }
  if (IRQ0_PENDING && IFLAG) deliver_irq0();
  tell_clockusers(NOW);
  check_limit();
}

// The machine's clock moves only inside waits, live as well as headless: a
// live wait sleeps until real time has caught up with it. What the program
// computes between two waits takes no machine time, so a live session and
// its headless replay see the same ticks at the same points.
static void sync_time() {
  // A live program that polls without waiting is not left frozen: after many
  // polls the clock jumps to real time.
  if (pc_live() && POLLS > 100000) {
    int64_t t = BACKEND.now();
    if (t > NOW) NOW = t;
    POLLS = 0;
  }
}

// The watchdog's message names the contact point: what, or the port when
// what is null (its name is made only for the message, never on every access).
static void stalled(const char *what, int port) {
  char name[32];
  if (!what) snprintf(name, sizeof name, "port %03Xh", port), what = name;
  fflush(stdout);
  fprintf(stderr, "the program polled %s %llu times without time passing (a wait loop without hlt?)\n", what,
          (unsigned long long)POLLS);
  pc_exit(4);
}

static void contact(const char *what, int port) {
  int64_t before = NOW;
  sync_time();
  if (HAVE_BACKEND && BACKEND.pump && pc_live()) BACKEND.pump();
  if (NOW == before) {
    // Headless, a wait that forgot hlt() never ends: stop it after very many
    // polls, or after 10 s of the host's time with the clock standing still
    // (a slow loop polls less often).
    static std::chrono::steady_clock::time_point since;
    if (++POLLS == 1) since = std::chrono::steady_clock::now();
    bool stuck = POLLS > PC_POLL_LIMIT;
    if (!stuck && (POLLS & 0xFF) == 0)
      stuck = std::chrono::steady_clock::now() - since > std::chrono::milliseconds(PC_STALL_MS);
    if (stuck && !pc_live()) stalled(what, port);
  } else {
    POLLS = 0;
  }
  deliver_due();
}

void pc_contact(const char *what) { contact(what, -1); }

// ---- the program's view -------------------------------------------------------------
// One step of a wait: the backend waits (or the clock jumps) to t, at least
// one period on, then input is collected and what fell due delivered.
static void wait_step(int64_t t) {
  if (t <= NOW) t = NOW + 1;
  if (HAVE_BACKEND && BACKEND.wait_until) BACKEND.wait_until(t);
  NOW = std::max(NOW, t);
  POLLS = 0;
  if (HAVE_BACKEND && BACKEND.pump) BACKEND.pump();
  deliver_due();
}

void hlt() {
  int64_t t = std::min(next_due(true), vga_next_edge(NOW));
  for (auto &u : CLOCKUSERS)
    if (u.next_event) t = std::min(t, u.next_event(NOW));
  if (PCOPT.max_ticks >= 0) t = std::min(t, (PCOPT.max_ticks + 1) * PC_SCRIPTTICK);
  if (t == INT64_MAX) t = NOW + PC_SCRIPTTICK;
  wait_step(t);
}

void pc_wait_until(int64_t t) {
  while (NOW < t) wait_step(std::min(t, next_due(true)));
}

void pc_inputwait() {
  if (!PCOPT.headless || PCOPT.max_ticks >= 0 || !EVENTS.empty()) return;
  fflush(stdout);
  printf("script used up: the program waits for input that will not come\n");
  pc_exit(5);
}

void disable() { IFLAG = false; }
void enable() {
  IFLAG = true;
  pc_contact("enable()");
}

isr_t getvect(int n) { return VECT[n & 255]; }
void setvect(int n, isr_t h) { VECT[n & 255] = h; }

static port_out_t PORTWATCH;
void pc_watch_ports(port_out_t fn) { PORTWATCH = fn; }
void pc_claim_ports(uint16_t lo, uint16_t hi, port_in_t in, port_out_t out) {
  uint16_t at = (uint16_t)(PORTS.size() + 1);
  PORTS.push_back({lo, hi, in, out});
  for (uint32_t p = lo; p <= hi; p++) {
    if (in && !INMAP[p]) INMAP[p] = at;
    if (out && !OUTMAP[p]) OUTMAP[p] = at;
  }
}
void pc_add_clockuser(pc_clockuser u) { CLOCKUSERS.push_back(u); }

void outportb(uint16_t port, uint8_t value) {
  if (PORTWATCH) PORTWATCH(port, value);
  if (uint16_t at = OUTMAP[port]) PORTS[at - 1].out(port, value);
  contact(nullptr, port);
}
uint8_t inportb(uint16_t port) {
  contact(nullptr, port);
  if (uint16_t at = INMAP[port]) return PORTS[at - 1].in(port);
  return 0xFF;
}

// INT 10h: the video BIOS, only what the program uses (set and get mode).
static void int10(REGS16 *r) {
  uint8_t ah = r->ax >> 8;
  if (ah == 0x00) {
    vga_setmode(r->ax & 0x7F);
    STATS.video_mode = vga_mode();
    if (HAVE_BACKEND && BACKEND.video_mode) BACKEND.video_mode(vga_mode());
  } else if (ah == 0x0F) {
    r->ax = (uint16_t)((vga_mode() == 0x13 ? 40 : 80) << 8 | vga_mode());
    r->bx &= 0x00FF;
  }
}

void int86(int n, REGS16 *in, REGS16 *out) {
  REGS16 r = *in;
  if (n == 0x10) int10(&r);
  else if (n == 0x33) {
    if (VECT[0x33]) mouse_int33(&r);
  }
  *out = r;
  pc_contact(n == 0x33 ? "INT 33h" : "INT 10h");
}

// ---- hooks, backend, stats ---------------------------------------------------------------
void pc_set_dump_hook(void (*fn)(FILE *)) { DUMP_HOOK = fn; }
void pc_set_quit_hook(void (*fn)()) { QUIT_HOOK = fn; }
void pc_set_backend(const pc_backend &b) {
  BACKEND = b;
  HAVE_BACKEND = true;
  // The clock is not set from the backend's: live or headless, the machine
  // starts at 0, so a recorded session and its replay agree to the tick.
  CLOCKUSERS_AT = NOW;
}
const pc_backend *pc_get_backend() { return HAVE_BACKEND ? &BACKEND : nullptr; }

pc_stats pc_getstats() { return STATS; }
void pc_count_eoi() { STATS.eoi_writes++; }
void pc_count_bios1c() { STATS.bios1c_calls++; }

// The BIOS's timer routine (IRQ 0): counts the day's ticks and calls the user
// tick vector 1Ch. The virtual interrupt controller does not wait for an
// acknowledgement, so the BIOS's own one is left out; the program's are counted.
static void bios_int08() {
  uint32_t *ticks = (uint32_t *)(MEM + 0x46C);
  (*ticks)++;
  if (VECT[0x1C]) VECT[0x1C]();
}
// The BIOS's own user-tick routine: does nothing (we count its calls).
static void bios_int1c() { pc_count_bios1c(); }
static void mouse_entry() {}
bool pc_vector1c_is_bios() { return VECT[0x1C] == bios_int1c; }

void bios_set_mouse_vector() { VECT[0x33] = mouse_present() ? mouse_entry : nullptr; }
void bios_install() {
  for (auto &v : VECT) v = nullptr;
  VECT[0x08] = bios_int08;
  VECT[0x1C] = bios_int1c;
  bios_set_mouse_vector();
}

void pc_reset() {
  PORTS.clear();
  memset(INMAP, 0, sizeof INMAP);
  memset(OUTMAP, 0, sizeof OUTMAP);
  PORTWATCH = nullptr;
  CLOCKUSERS.clear();
  EVENTS.clear();
  LIVE_BUTTON = INT64_MIN / 2;
  NOW = 0;
  CLOCKUSERS_AT = 0;
  IFLAG = true;
  IN_ISR = false;
  IRQ0_PENDING = false;
  POLLS = 0;
  STATS = pc_stats{};
  DUMP_HOOK = nullptr;
  QUIT_HOOK = nullptr;
  QUITTING = false;
  HAVE_BACKEND = false;
  BACKEND = pc_backend{};
  memset(MEM, 0, sizeof MEM);
  heap_reset();
  pit_reset();
  IRQ0_NEXT = pit_next_irq(0);
  vga_reset();
  RET_NEXT = vga_next_start(-1);
  STATS.video_mode = vga_mode();
  kbd_reset();
  mouse_poweron();
  bios_install();
  pc_install_devices();
}

void pc_install_devices() {
  pit_install();
  vga_install();
  sound_devices_install();
  pad_install();
}
