// The browser backend's start, time and end.
#include "platform/web/webhost.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/machine/clock.h"
#include "platform/machine/events.h"
#include "platform/machine/backend.h"
#include "platform/machine/options.h"
#include "platform/machine/dac.h"
#include "platform/host/live.h"
#include "platform/host/record.h"
#include "platform/pc.h"
#include "platform/sound/sound.h"
#include "platform/view/textmode.h"
#include "platform/web/webreplay.h"

static uint8_t RGBA[320 * 200 * 4];
static uint8_t LASTFB[64000], LASTDAC[768];
static bool SHOWN;
// The last retrace's machine time, the one before it apart, and how many
// retraces in a row brought nothing new (a still screen from the second).
static int64_t RETRACEAT, RETRACEEVERY;
static int STILLS;
static bool DOZING;  // the sleep under way is a still screen's long one: input wakes it
static bool WOKE;    // the slice under way follows a doze (it catches up)

int64_t web_now() {
  if (webreplay_on()) return webreplay_time(web_clock());
  return (int64_t)std::floor(web_clock() * (PC_PITHZ / 1000.0));
}

// Gives the page back to the browser until the clock reaches t, in slices:
// a wait that falls due within AHEADMS of real time returns at once, so the
// machine runs on up to that much in front of real time; a later one sleeps
// until real time reaches it (the machine is then level with it, and runs
// ahead again). The page thus yields about once per AHEADMS, not at every
// wait of the machine (some 145 a second, each a timer and an unwinding of
// the program's stack). The browser's timers are coarse (4 ms once they
// nest), so a sleep may wake a little late; the waits that fell due
// meanwhile then return at once and the machine is back on real time by the
// next tick. A machine that is late all the time still yields every 30 ms,
// so the page stays alive.
//
// On a still screen with nothing to hear the machine dozes: it sleeps on to
// the first retrace DOZEMS after the wait, and then runs what fell due
// meanwhile (the timer ticks, the retraces) at once, in its order and at its
// machine times, as a late sleep does; input wakes it at once (webhost_input)
// and reaches the machine at its own time, as ever, so the game sees the same
// moments, and a picture it changes by itself shows at most DOZEMS late.
static const double AHEADMS = 16, DOZEMS = 100;
static void web_wait_until(int64_t t) {
  if (webreplay_on()) return webreplay_wait(t);
  static double yielded;
  double now = web_clock(), due = (double)t * 1000.0 / PC_PITHZ;
  if (due > now + AHEADMS) {
    WOKE = false;
    double until = due;
    if (STILLS >= 2 && RETRACEEVERY && sound_resting()) {
      int64_t r = RETRACEAT + RETRACEEVERY, most = (int64_t)((now + DOZEMS) * (PC_PITHZ / 1000.0));
      if (r < t) r += (t - r + RETRACEEVERY - 1) / RETRACEEVERY * RETRACEEVERY;
      while (r < most) r += RETRACEEVERY;
      until = (double)r * 1000.0 / PC_PITHZ;
    }
    DOZING = WOKE = until > due;
    web_sleep(until - now);
    DOZING = false;
    // woken early by input: on to the wait's own moment, as a sleep
    now = web_clock();
    if (due > now + AHEADMS) {
      WOKE = false;
      web_sleep(due - now);
    }
    yielded = web_clock();
  } else if (now - yielded > 30) {
    web_sleep(0);
    yielded = web_clock();
  }
}

void webhost_input() {
  if (DOZING) web_rouse();
}

// (the mixer may mix a slice's sound in one batch once the machine has caught up)
bool webhost_behind() { return WOKE || (double)pc_now() * 1000.0 / PC_PITHZ < web_clock() - AHEADMS; }

