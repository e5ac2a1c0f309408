// Watching a replay in the window (see sdlreplay.h). The display thread
// changes the clock (the keys); the machine's thread reads it in every wait.
#include "platform/sdl/sdlreplay.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>

#include "platform/host/replay.h"
#include "platform/machine/clock.h"
#include "platform/machine/power.h"
#include "platform/machine/quit.h"
#include "platform/pc.h"
#include "platform/sdl/sdlclock.h"
#include "platform/sdl/sdlhandover.h"
#include "platform/sdl/sdlpause.h"
#include "platform/sdl/sdlwindow.h"
#include "platform/sdl/sdlx11.h"

static std::mutex LOCK;
static std::condition_variable CHANGED;
static replayclock CLOCK;
static bool STOP;     // the viewer stopped it: the machine ends at its next wait
static uint64_t TURNS;  // changes of speed, pause or stop so far (a wait wakes for one)
static bool ENDED;    // the end's picture is up
static bool ACK;      // ... and a key or a click has come
static bool DRAWN;    // the end's line has been drawn since ENDED
static void (*AUDIO)(const int16_t *, int, int);

bool sdlreplay_on() { return replay_playing(); }

static void gatedaudio(const int16_t *stereo, int frames, int rate) {
  bool heard;
  {
    std::lock_guard<std::mutex> g(LOCK);
    heard = CLOCK.speed == 1 && !CLOCK.paused;
  }
  if (heard) AUDIO(stereo, frames, rate);
}

void sdlreplay_table(pc_backend &b) {
  if (!sdlreplay_on()) return;
  b.getenv = nullptr;
  b.scripted = true;
  AUDIO = b.audio;
  if (b.audio) b.audio = gatedaudio;
}

int64_t sdlreplay_time(int64_t real_ns) {
  if (!sdlreplay_on()) return real_ns;
  std::lock_guard<std::mutex> g(LOCK);
  return replayclock_at(CLOCK, real_ns);
}

// The window's real time, the hidden stretches left out (what sdl_now reads).
static int64_t realnow() { return pause_now(sdl_ns()); }

void sdlreplay_wait(int64_t t) {
  for (;;) {
    pause_hold();
    int speed;
    uint64_t turns;
    {
      std::unique_lock<std::mutex> g(LOCK);
      while (CLOCK.paused && !STOP && !pc_quitting()) CHANGED.wait_for(g, std::chrono::milliseconds(50));
      // a quit asked for from outside (a signal) runs the quit path on a clock that moves
      if (CLOCK.paused && !STOP) replayclock_set(CLOCK, realnow(), CLOCK.speed, false);
      if (STOP) {
        g.unlock();
        replay_stopped();
        pc_exit(0);
      }
      speed = CLOCK.speed;
      turns = TURNS;
    }
    int64_t now = sdl_now();
    if (now >= t) return;
    int64_t ns = (t - now) * 1000000000 / PC_PITHZ / speed;
    // until t on the clock as it runs now, or a key changes how it runs
    std::unique_lock<std::mutex> g(LOCK);
    CHANGED.wait_for(g, std::chrono::nanoseconds(ns), [&] { return TURNS != turns; });
  }
}

// ---- the keys (the display thread)

static void change(int speed, bool paused) {
  int64_t tick;
  {
    std::lock_guard<std::mutex> g(LOCK);
    replayclock_set(CLOCK, realnow(), speed, paused);
    tick = CLOCK.machine * PC_PITHZ / 1000000000 / PC_SCRIPTTICK;
    TURNS++;
    CHANGED.notify_all();
  }
  if (paused) printf("replay paused at tick %lld\n", (long long)tick);
  else printf("replay at %dx from tick %lld\n", speed, (long long)tick);
  fflush(stdout);
  sdl_redraw();
}

static void stop() {
  std::lock_guard<std::mutex> g(LOCK);
  if (ENDED) ACK = true;
  else STOP = true;
  TURNS++;
  CHANGED.notify_all();
}

bool sdlreplay_event(const SDL_Event &e) {
  if (!sdlreplay_on()) return false;
  switch (e.type) {
    case SDL_WINDOWEVENT: return false;
    case SDL_QUIT: stop(); return true;
    case SDL_MOUSEBUTTONDOWN: {
      std::lock_guard<std::mutex> g(LOCK);
      if (ENDED) ACK = true;
      CHANGED.notify_all();
      return true;
    }
    case SDL_KEYDOWN: break;
    default: return true;
  }
  const SDL_Keysym &k = e.key.keysym;
  if (k.sym == SDLK_RETURN && (k.mod & KMOD_ALT)) return false;  // the window's own
  if (e.key.repeat) return true;
  bool ended, paused;
  int speed;
  {
    std::lock_guard<std::mutex> g(LOCK);
    ended = ENDED, paused = CLOCK.paused, speed = CLOCK.speed;
  }
  if (ended || k.sym == SDLK_ESCAPE) stop();
  else if (k.sym == SDLK_SPACE) change(speed, !paused);
  else if (k.sym == SDLK_PLUS || k.sym == SDLK_EQUALS || k.sym == SDLK_KP_PLUS) change(replayclock_step(speed, 1), false);
  else if (k.sym == SDLK_MINUS || k.sym == SDLK_KP_MINUS) change(replayclock_step(speed, -1), false);
  return true;
}

