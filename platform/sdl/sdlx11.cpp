// The window on the X server (see sdlx11.h). The only file of the backend
// that sees Xlib; below, the same calls for a build or a run without it.
//
// Xlib's own error handlers print the error and call exit() on the thread
// that met it, the main thread, while the machine's thread runs on over what
// exit() frees. Ours hand the quit to the machine instead: an error about our
// window (it was destroyed) is the window closed; a lost connection is the
// display lost, and that thread then waits until the machine's quit path has
// ended the process with code 6.
#include "platform/sdl/sdlx11.h"

#include <SDL.h>  // SDL_VIDEO_DRIVER_X11, when SDL has the driver

#if defined(QUIN_X11) && defined(SDL_VIDEO_DRIVER_X11)
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <ctime>
#include <mutex>

#include "platform/machine/quit.h"

// The X window the SDL window now has (0 off X11), and its display: SDL
// makes a new X window when it changes renderers.
static Window xwindow(SDL_Window *win, Display **d) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(win, &info) || info.subsystem != SDL_SYSWM_X11) return 0;
  *d = info.info.x11.display;
  return info.info.x11.window;
}

// ---- fitting

bool sdlx11_size(SDL_Window *win, int *w, int *h) {
  Display *d;
  Window xw = xwindow(win, &d), root;
  if (!xw || !d) return false;
  int x, y;
  unsigned gw, gh, border, depth;
  if (!XGetGeometry(d, xw, &root, &x, &y, &gw, &gh, &border, &depth)) return false;
  *w = (int)gw, *h = (int)gh;
  return true;
}

bool sdlx11_place(SDL_Window *win, int x, int y, int w, int h) {
  Display *d;
  Window xw = xwindow(win, &d);
  if (!xw || !d) return false;
  XMoveResizeWindow(d, xw, x, y, (unsigned)w, (unsigned)h);
  XFlush(d);
  return true;
}

// ---- guarding

static SDL_Window *WIN;
static std::atomic<Window> OURS{0};
static std::atomic<bool> GONE{false}, LOST{false}, CLOSING{false};
static pthread_t MAINTHREAD;
static std::mutex PUSHING;  // held by a wake on its way; the close waits for it
static Display *DPY;        // SDL's connection, which the display thread waits on
static int WAKEFD = -1;     // the machine's wakes for the display thread (an eventfd)

namespace {
struct displaylost {};
}

static void windowgone(const char *how) {
  if (GONE.exchange(true)) return;
  fprintf(stderr, "quintrel: the window was %s; the game quits\n", how);
  pc_request_quit(0);
}

// A request on our window that finds no such window or drawable: it was
// destroyed. Any other error (a focus request on a window not yet shown, say)
// is no reason to end the game.
static int onerror(Display *, XErrorEvent *e) {
  if (CLOSING) return 0;  // the window is being closed on purpose: nothing to end
  if (OURS && e->resourceid == OURS && (e->error_code == BadWindow || e->error_code == BadDrawable))
    windowgone("destroyed");
  return 0;
}

static int onioerror(Display *) {
  GONE = true;
  if (!LOST.exchange(true)) {
    fprintf(stderr, "quintrel: the display was lost; the game quits\n");
    pc_request_quit(6);
  }
  // Returning would let Xlib exit(). The machine's thread meets a lost display
  // only inside sdlx11_push (SDL wakes the main thread through the display):
  // it goes back there and on to the quit. The main thread waits here until the
  // machine's quit path ends the process (sdlx11_shutdown); should it never
  // get there, this ends it after 60 s.
  if (!pthread_equal(pthread_self(), MAINTHREAD)) throw displaylost{};
  for (int i = 0; i < 600; i++) usleep(100000);
  _exit(6);
}

