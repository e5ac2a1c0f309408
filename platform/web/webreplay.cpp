// Watching a replay in the page (see webreplay.h). The page has one thread:
// its controls change the clock between two slices of the program, and wake
// a sleeping one at once (web_rouse) so that the change is taken now.
#include "platform/web/webreplay.h"

#include <cstdio>
#include <cstring>

#include "platform/host/replay.h"
#include "platform/host/replayclock.h"
#include "platform/machine/clock.h"
#include "platform/machine/power.h"
#include "platform/pc.h"
#include "platform/web/webhost.h"

static replayclock CLOCK;
static bool STARTED;  // the clock set on the page's time at the first look
static bool STOP;     // the viewer stopped it: the program ends at its next wait
static bool ENDED;
static void (*AUDIO)(const int16_t *, int, int);

static int64_t ns(double ms) { return (int64_t)(ms * 1e6); }

// The clock, begun level with the page's time.
static replayclock &clock_at(double real_ms) {
  if (!STARTED) {
    STARTED = true;
    CLOCK.real = CLOCK.machine = ns(real_ms);
  }
  return CLOCK;
}

bool webreplay_on() { return replay_playing(); }

static void gatedaudio(const int16_t *stereo, int frames, int rate) {
  if (CLOCK.speed == 1 && !CLOCK.paused) AUDIO(stereo, frames, rate);
}

void webreplay_table(pc_backend &b) {
  b.getenv = nullptr;
  b.scripted = true;
  AUDIO = b.audio;
  if (b.audio) b.audio = gatedaudio;
}

int64_t webreplay_time(double real_ms) {
  return replayclock_at(clock_at(real_ms), ns(real_ms)) * PC_PITHZ / 1000000000;
}

static void tell() { web_replay_said(CLOCK.speed, CLOCK.paused, ENDED); }

// As the live page's wait (webhost.cpp): a wait due within AHEADMS of real
// time returns at once, a later one sleeps until it is due at the speed the
// clock runs at now; a control wakes the sleep, and the wait looks again.
static const double AHEADMS = 16;
void webreplay_wait(int64_t t) {
  static double yielded;
  for (;;) {
    if (STOP) {
      replay_stopped();
      pc_exit(0);
    }
    if (CLOCK.paused) {
      web_sleep(60000);  // until a control wakes it
      yielded = web_clock();
      continue;
    }
    double now = web_clock();
    int64_t at = webreplay_time(now);
    double due = (double)(t - at) * 1000.0 / PC_PITHZ / CLOCK.speed;
    if (due > AHEADMS) {
      web_sleep(due);
      yielded = web_clock();
      continue;
    }
    if (now - yielded > 30) {
      web_sleep(0);
      yielded = web_clock();
    }
    return;
  }
}

static void change(int speed, bool paused) {
  double now = web_clock();
  replayclock_set(clock_at(now), ns(now), speed, paused);
  long long tick = (long long)(CLOCK.machine * PC_PITHZ / 1000000000 / PC_SCRIPTTICK);
  if (paused) printf("replay paused at tick %lld\n", tick);
  else printf("replay at %dx from tick %lld\n", speed, tick);
  fflush(stdout);
  tell();
  web_rouse();
}

void web_replay_control(int what) {
  if (!webreplay_on() || ENDED || STOP) return;
  if (what == 0) change(CLOCK.speed, !CLOCK.paused);
  else if (what == 1 || what == -1) change(replayclock_step(CLOCK.speed, what), false);
  else if (what == 2) {
    STOP = true;
    web_rouse();
  }
}

bool webreplay_key(const char *name) {
  if (!strcmp(name, " ")) web_replay_control(0);
  else if (!strcmp(name, "+") || !strcmp(name, "=")) web_replay_control(1);
  else if (!strcmp(name, "-")) web_replay_control(-1);
  else if (!strcmp(name, "Escape")) web_replay_control(2);
  else return false;
  return true;
}

const double *web_replay_state() {
  static double s[6];
  double now = web_clock();
  s[0] = now;
  s[1] = (double)replayclock_at(clock_at(now), ns(now)) / 1e6;
  s[2] = (double)pc_now() * 1000.0 / PC_PITHZ;
  s[3] = CLOCK.speed;
  s[4] = CLOCK.paused;
  s[5] = ENDED;
  return s;
}

void webreplay_end(void (*mode)(int), void (*present)(const uint8_t *, const uint8_t *)) {
  if (!webreplay_on() || STOP) return;
  static uint8_t fb[64000], dac[768];
  ENDED = true;
  if (pc_getstats().video_mode == 0x13 || !replay_lastscreen(fb, dac)) {
    memcpy(fb, MEM + 0xA0000, sizeof fb);
    memcpy(dac, pc_dac(), sizeof dac);
  }
  mode(0x13);
  present(fb, dac);
  printf("replay ended\n");
  fflush(stdout);
  tell();
}
