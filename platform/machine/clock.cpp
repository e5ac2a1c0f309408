// The machine's clock and what it delivers: the waits, the contact points
// that bring it up to date, the timer interrupt, the retrace and the input
// events in time order, and the watchdog for a wait without hlt().
#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <vector>

#include "platform/machine/machine.h"

int64_t NOW;
uint64_t PC_POLL_LIMIT = 20000000;
int64_t PC_STALL_MS = 10000;

static std::vector<pc_clockuser> CLOCKUSERS;
static int64_t CLOCKUSERS_AT;  // time up to which the clock users were told
static bool IFLAG = true;
static bool IN_ISR;
static bool IRQ0_PENDING;
static int64_t IRQ0_NEXT;  // the next timer interrupt
static int64_t RET_NEXT;   // the next retrace start
static int64_t RET_LAST;   // the last one delivered (-1: none yet)
static uint64_t POLLS;

pc_options PCOPT;
pc_backend BACKEND;
bool HAVE_BACKEND;

void pc_set_backend(const pc_backend &b) {
  BACKEND = b;
  HAVE_BACKEND = true;
  // The clock is not set from the backend's: live or headless, the machine
  // starts at 0, so a recorded session and its replay agree to the tick.
  CLOCKUSERS_AT = NOW;
}
const pc_backend *pc_get_backend() { return HAVE_BACKEND ? &BACKEND : nullptr; }

int64_t pc_now() { return NOW; }
bool pc_live() { return HAVE_BACKEND && BACKEND.now; }

void pc_add_clockuser(pc_clockuser u) { CLOCKUSERS.push_back(u); }

bool pc_sound_busy() {
  for (auto &u : CLOCKUSERS)
    if (u.busy && u.busy()) return true;
  return false;
}

static void tell_clockusers(int64_t to) {
  if (to <= CLOCKUSERS_AT) return;
  int64_t from = CLOCKUSERS_AT;
  CLOCKUSERS_AT = to;
  for (auto &u : CLOCKUSERS)
    if (u.advance) u.advance(from, to);
}

// ---- interrupt delivery ---------------------------------------------------------------
static void deliver_irq0() {
  IRQ0_PENDING = false;
  STATS.irq0++;
  IN_ISR = true;
  if (isr_t h = getvect(8)) h();
  IN_ISR = false;
}

__attribute__((noinline, cold)) static void limit_reached() {
  fflush(stdout);
  printf("tick limit reached\n");
  pc_exit(3);
}

static inline void check_limit() {
  if (PCOPT.max_ticks >= 0 && NOW > PCOPT.max_ticks * PC_SCRIPTTICK) limit_reached();
}

void pc_set_irq0_next(int64_t t) { IRQ0_NEXT = t; }

// The next moment something falls due: an input event, a retrace start or the
// timer interrupt. A wait (waking) does not wake for the timer while
// interrupts are off; the tick still falls due and waits, pending, for enable().
static int64_t next_due(bool waking) {
  int64_t t = std::min(RET_NEXT, events_next());
  if (IFLAG || !waking) t = std::min(t, IRQ0_NEXT);
  return t;
}

