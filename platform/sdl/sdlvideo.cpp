// The live backend: an SDL2 window showing the 320 x 200 screen at 4:3 with
// sharp scaling, real time for the machine's clock, host input into the BIOS
// keyboard buffer and the mouse driver.
//
// Two threads: the main thread is the monitor and the keyboard (SDL's window,
// events and drawing, which may block on the display's refresh); the machine
// runs the program on a thread of its own and hands over a copy of the
// screen at every retrace. Nothing of the program runs on the main thread.
#include "platform/sdl/sdlvideo.h"

#include <SDL.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/machine/clock.h"
#include "platform/machine/backend.h"
#include "platform/machine/options.h"
#include "platform/view/hostview.h"
#include "platform/view/pace.h"
#include "platform/host/live.h"
#include "platform/host/settings.h"
#include "platform/view/viewscale.h"
#include "platform/pc.h"
#include "platform/host/png.h"
#include "platform/sdl/sdlaudio.h"
#include "platform/sdl/sdldraw.h"
#include "platform/sdl/sdlinput.h"
#include "platform/sdl/sdlx11.h"
#include "platform/sdl/sdlpad.h"
#include "platform/sdl/sdlpause.h"
#include "platform/sdl/x11guard.h"
#include "platform/sound/sound.h"

static SDL_Window *WIN;
static SDL_Renderer *REN;
static std::chrono::steady_clock::time_point T0;
static uint32_t WAKE;  // SDL user event that wakes the main thread
static pacer PACE;     // when frames are shown (display thread)
static int64_t WAKEAT;  // a frame waits to be shown then (ns, display thread); 0: none
static int64_t FITAT;   // the window's real size is looked at then (ns, display thread)
static int64_t ASKEW;   // since when the real size differs from SDL's (ns); 0: it does not
static int REALW, REALH;  // the window's size on the X server when last looked at; 0: unknown

// What the machine hands the main thread, under LOCK.
static std::mutex LOCK;
static std::condition_variable DONE;
static uint8_t FB[64000], DAC[768];
static uint64_t FRAMESEQ, SHOWNSEQ;
static int WANTMODE = 3, SHOWNMODE = 3;
static bool QUITTING;
static std::string SHOTFILE;  // a window shot asked for, empty when none
static uint64_t SHOTSDONE, SHOTSASKED;

static int64_t ns();

// The machine's clock: real time, less the time the window was hidden.
// In whole seconds and the rest: nanoseconds times PC_PITHZ would leave 64
// bits after two hours and eight minutes of play.
int64_t sdl_now() {
  int64_t n = pause_now(ns());
  return n / 1000000000 * PC_PITHZ + n % 1000000000 * PC_PITHZ / 1000000000;
}

static void wake() {
  SDL_Event e{};
  e.type = WAKE;
  x11guard_push(&e);
}

// ---- the main thread: the monitor -------------------------------------------------

// Where the picture goes in the window, by the scaling and aspect settings:
// in what the window really shows, where that is less than what SDL draws
// (a fullscreen switch no window manager carried out).
void sdl_screenrect(SDL_Rect *r) {
  int w, h, sw, sh;
  SDL_GetRendererOutputSize(REN, &w, &h);
  SDL_GetWindowSize(WIN, &sw, &sh);
  if (sw == w && sh == h && REALW > 0 && REALH > 0) {
    if (REALW < w) w = REALW;
    if (REALH < h) h = REALH;
  }
  view_rect v = view_place(w, h, PCOPT.scaling, PCOPT.aspect);
  r->x = v.x, r->y = v.y, r->w = v.w, r->h = v.h;
}

// --frame-log: the moment each frame was handed to the display and the sound
// then queued, a line each, for the benchmark. Display thread.
static void framelog() {
  static FILE *log;
  if (PCOPT.frame_log.empty()) return;
  if (!log && !(log = fopen(PCOPT.frame_log.c_str(), "w"))) {
    fprintf(stderr, "quintrel: cannot write %s\n", PCOPT.frame_log.c_str());
    PCOPT.frame_log.clear();
    return;
  }
  double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - T0).count();
  fprintf(log, "%.3f %.1f\n", ms, sdlaudio_queued_frames() * 1000.0 / SOUND_RATE);
  fflush(log);
}

