// The input events: queued in tick order, applied at 5 ms boundaries, and the
// hooks they reach (the game's dump and quit, the host's own kinds).
#include <algorithm>
#include <climits>
#include <cstdio>
#include <deque>
#include <iterator>
#include <vector>

#include "platform/machine/machine.h"
#include "platform/machine/outfile.h"

static std::deque<pc_event> EVENTS;  // kept in tick order
// How many queued events are presses (EV_DOWN) and how many are releases held
// for a poll (held >= 0), so that a poll of the buttons, made many times a
// second, looks through the queue only when a held release is there.
static int64_t DOWNS, HELDS;

int64_t EVENTS_AT = INT64_MAX;
// Called after every change of the queue's front.
static void refront() { EVENTS_AT = EVENTS.empty() ? INT64_MAX : EVENTS.front().tick * PC_SCRIPTTICK; }
static void (*DUMP_HOOK)(FILE *);
static void (*QUIT_HOOK)();
static bool QUITTING;
static pc_hosthooks HOSTHOOKS;
// The tick the last live button event went in at.
static int64_t LIVE_BUTTON = INT64_MIN / 2;
// A live release waits until the program has read its press with a poll of
// the buttons (INT 33h function 3), at most HOLDTICKS after the press: 20
// ticks, 100 ms, more than the program ever goes between two polls while it
// waits for a click (the title screen at speed 3 polls every 75 ms). A press
// it does not poll for so long is one made while it listens for none (the
// name entry, the defeat screen's first 1.5 s); it goes as it was made and
// is not left to start something later.
static const int64_t HOLDTICKS = 20;
static int64_t LIVE_DOWN = INT64_MIN / 2;  // the tick the last live press went in at
static int64_t POLLS, DOWNPOLLS;  // polls of the buttons; their number as the last press was applied
static int64_t LIVE_LAST = INT64_MIN / 2;  // the latest tick a live event was queued for

// Told of every event that goes into the queue (by 1) or out of it (by -1).
static void counted(const pc_event &e, int by) {
  if (e.kind == EV_DOWN) DOWNS += by;
  if (e.held >= 0) HELDS += by;
}

void pc_post(const pc_event &e) {
  counted(e, 1);
  auto it = std::upper_bound(EVENTS.begin(), EVENTS.end(), e.tick,
                             [](int64_t t, const pc_event &x) { return t < x.tick; });
  EVENTS.insert(it, e);
  refront();
}

// Whether the last press has been applied and a poll has read it since.
static bool pressread() {
  return DOWNS == 0 && POLLS > DOWNPOLLS;
}

int64_t pc_post_live(pc_event e) {
  int64_t next = pc_now() / PC_SCRIPTTICK + 1;
  if (e.tick < next) e.tick = next;
  // A press and its release taken late together still reach the program as a
  // click: two ticks apart at least, not at one boundary where the button
  // would be seen up again before anything looked at it.
  if (e.kind == EV_DOWN || e.kind == EV_UP) {
    if (e.tick < LIVE_BUTTON + 2) e.tick = LIVE_BUTTON + 2;
    if (e.kind == EV_DOWN) LIVE_DOWN = e.tick;
    else if (!pressread() && e.tick < LIVE_DOWN + HOLDTICKS) {
      e.held = e.tick;  // where it goes once a poll has read the press
      e.tick = LIVE_DOWN + HOLDTICKS;
    }
    LIVE_BUTTON = e.tick;
  }
  LIVE_LAST = std::max(LIVE_LAST, e.tick);
  pc_post(e);
  return e.tick;
}

int64_t events_lastlive() { return LIVE_LAST; }