// Handles, in time order, everything that fell due up to NOW, at least one
// thing being due. At one moment input comes first, then the retrace, then
// the timer interrupt, so the tick that follows an input event sees it.
__attribute__((noinline)) static void deliver_all() {
  for (;;) {
    int64_t t = next_due(false);
    if (t > NOW) break;
    tell_clockusers(t);
    if (t == events_next()) {
      events_apply_next();
    } else if (t == RET_NEXT) {
      RET_LAST = t;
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

// A quit the host asked for goes in at the next 5 ms boundary, as input
// does, and where a live backend's input would have gone at this moment: a
// machine running late has the player's input queued ahead of its clock,
// stamped by real time, and the quit comes behind it.
__attribute__((noinline, cold)) static void post_quit() {
  pc_event q;
  int64_t at = NOW;
  if (HAVE_BACKEND && BACKEND.now) at = std::max(at, BACKEND.now());
  q.tick = std::max((at + PC_SCRIPTTICK - 1) / PC_SCRIPTTICK, events_lastlive());
  q.kind = EV_QUIT;
  pc_post(q);
}

// What fell due up to NOW, at every contact point and wait. Most contact
// points come between two waits, with nothing due and the clock users told:
// they are answered without the loop.
static inline void deliver_due() {
  if (IN_ISR) return;
  if (pc_quit_asked()) post_quit();
  if (std::min(std::min(RET_NEXT, IRQ0_NEXT), EVENTS_AT) > NOW && !(IRQ0_PENDING && IFLAG) &&
      NOW <= CLOCKUSERS_AT)
    check_limit();
  else
    deliver_all();
}

// The machine's clock moves only inside waits, live as well as headless: a
// live wait sleeps until real time has caught up with it. What the program
// computes between two waits takes no machine time, so a live session and
// its headless replay see the same ticks at the same points.
static void sync_time() {
  // A live program that polls without waiting is not left frozen: after many
  // polls the clock jumps to real time.
  if (POLLS > 100000 && pc_live()) {
    int64_t t = BACKEND.now();
    if (t > NOW) NOW = t;
    POLLS = 0;
  }
}

// The watchdog's message names the contact point: what, or the port when
// what is null (its name is made only for the message, never on every access).
__attribute__((noinline, cold)) static void stalled(const char *what, int port) {
  char name[32];
  if (!what) snprintf(name, sizeof name, "port %03Xh", port), what = name;
  fflush(stdout);
  fprintf(stderr, "the program polled %s %llu times without time passing (a wait loop without hlt?)\n", what,
          (unsigned long long)POLLS);
  pc_exit(4);
}

// Headless, a wait that forgot hlt() never ends: the watchdog stops it after
// very many polls, or after 10 s of the host's time with the clock standing
// still (a slow loop polls less often). Called at the first poll without time
// passing, at every 256th and past the limit: the host's clock is read only then.
__attribute__((noinline)) static void watch(const char *what, int port) {
  static std::chrono::steady_clock::time_point since;
  if (POLLS == 1) since = std::chrono::steady_clock::now();
  bool stuck = POLLS > PC_POLL_LIMIT;
  if (!stuck && (POLLS & 0xFF) == 0)
    stuck = std::chrono::steady_clock::now() - since > std::chrono::milliseconds(PC_STALL_MS);
  if (stuck && !pc_live()) stalled(what, port);
}

static inline void contact(const char *what, int port) {
  int64_t before = NOW;
  sync_time();
  if (HAVE_BACKEND && BACKEND.poll) BACKEND.poll();
  if (NOW == before) {
    if ((++POLLS & 0xFF) <= 1 || POLLS > PC_POLL_LIMIT) watch(what, port);
  } else {
    POLLS = 0;
  }
  deliver_due();
}

void pc_contact(const char *what) { contact(what, -1); }
void pc_contact_port(int port) { contact(nullptr, port); }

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

// A run whose every input was queued at the start (a script) has nothing
// more coming once the queue is empty: the wait would never end.
void pc_inputwait() {
  if (!HAVE_BACKEND || !BACKEND.scripted || PCOPT.max_ticks >= 0 || !events_empty()) return;
  fflush(stdout);
  printf("script used up: the program waits for input that will not come\n");
  pc_exit(5);
}

void disable() { IFLAG = false; }
void enable() {
  IFLAG = true;
  pc_contact("enable()");
}

void clock_reset() {
  CLOCKUSERS.clear();
  NOW = 0;
  CLOCKUSERS_AT = 0;
  IFLAG = true;
  IN_ISR = false;
  IRQ0_PENDING = false;
  POLLS = 0;
}

// Called by pc_reset once the timer and the VGA are at power-on.
void clock_poweron() {
  IRQ0_NEXT = pit_next_irq(0);
  RET_LAST = -1;
  RET_NEXT = vga_next_start(-1);
}

// The CRT controller's timing changed: the next retrace start is the new
// timing's, one not yet delivered from now on.
void clock_retrace_moved() { RET_NEXT = vga_next_start(std::max(RET_LAST, NOW - 1)); }