// The steady clock in nanoseconds, for the presenting rhythm.
static int64_t ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - T0).count();
}

// The display's refresh rate (0 where it says none) sets the rhythm; called
// at the start and when the window moves to another display.
static void pacesetup() {
  SDL_DisplayMode dm;
  int d = SDL_GetWindowDisplayIndex(WIN);
  int hz = SDL_GetCurrentDisplayMode(d < 0 ? 0 : d, &dm) == 0 ? dm.refresh_rate : 0;
  pace_setup(PACE, hz);
}

static void draw(const char *shot = nullptr) {
  SDL_Rect dst;
  sdl_screenrect(&dst);
  sdldraw_picture(dst);
  if (shot) {
    int w, h;
    SDL_GetRendererOutputSize(REN, &w, &h);
    std::vector<uint8_t> rgb((size_t)w * h * 3);
    if (SDL_RenderReadPixels(REN, nullptr, SDL_PIXELFORMAT_RGB24, rgb.data(), w * 3) == 0)
      png_write_rgb(shot, rgb.data(), w, h);
  }
  SDL_RenderPresent(REN);
  framelog();
}

void sdl_redraw() {
  if (SHOWNMODE == 0x13) draw();
}

void sdl_hidden(bool hidden) {
  if (hidden && SHOWNMODE != 0x13) return;  // the text mode's own hiding of the window
  if (hidden == pause_on()) return;
  pause_set(hidden, ns());
  sdlaudio_pause(hidden);
}

