// The hand-over between the machine's thread and the display thread (see
// sdlhandover.h).
#include "platform/sdl/sdlhandover.h"

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>

#include "platform/machine/clock.h"
#include "platform/pc.h"
#include "platform/sdl/sdlx11.h"

static uint32_t WAKE;  // SDL user event that wakes the main thread

// The machine's thread's own: the last retrace's time, the one before it
// apart, and how many retraces in a row brought nothing new.
static int64_t RETRACEAT, RETRACEEVERY;
static int STILLS;

static std::mutex LOCK;
static std::condition_variable DONE;
static uint8_t FB[64000], DAC[768];
static row_span NEWSPANS[200];  // what changed in each row since the last take
static bool NEWALL;  // all of it (a new palette)
static uint64_t FRAMESEQ, SHOWNSEQ;
static int WANTMODE = 3;
static uint8_t TEXT[4000];
static int TEXTCURSOR;
static uint64_t TEXTSEQ, TEXTSHOWNSEQ;  // 0: no text screen was ever handed over
static bool QUITTING;
static std::string SHOTFILE;  // a window shot asked for, empty when none
static uint64_t SHOTSDONE, SHOTSASKED;

void handover_start() { WAKE = SDL_RegisterEvents(1); }

bool handover_woke(const SDL_Event &e) { return e.type == WAKE; }

static void wake() {
  if (sdlx11_wake()) return;
  SDL_Event e{};
  e.type = WAKE;
  sdlx11_push(&e);
}

// ---- the machine's thread

static const uint8_t *SCREENFB, *SCREENDAC;  // the machine's screen, as the last retrace gave it
static int64_t KEYAT;  // a key or button goes to the program then (machine time); 0: none

// The screen into the hand-over; false when nothing in it is new. Each row
// is compared with the last screen handed over; what differs in
// each, from its first changed column to its last, is copied and kept for
// the display thread, and a new palette makes all of it new. (A record of the
// pages the program wrote, from the host's write-protect bits, was measured
// dearer than this compare: re-protecting them at each retrace flushes every
// thread's TLB.)
static bool handover(const uint8_t *fb, const uint8_t *dac) {
  std::lock_guard<std::mutex> g(LOCK);
  bool all = !FRAMESEQ || memcmp(dac, DAC, 768);
  bool any = all;
  for (int y = 0; y < 200; y++) {
    const uint8_t *row = fb + y * 320;
    row_span d = all ? span_all() : span_diff(row, FB + y * 320, 320);
    if (!span_any(d)) continue;
    memcpy(FB + y * 320 + d.x0, row + d.x0, d.x1 - d.x0);
    NEWSPANS[y] = span_join(NEWSPANS[y], d);
    any = true;
  }
  if (!any) return false;
  if (all) NEWALL = true;
  memcpy(DAC, dac, 768);
  FRAMESEQ++;
  return true;
}

void sdl_present(const uint8_t *fb, const uint8_t *dac) {
  int64_t now = pc_now();
  RETRACEEVERY = RETRACEAT && now > RETRACEAT ? now - RETRACEAT : 0;
  RETRACEAT = now;
  SCREENFB = fb, SCREENDAC = dac;
  if (!handover(fb, dac)) {  // nothing new
    STILLS++;
    return;
  }
  STILLS = 0;
  wake();
}

void handover_keyed(int64_t at) { KEYAT = at; }

bool handover_keydue(int64_t t) { return KEYAT && pc_now() < KEYAT && KEYAT <= t; }

// A key on a still screen: what the program made of it is shown at its first
// wait that finds the screen changed (within 20 ms of the key), not at the
// next retrace. The retrace's period had nothing to show, so this is still
// one present in it; the next retrace shows what came after.
void handover_early() {
  if (!KEYAT || pc_now() < KEYAT) return;
  if (pc_now() > KEYAT + 4 * PC_SCRIPTTICK || STILLS < 1 || !SCREENFB) {  // moving, or nothing came of it
    KEYAT = 0;
    return;
  }
  if (!handover(SCREENFB, SCREENDAC)) return;  // not drawn yet: the next wait looks again
  KEYAT = 0;
  STILLS = 0;
  wake();
}

int64_t handover_stilluntil() { return STILLS >= 2 && RETRACEEVERY ? RETRACEAT + RETRACEEVERY : 0; }

void sdl_video_mode(int mode) {
  RETRACEAT = RETRACEEVERY = 0;
  STILLS = 0;
  SCREENFB = SCREENDAC = nullptr;
  {
    std::lock_guard<std::mutex> g(LOCK);
    WANTMODE = mode;
  }
  wake();
}

void sdl_text(const uint8_t *cells, int cursor) {
  {
    std::lock_guard<std::mutex> g(LOCK);
    memcpy(TEXT, cells, sizeof TEXT);
    TEXTCURSOR = cursor;
    TEXTSEQ++;
  }
  wake();
}

void sdl_windowshot(const char *file) {
  std::unique_lock<std::mutex> g(LOCK);
  if (WANTMODE != 0x13 || QUITTING) return;
  SHOTFILE = file;
  uint64_t want = ++SHOTSASKED;
  g.unlock();
  wake();
  g.lock();
  DONE.wait_for(g, std::chrono::seconds(2), [&] { return SHOTSDONE >= want || QUITTING; });
}

void handover_quit() {
  {
    std::lock_guard<std::mutex> g(LOCK);
    QUITTING = true;
    DONE.notify_all();
  }
  wake();
}

// ---- the display thread

handover_ask handover_look() {
  handover_ask a;
  std::lock_guard<std::mutex> g(LOCK);
  if (QUITTING) {
    a.quit = true;
    return a;
  }
  if (sdlx11_gone()) {
    a.gone = true;
    return a;
  }
  a.mode = WANTMODE;
  a.fresh = FRAMESEQ != SHOWNSEQ;
  a.text = WANTMODE == 0x03 && TEXTSEQ;
  a.freshtext = a.text && TEXTSEQ != TEXTSHOWNSEQ;
  a.shot = SHOTFILE;
  return a;
}

void handover_take(uint8_t *fb, uint8_t *dac, row_span spans[200]) {
  std::lock_guard<std::mutex> g(LOCK);
  for (int y = 0; y < 200; y++) {
    row_span &s = NEWSPANS[y];
    if (span_any(s)) memcpy(fb + y * 320 + s.x0, FB + y * 320 + s.x0, s.x1 - s.x0);
    spans[y] = NEWALL ? span_all() : s;
    s = row_span{};
  }
  NEWALL = false;
  memcpy(dac, DAC, sizeof DAC);
  SHOWNSEQ = FRAMESEQ;
}

void handover_taketext(uint8_t *cells, int *cursor) {
  std::lock_guard<std::mutex> g(LOCK);
  memcpy(cells, TEXT, sizeof TEXT);
  *cursor = TEXTCURSOR;
  TEXTSHOWNSEQ = TEXTSEQ;
}

void handover_shotdone() {
  std::lock_guard<std::mutex> g(LOCK);
  SHOTFILE.clear();
  SHOTSDONE++;
  DONE.notify_all();
}
