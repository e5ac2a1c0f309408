// Xlib's own handlers print the error and call exit() on the thread that met
// it, the main thread, while the machine's thread runs on over what exit()
// frees. Ours hand the quit to the machine instead: an error about our window
// (it was destroyed) is the window closed; a lost connection is the display
// lost, and that thread then waits until the machine's quit path has ended
// the process with code 6.
#include "platform/sdl/x11guard.h"

#include <SDL_syswm.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>

#include "platform/machine/quit.h"

#if defined(QUIN_X11) && defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xlib.h>

static std::atomic<Window> OURS{0};
static std::atomic<bool> GONE{false}, LOST{false};

static void windowgone(const char *how) {
  if (GONE.exchange(true)) return;
  fprintf(stderr, "quintrel: the window was %s; the game quits\n", how);
  pc_request_quit(0);
}

// A request on our window that finds no such window or drawable: it was
// destroyed. Any other error (a focus request on a window not yet shown, say)
// is no reason to end the game.
static int onerror(Display *, XErrorEvent *e) {
  if (OURS && e->resourceid == OURS && (e->error_code == BadWindow || e->error_code == BadDrawable))
    windowgone("destroyed");
  return 0;
}

namespace {
struct displaylost {};
}
static pthread_t MAINTHREAD;

static int onioerror(Display *) {
  GONE = true;
  if (!LOST.exchange(true)) {
    fprintf(stderr, "quintrel: the display was lost; the game quits\n");
    pc_request_quit(6);
  }
  // Returning would let Xlib exit(). The machine's thread meets a lost display
  // only inside x11guard_push (SDL wakes the main thread through the display):
  // it goes back there and on to the quit. The main thread waits here until the
  // machine's quit path ends the process (x11guard_shutdown); should it never
  // get there, this ends it after 60 s.
  if (!pthread_equal(pthread_self(), MAINTHREAD)) throw displaylost{};
  for (int i = 0; i < 600; i++) usleep(100000);
  _exit(6);
}

static SDL_Window *WIN;

// The X window the SDL window now has: SDL makes a new one when it changes
// renderers, and the old one's DestroyNotify comes afterwards.
static Window current() {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(WIN, &info) || info.subsystem != SDL_SYSWM_X11) return 0;
  return info.info.x11.window;
}

void x11guard_start(SDL_Window *win) {
  MAINTHREAD = pthread_self();
  WIN = win;
  OURS = current();
  if (!OURS) return;
  XSetErrorHandler(onerror);
  XSetIOErrorHandler(onioerror);
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);  // for the window's DestroyNotify
}

void x11guard_event(const SDL_Event &e) {
  if (e.type != SDL_SYSWMEVENT || !e.syswm.msg || e.syswm.msg->subsystem != SDL_SYSWM_X11) return;
  const XEvent &x = e.syswm.msg->msg.x11.event;
  if (x.type != DestroyNotify) return;
  OURS = current();
  if (x.xdestroywindow.window == OURS) windowgone("destroyed");
}

bool x11guard_gone() { return GONE; }

bool x11guard_push(SDL_Event *e) {
  if (GONE) return false;  // nobody is there to wake
  try {
    return SDL_PushEvent(e) == 1;
  } catch (const displaylost &) {
    return false;
  }
}

void x11guard_shutdown(int code) {
  if (!GONE) return;
  fflush(nullptr);
  _exit(code);
}

#else
bool x11guard_push(SDL_Event *e) { return SDL_PushEvent(e) == 1; }
void x11guard_start(SDL_Window *) {}
void x11guard_event(const SDL_Event &) {}
bool x11guard_gone() { return false; }
void x11guard_shutdown(int) {}
#endif