void sdlx11_start(SDL_Window *win) {
  Display *d = nullptr;
  MAINTHREAD = pthread_self();
  WIN = win;
  OURS = xwindow(WIN, &d);
  if (!OURS) return;
  DPY = d;
  if (WAKEFD < 0) WAKEFD = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  XSetErrorHandler(onerror);
  XSetIOErrorHandler(onioerror);
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);  // for the window's DestroyNotify
}

// The old X window's DestroyNotify comes after SDL made a new one: only the
// one the window has now counts.
void sdlx11_event(const SDL_Event &e) {
  if (e.type != SDL_SYSWMEVENT || !e.syswm.msg || e.syswm.msg->subsystem != SDL_SYSWM_X11) return;
  const XEvent &x = e.syswm.msg->msg.x11.event;
  if (x.type != DestroyNotify) return;
  Display *d;
  OURS = xwindow(WIN, &d);
  if (x.xdestroywindow.window == OURS) windowgone("destroyed");
}

bool sdlx11_gone() { return GONE; }

bool sdlx11_push(SDL_Event *e) {
  std::lock_guard<std::mutex> hold(PUSHING);
  if (GONE || CLOSING) return false;  // nobody is there to wake
  try {
    return SDL_PushEvent(e) == 1;
  } catch (const displaylost &) {
    return false;
  }
}

// The machine's wake goes straight to the display thread, not round through
// the X server as an SDL event would (XSendEvent there and back: on a busy
// machine the server's turn on the CPU came between every frame and its
// present).
bool sdlx11_wake() {
  if (WAKEFD < 0 || !DPY) return false;
  uint64_t one = 1;
  return write(WAKEFD, &one, sizeof one) >= 0;
}

bool sdlx11_waits() { return WAKEFD >= 0 && DPY && !GONE && !CLOSING; }

// Events Xlib has read already are waited for by no poll: they come at once.
// The wake read, its count is cleared.
bool sdlx11_wait(int64_t ns) {
  if (!sdlx11_waits()) return false;
  if (XEventsQueued(DPY, QueuedAlready) > 0) return true;
  struct pollfd p[2] = {{ConnectionNumber(DPY), POLLIN, 0}, {WAKEFD, POLLIN, 0}};
  struct timespec ts {(time_t)(ns / 1000000000), (long)(ns % 1000000000)};
  ppoll(p, 2, ns >= 0 ? &ts : nullptr, nullptr);
  uint64_t n;
  if (p[1].revents & POLLIN) (void)!read(WAKEFD, &n, sizeof n);
  return true;
}

// SDL_Quit puts Xlib's own handler back before it closes the display, and
// closing it reads the errors of requests still on the way (a wake-up sent to
// the window as it was destroyed): that handler would print them and exit(1).
// So the window goes first, then every request is waited for here while ours
// is still in place and says nothing.
void sdlx11_close(void (*closewindow)()) {
  Display *d = nullptr;
  bool x = OURS && xwindow(WIN, &d) && d;
  {
    std::lock_guard<std::mutex> hold(PUSHING);  // a wake on its way has been sent
    CLOSING = true;
  }
  closewindow();
  if (x && !LOST) XSync(d, False);
}

void sdlx11_shutdown(int code) {
  if (!GONE) return;
  fflush(nullptr);
  _exit(code);
}

#else  // no Xlib: nothing to fit, nothing to guard

bool sdlx11_size(SDL_Window *, int *, int *) { return false; }
bool sdlx11_place(SDL_Window *, int, int, int, int) { return false; }
void sdlx11_start(SDL_Window *) {}
void sdlx11_event(const SDL_Event &) {}
bool sdlx11_gone() { return false; }
bool sdlx11_push(SDL_Event *e) { return SDL_PushEvent(e) == 1; }
bool sdlx11_wake() { return false; }
bool sdlx11_wait(int64_t) { return false; }
bool sdlx11_waits() { return false; }
void sdlx11_close(void (*closewindow)()) { closewindow(); }
void sdlx11_shutdown(int) {}

#endif