// Every retrace: a changed screen is converted for the canvas and drawn at the
// browser's next animation frame (at most once per display refresh).
// Only the rows that changed are converted and named to the page (all of
// them for a new palette or the first screen of a mode).
static void web_present(const uint8_t *fb, const uint8_t *dac) {
  int64_t now = pc_now();
  RETRACEEVERY = RETRACEAT && now > RETRACEAT ? now - RETRACEAT : 0;
  RETRACEAT = now;
  int top = 0, end = 200;
  if (SHOWN && !memcmp(dac, LASTDAC, sizeof LASTDAC)) {
    while (top < 200 && !memcmp(fb + top * 320, LASTFB + top * 320, 320)) top++;
    if (top == 200) {
      STILLS++;
      return;
    }
    while (!memcmp(fb + (end - 1) * 320, LASTFB + (end - 1) * 320, 320)) end--;
  }
  STILLS = 0;
  memcpy(LASTFB + top * 320, fb + top * 320, (size_t)(end - top) * 320);
  memcpy(LASTDAC, dac, sizeof LASTDAC);
  SHOWN = true;
  uint8_t pal[256][4];
  for (int i = 0; i < 256; i++) {
    for (int k = 0; k < 3; k++) pal[i][k] = dac8(dac[i * 3 + k]);
    pal[i][3] = 255;
  }
  for (int i = top * 320; i < end * 320; i++) memcpy(RGBA + i * 4, pal[fb[i]], 4);
  web_frame(RGBA, top, end);
}

static void web_video_mode(int mode) {
  SHOWN = false;
  RETRACEAT = RETRACEEVERY = 0;
  STILLS = 0;
  if (mode == 0x13) webinput_credits(false);
  web_mode(mode);
}

// The text screen (the credits after the quit), drawn for the canvas.
static void web_text(const uint8_t *cells, int cursor) {
  static uint32_t px[TEXT_W * TEXT_H];
  static uint8_t rgba[TEXT_W * TEXT_H * 4];
  text_draw(cells, cursor, px);
  for (int i = 0; i < TEXT_W * TEXT_H; i++) {
    rgba[4 * i] = (uint8_t)(px[i] >> 16), rgba[4 * i + 1] = (uint8_t)(px[i] >> 8);
    rgba[4 * i + 2] = (uint8_t)px[i], rgba[4 * i + 3] = 255;
  }
  webinput_credits(true);
  web_textframe(rgba);
}

static void web_shutdown() {
  webreplay_end(web_video_mode, web_present);  // a replay's last screen stays
  fflush(nullptr);
  web_ended(PC_EXITCODE);  // never returns: the page keeps the last picture or the message
}

static void web_hold(const char *path, bool hold) { web_save_hold(path, hold ? 1 : 0); }

static bool web_heard() { return true; }  // set only with the sound on

const pc_backend &live_backend() {
  static pc_backend b = [] {
    pc_backend t{};
    t.name = "web";
    live_rules(t);
    t.now = web_now;
    t.wait_until = web_wait_until;
    t.present = web_present;
    t.pump = webinput_drain;
    t.poll = webinput_drain;
    t.video_mode = web_video_mode;
    t.text = web_text;
    t.shutdown = web_shutdown;
    t.save_hold = web_hold;
    return t;
  }();
  return b;
}

bool live_start(std::string &err) {
  pc_backend b = live_backend();
  if (!PCOPT.nosound) {
    b.audio = webaudio_push;
    b.sound_heard = web_heard;
  }
  // a replay plays on its own clock and input; a live game is kept in /save/replays
  if (webreplay_on()) webreplay_table(b);
  else record_every_game();
  pc_set_backend(b);
  return true;
}

// The program runs on the page's thread; each wait unwinds it to the browser.
void live_run(int (*program)(int, char **), int argc, char **argv) {
  webinput_credits(false);  // (a run after "Play again" starts as the first did)
  program(argc, argv);
  pc_exit(0);
}

// ---- the page's hooks ---------------------------------------------------------------
// The file the run's recording was kept in, once the program has ended ("" for none).
extern "C" const char *web_record_kept() { return record_kept().c_str(); }

// window.quintrel.dump()
extern "C" const char *web_dump() {
  static std::string text;
  char *buf = nullptr;
  size_t len = 0;
  FILE *f = open_memstream(&buf, &len);
  if (!f) return "";
  pc_dump(f);
  fclose(f);
  text.assign(buf, len);
  free(buf);
  return text.c_str();
}
