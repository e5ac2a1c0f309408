// The SDL window backend: its table, its start, its run and its end.
//
// Two threads: the main thread is the monitor and the keyboard (SDL's window,
// events and drawing, which may block on the display's refresh:
// sdlmonitor.cpp); the machine runs the program on a thread of its own and
// hands over a copy of the screen at every retrace (sdlhandover.cpp).
// Nothing of the program runs on the main thread.
#include "platform/sdl/sdlbackend.h"

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#ifdef __linux__
#include <sched.h>
#endif

#include "platform/host/live.h"
#include "platform/host/record.h"
#include "platform/machine/options.h"
#include "platform/pc.h"
#include "platform/sdl/sdlaudio.h"
#include "platform/sdl/sdlclock.h"
#include "platform/sdl/sdlhandover.h"
#include "platform/sdl/sdlinput.h"
#include "platform/sdl/sdlmonitor.h"
#include "platform/sdl/sdlpace.h"
#include "platform/sdl/sdlpause.h"
#include "platform/sdl/sdlreplay.h"
#include "platform/sdl/sdlwindow.h"
#include "platform/sdl/sdlx11.h"
#include "platform/sound/sound.h"

static void sdl_audio(const int16_t *s, int frames, int rate) { sdlaudio_push(s, frames); }
static int sdl_audio_queued() { return sdlaudio_queued_ms(); }
static bool sdl_heard() { return true; }  // set only with an audio device open

// The machine is done: the main thread closes everything and ends the
// process; this thread waits for that.
static void sdl_shutdown() {
  sdlx11_shutdown(PC_EXITCODE);
  sdlreplay_end();  // a replay's last screen waits for a key
  handover_quit();
  for (;;) std::this_thread::sleep_for(std::chrono::hours(1));
}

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
    t.text = sdl_text;
    t.shutdown = sdl_shutdown;
    t.windowshot = sdl_windowshot;
    return t;
  }();
  return b;
}

// SDL's video, or the message that there is no display. With no display SDL
// falls back to drawing nowhere; unless that was asked for, it is no display
// at all.
static bool video(std::string &err) {
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    err = std::string("no display to open a window on (") + SDL_GetError() +
          "); run with --headless to play without one";
    return false;
  }
  const char *drv = SDL_GetCurrentVideoDriver();
  const char *asked = getenv("SDL_VIDEODRIVER");
  if (drv && (!strcmp(drv, "offscreen") || !strcmp(drv, "dummy")) && !(asked && *asked)) {
    SDL_Quit();
    err = "no display to open a window on; run with --headless to play without one";
    return false;
  }
  return true;
}

bool sdl_start(std::string &err) {
  if (!video(err) || !sdlwindow_open(err)) return false;
  handover_start();
  sdlpace_setup(sdl_window());
  sdlinput_start(sdl_window());
  pc_backend b = sdl_backend();
  if (!PCOPT.nosound && sdlaudio_start(SOUND_RATE)) {
    b.audio = sdl_audio;
    b.audio_queued_ms = sdl_audio_queued;
    b.sound_heard = sdl_heard;
  }
  // a replay plays on its own clock and input; a live game is kept in replays/
  if (sdlreplay_on()) sdlreplay_table(b);
  else record_every_game();
  sdlclock_start();
  pc_set_backend(b);
  return true;
}

// The display thread presents on the retraces' grid, and on a busy host its
// wake-ups come late: it asks for the lowest realtime priority where the
// user's limits allow one (RLIMIT_RTPRIO, as audio users are often given),
// else for a higher nice value as the machine's thread does (sdllive.cpp). It
// only draws a frame and waits, and never holds a core for long; the
// machine's thread, which may run flat out to catch up, stays as it is.
static void displaypriority() {
#ifdef __linux__
  sched_param p{};
  p.sched_priority = 1;
  if (sched_setscheduler(0, SCHED_RR | SCHED_RESET_ON_FORK, &p) == 0) return;
#endif
  SDL_SetThreadPriority(SDL_THREAD_PRIORITY_HIGH);
}

void sdl_run(int (*program)(int, char **), int argc, char **argv) {
  std::thread machine([=] {
    program(argc, argv);
    pc_exit(0);
  });
  machine.detach();
  displaypriority();
  sdlmonitor_run();
  // The machine has printed its last and waits; close up and end.
  pause_release();
  sdlwindow_keep();
  sdlaudio_close();
  sdlx11_close(sdlwindow_close);
  SDL_Quit();
  fflush(nullptr);
  exit(PC_EXITCODE);
}