void sdl_toggle_fullscreen() {
  static SDL_Rect windowed;  // where the window was before the switch to fullscreen
  bool full = SDL_GetWindowFlags(WIN) & SDL_WINDOW_FULLSCREEN_DESKTOP;
  if (!full) {
    SDL_GetWindowPosition(WIN, &windowed.x, &windowed.y);
    SDL_GetWindowSize(WIN, &windowed.w, &windowed.h);
  }
  SDL_SetWindowFullscreen(WIN, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
  if (full && windowed.w > 0) {  // back as it was (a window manager does that itself; bare X does not)
    SDL_SetWindowSize(WIN, windowed.w, windowed.h);
    SDL_SetWindowPosition(WIN, windowed.x, windowed.y);
  }
  FITAT = ns();
  sdl_redraw();
}

// Without a window manager nobody carries out a fullscreen switch: SDL takes
// the new size as done while the window keeps the old one. The real size is
// looked at after every switch and every half second; when it still differs
// from SDL's after 300 ms (time enough for a window manager), the window is
// moved and sized as a window manager would have, and the picture drawn again.
static void fitwindow() {
  int64_t now = ns();
  if (now < FITAT) return;
  FITAT = now + 500000000;
  int xw, xh, w, h;
  if (!sdlx11_size(WIN, &xw, &xh)) return;
  SDL_GetWindowSize(WIN, &w, &h);
  if (xw != REALW || xh != REALH) {  // changed, with or without an event: the picture anew
    REALW = xw, REALH = xh;
    sdl_redraw();
  }
  if (xw == w && xh == h) {
    ASKEW = 0;
    return;
  }
  if (!ASKEW) ASKEW = now;
  if (now - ASKEW < 300000000) {
    FITAT = ASKEW + 300000000;
    return;
  }
  SDL_Rect at;
  if (SDL_GetWindowFlags(WIN) & SDL_WINDOW_FULLSCREEN) {
    int d = SDL_GetWindowDisplayIndex(WIN);
    if (SDL_GetDisplayBounds(d < 0 ? 0 : d, &at) != 0) return;
  } else {
    SDL_GetWindowPosition(WIN, &at.x, &at.y);
  }
  sdlx11_place(WIN, at.x, at.y, w, h);
  ASKEW = 0;
  FITAT = now + 100000000;  // and look again soon
  sdl_redraw();
}

// Takes what the machine handed over: a mode switch, a new screen, a shot.
// A new screen is shown when the rhythm says (WAKEAT when not yet); only the
// frame shown is taken and drawn, the newest there is.
static bool monitor() {
  static uint8_t fb[64000], dac[768];
  std::string shot;
  bool fresh;
  int mode;
  {
    std::lock_guard<std::mutex> g(LOCK);
    if (QUITTING) return false;
    if (x11guard_gone()) return true;  // nothing left to draw on
    mode = WANTMODE;
    fresh = FRAMESEQ != SHOWNSEQ;
    shot = SHOTFILE;
  }
  if (mode != SHOWNMODE) {
    SHOWNMODE = mode;
    if (mode == 0x13) SDL_ShowWindow(WIN);
    else SDL_HideWindow(WIN);  // back to text mode: the window goes
  }
  WAKEAT = 0;
  int64_t issued = ns();
  if (fresh && shot.empty() && (WAKEAT = pace_wait(PACE, issued))) return true;
  if (fresh) {
    std::lock_guard<std::mutex> g(LOCK);
    memcpy(fb, FB, sizeof fb);
    memcpy(dac, DAC, sizeof dac);
    SHOWNSEQ = FRAMESEQ;
  }
  if (fresh) sdldraw_frame(fb, dac);
  if ((fresh || !shot.empty()) && SHOWNMODE == 0x13) {
    draw(shot.empty() ? nullptr : shot.c_str());
    pace_shown(PACE, issued, ns());
  }
  if (!shot.empty()) {
    std::lock_guard<std::mutex> g(LOCK);
    SHOTFILE.clear();
    SHOTSDONE++;
    DONE.notify_all();
  }
  return true;
}

// Waits for an event, or until a waiting frame is due (to the nanosecond:
// the last millisecond is slept rather than waited for an event).
static bool waitevent(SDL_Event *e) {
  if (x11guard_gone()) {  // nothing to show or read any more: the machine ends the process
    struct timespec ts{0, 10000000};
    nanosleep(&ts, nullptr);
    return false;
  }
  int64_t at = !FITAT || (WAKEAT && WAKEAT < FITAT) ? WAKEAT : FITAT;
  if (!at) return SDL_WaitEvent(e) == 1;
  int64_t left = at - ns();
  if (left >= 2000000) return SDL_WaitEventTimeout(e, (int)(left / 1000000) - 1) == 1;
  if (left > 0) {
    struct timespec ts{0, (long)left};
    nanosleep(&ts, nullptr);
  }
  return SDL_PollEvent(e) == 1;
}

// ---- the machine's side of the backend ------------------------------------------------

static void sdl_present(const uint8_t *fb, const uint8_t *dac) {
  {
    std::lock_guard<std::mutex> g(LOCK);
    if (FRAMESEQ && !memcmp(fb, FB, 64000) && !memcmp(dac, DAC, 768)) return;  // nothing new
    memcpy(FB, fb, 64000);
    memcpy(DAC, dac, 768);
    FRAMESEQ++;
  }
  wake();
}

static void sdl_windowshot(const char *file) {
  std::unique_lock<std::mutex> g(LOCK);
  if (WANTMODE != 0x13 || QUITTING) return;
  SHOTFILE = file;
  uint64_t want = ++SHOTSASKED;
  g.unlock();
  wake();
  g.lock();
  DONE.wait_for(g, std::chrono::seconds(2), [&] { return SHOTSDONE >= want || QUITTING; });
}

// Sleeps until the clock reaches t (held while the window is hidden).
static void sdl_wait_until(int64_t t) {
  pause_hold();
  int64_t now = sdl_now();
  if (now >= t) return;
  int64_t ns = (t - now) * 1000000000 / PC_PITHZ;
  struct timespec ts{(time_t)(ns / 1000000000), (long)(ns % 1000000000)};
  nanosleep(&ts, nullptr);
}

static void sdl_video_mode(int mode) {
  {
    std::lock_guard<std::mutex> g(LOCK);
    WANTMODE = mode;
  }
  wake();
}

static void sdl_audio(const int16_t *s, int frames, int rate) { sdlaudio_push(s, frames); }
static int sdl_audio_queued() { return sdlaudio_queued_ms(); }

// The machine is done: the main thread closes everything and ends the
// process; this thread waits for that.
static void sdl_shutdown() {
  x11guard_shutdown(PC_EXITCODE);
  {
    std::lock_guard<std::mutex> g(LOCK);
    QUITTING = true;
    DONE.notify_all();
  }
  wake();
  for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
}

// ---- start and run ------------------------------------------------------------------------

static bool sdl_heard() { return true; }  // set only with an audio device open

const pc_backend &sdl_backend() {
  static pc_backend b = [] {
    pc_backend t{};
    t.name = "sdl";
    live_rules(t);
    t.now = sdl_now;
    t.wait_until = sdl_wait_until;
    t.present = sdl_present;
    t.pump = sdlinput_drain;
    t.poll = sdlinput_drain;
    t.video_mode = sdl_video_mode;
    t.shutdown = sdl_shutdown;
    t.windowshot = sdl_windowshot;
    return t;
  }();
  return b;
}

bool sdl_start(std::string &err) {
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    err = std::string("no display to open a window on (") + SDL_GetError() +
          "); run with --headless to play without one";
    return false;
  }
  // With no display SDL falls back to drawing nowhere; unless that was asked
  // for, it is no display at all.
  const char *drv = SDL_GetCurrentVideoDriver();
  const char *asked = getenv("SDL_VIDEODRIVER");
  if (drv && (!strcmp(drv, "offscreen") || !strcmp(drv, "dummy")) && !(asked && *asked)) {
    SDL_Quit();
    err = "no display to open a window on; run with --headless to play without one";
    return false;
  }
  WIN = SDL_CreateWindow("Quintrel'95", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, PCOPT.winw,
                         PCOPT.winh,
                         SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                             (PCOPT.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0));
  if (!WIN) {
    err = std::string("cannot open a window (") + SDL_GetError() + "); run with --headless to play without one";
    return false;
  }
  x11guard_start(WIN);
  SDL_SetWindowMinimumSize(WIN, 320, 240);
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  // Vertical sync: frames are shown without tearing; only this thread waits for it.
  REN = SDL_CreateRenderer(WIN, -1, SDL_RENDERER_PRESENTVSYNC | SDL_RENDERER_TARGETTEXTURE);
  if (!REN) REN = SDL_CreateRenderer(WIN, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
  if (REN) REN = sdldraw_start(WIN, REN);
  if (!REN) {
    err = std::string("cannot draw in a window (") + SDL_GetError() + ")";
    return false;
  }
  WAKE = SDL_RegisterEvents(1);
  pacesetup();
  sdlinput_start(WIN);
  pc_backend b = sdl_backend();
  if (!PCOPT.nosound && sdlaudio_start(SOUND_RATE)) {
    b.audio = sdl_audio;
    b.audio_queued_ms = sdl_audio_queued;
    b.sound_heard = sdl_heard;
  }
  // The machine's clock starts at 0 once the window and the sound are up, as
  // a headless run's does, so that a recorded session replays tick for tick.
  T0 = std::chrono::steady_clock::now();
  pc_set_backend(b);
  return true;
}

void sdl_run(int (*program)(int, char **), int argc, char **argv) {
  std::thread machine([=] {
    program(argc, argv);
    pc_exit(0);
  });
  machine.detach();
  SDL_Event e;
  for (;;) {
    if (waitevent(&e)) {
      do {
        if (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_DISPLAY_CHANGED) pacesetup();
        x11guard_event(e);
        if (e.type != WAKE) sdlinput_event(e);
      } while (SDL_PollEvent(&e));
    }
    if (!monitor()) break;
    fitwindow();
  }
  // The machine has printed its last and waits; close up and end.
  pause_release();
  if (!(SDL_GetWindowFlags(WIN) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MINIMIZED))) {
    int w, h;
    SDL_GetWindowSize(WIN, &w, &h);
    settings_keep_window(w, h);
  }
  sdlaudio_close();
  SDL_DestroyRenderer(REN);
  SDL_DestroyWindow(WIN);
  SDL_Quit();
  fflush(nullptr);
  exit(PC_EXITCODE);
}