void sdlreplay_look() {
  if (!sdlreplay_on()) return;
  {
    std::lock_guard<std::mutex> g(LOCK);
    if (!ENDED || DRAWN) return;
    DRAWN = true;
  }
  sdl_redraw();
}

// ---- the line over the picture: a small font of its own, white on black

// 5 x 7 glyphs, a byte a row, the leftmost pixel in bit 4.
struct glyph {
  char c;
  uint8_t rows[7];
};
static const glyph FONT[] = {
    {'a', {0x00, 0x00, 0x0E, 0x01, 0x0F, 0x11, 0x0F}}, {'d', {0x01, 0x01, 0x0D, 0x13, 0x11, 0x11, 0x0F}},
    {'e', {0x00, 0x00, 0x0E, 0x11, 0x1F, 0x10, 0x0E}}, {'l', {0x0C, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'n', {0x00, 0x00, 0x16, 0x19, 0x11, 0x11, 0x11}}, {'p', {0x00, 0x00, 0x1E, 0x11, 0x11, 0x1E, 0x10}},
    {'r', {0x00, 0x00, 0x16, 0x19, 0x10, 0x10, 0x10}}, {'s', {0x00, 0x00, 0x0F, 0x10, 0x0E, 0x01, 0x1E}},
    {'u', {0x00, 0x00, 0x11, 0x11, 0x11, 0x13, 0x0D}}, {'x', {0x00, 0x00, 0x11, 0x0A, 0x04, 0x0A, 0x11}},
    {'y', {0x00, 0x00, 0x11, 0x11, 0x0F, 0x01, 0x0E}}, {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}}, {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}},
};

static void text(SDL_Renderer *ren, int x, int y, int s, const char *t) {
  int n = (int)strlen(t);
  SDL_Rect box{x, y, (6 * n + 3) * s, 11 * s};
  SDL_SetRenderDrawColor(ren, 0, 0, 0, 255);
  SDL_RenderFillRect(ren, &box);
  SDL_SetRenderDrawColor(ren, 255, 255, 255, 255);
  for (int i = 0; i < n; i++)
    for (const glyph &g : FONT) {
      if (g.c != t[i]) continue;
      for (int r = 0; r < 7; r++)
        for (int c = 0; c < 5; c++)
          if (g.rows[r] >> (4 - c) & 1) {
            SDL_Rect p{x + (2 + 6 * i + c) * s, y + (2 + r) * s, s, s};
            SDL_RenderFillRect(ren, &p);
          }
    }
}

void sdlreplay_overlay(SDL_Renderer *ren, const SDL_Rect &dst) {
  if (!sdlreplay_on()) return;
  char line[16] = "";
  {
    std::lock_guard<std::mutex> g(LOCK);
    if (ENDED) snprintf(line, sizeof line, "replay ended");
    else if (CLOCK.paused) snprintf(line, sizeof line, "paused");
    else if (CLOCK.speed > 1) snprintf(line, sizeof line, "%dx", CLOCK.speed);
  }
  if (!*line) return;
  int s = dst.h / 200 > 1 ? dst.h / 200 : 1;  // a pixel of the game's
  text(ren, dst.x + 4 * s, dst.y + 4 * s, s, line);
}

// ---- the end (the machine's thread)

void sdlreplay_end() {
  if (!sdlreplay_on() || sdlx11_gone()) return;
  static uint8_t fb[64000], dac[768];
  {
    std::lock_guard<std::mutex> g(LOCK);
    if (STOP) return;
    ENDED = true;
    DRAWN = false;
  }
  // the screen as the program left it, or as it was at the last event when
  // the program has gone back to text mode
  if (pc_getstats().video_mode == 0x13 || !replay_lastscreen(fb, dac)) {
    memcpy(fb, MEM + 0xA0000, sizeof fb);
    memcpy(dac, pc_dac(), sizeof dac);
  }
  sdl_video_mode(0x13);
  sdl_present(fb, dac);
  printf("replay ended: a key or a click closes the window\n");
  fflush(stdout);
  std::unique_lock<std::mutex> g(LOCK);
  while (!ACK && !sdlx11_gone() && !pc_quit_asked()) CHANGED.wait_for(g, std::chrono::milliseconds(50));
}