void events_polled() {
  POLLS++;
  if (HELDS == 0) return;  // what the search below finds is a press or nothing
  auto it = std::find_if(EVENTS.begin(), EVENTS.end(),
                         [](const pc_event &x) { return x.kind == EV_DOWN || x.held >= 0; });
  if (it == EVENTS.end() || it->kind == EV_DOWN || POLLS <= DOWNPOLLS) return;
  // Its press is on and this poll read it: the release goes in at the next
  // boundary, and the live clicks queued behind it come as much sooner.
  int64_t next = pc_now() / PC_SCRIPTTICK + 1;
  int64_t sooner = it->tick - std::max(it->held, next);
  it->held = -1;
  HELDS--;
  if (sooner <= 0) return;  // it is due already
  std::vector<pc_event> moved;
  for (auto i = it; i != EVENTS.end();) {
    if (i->kind != EV_DOWN && i->kind != EV_UP) {
      ++i;
      continue;
    }
    moved.push_back(*i);
    counted(*i, -1);
    i = EVENTS.erase(i);
  }
  refront();
  for (pc_event &e : moved) {
    e.tick = std::max(e.tick - sooner, next);
    if (e.held >= 0) e.held = std::max(e.held - sooner, next);
    pc_post(e);
    if (e.kind == EV_DOWN) LIVE_DOWN = e.tick;
  }
  LIVE_BUTTON = moved.back().tick;
}

void pc_post_all(std::vector<pc_event> events) {
  std::stable_sort(events.begin(), events.end(),
                   [](const pc_event &x, const pc_event &y) { return x.tick < y.tick; });
  for (const pc_event &e : events) counted(e, 1);
  std::deque<pc_event> merged;
  std::merge(EVENTS.begin(), EVENTS.end(), events.begin(), events.end(), std::back_inserter(merged),
             [](const pc_event &x, const pc_event &y) { return x.tick < y.tick; });
  EVENTS.swap(merged);
  refront();
}

void pc_dump(FILE *f) {
  if (DUMP_HOOK) DUMP_HOOK(f);
  fprintf(f, "tick=%lld\n", (long long)(NOW / PC_SCRIPTTICK));
}

// One of the player's outputs (outfile.h): a file refused or not written says so.
static void write_dump(const std::string &file) {
  FILE *f = pc_out_open(file, "the dump");
  if (!f) return;
  pc_dump(f);
  pc_out_close(f);
}

static void apply_event(const pc_event &e) {
  if (HOSTHOOKS.seen) HOSTHOOKS.seen(e, NOW / PC_SCRIPTTICK);
  switch (e.kind) {
    case EV_KEY: pc_key(e.a, e.b); break;
    case EV_MOUSE:
    case EV_DOWN:
    case EV_UP: {
      if (e.kind == EV_DOWN) DOWNPOLLS = POLLS;
      int x, y, b;
      mouse_state(&x, &y, &b);
      if (e.kind == EV_MOUSE) x = e.a, y = e.b;
      else b = e.kind == EV_DOWN ? (b | e.a) : (b & ~e.a);
      pc_mouse_set(x, y, b);
      break;
    }
    case EV_DUMP: write_dump(e.file); break;
    case EV_SHOT:
    case EV_SNAP:
    case EV_PAD:
    case EV_PADBUTTON:
      if (HOSTHOOKS.host) HOSTHOOKS.host(e);
      break;
    case EV_QUIT:
      // while the program ends (its last sound playing out) a quit ends it now
      if (!QUIT_HOOK || QUITTING || pc_exiting()) pc_exit(0);
      QUITTING = true;
      QUIT_HOOK();  // normally does not return; if it does, the program put the quit off
      QUITTING = false;
      break;
  }
}

int64_t events_next() { return EVENTS_AT == INT64_MAX ? INT64_MAX : std::max(EVENTS_AT, NOW); }

void events_apply_next() {
  pc_event e = EVENTS.front();
  EVENTS.pop_front();
  refront();
  counted(e, -1);
  apply_event(e);
}

bool events_empty() { return EVENTS.empty(); }

void pc_set_dump_hook(void (*fn)(FILE *)) { DUMP_HOOK = fn; }
void pc_set_quit_hook(void (*fn)()) { QUIT_HOOK = fn; }
void pc_set_host_hooks(const pc_hosthooks &h) { HOSTHOOKS = h; }

void events_reset() {
  EVENTS.clear();
  refront();
  DOWNS = HELDS = 0;
  LIVE_BUTTON = LIVE_DOWN = LIVE_LAST = INT64_MIN / 2;
  POLLS = DOWNPOLLS = 0;
  DUMP_HOOK = nullptr;
  QUIT_HOOK = nullptr;
  QUITTING = false;
  HOSTHOOKS = pc_hosthooks{};
}
