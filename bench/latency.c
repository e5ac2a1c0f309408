/* Input to pixels: how long after a key press a program's window shows
 * something new, as the X server sees it.
 *
 *   latency PID KEY [PRESSES [STILL_MS [FIRST_STILL_MS [TIMEOUT_MS]]]]
 *
 * Finds the window of process PID (its _NET_WM_PID), gives it the keyboard's
 * focus, waits until its picture has not changed for STILL_MS (default 500;
 * FIRST_STILL_MS before the first press, default the same),
 * presses KEY (an X keysym name: Escape, space, Return) through XTest and
 * reads the window's picture back from the server (MIT-SHM) as fast as the
 * server answers, until it differs from the still one (the key let go then,
 * or after 100 ms, before it would repeat); and again, PRESSES times
 * (default 1). Prints for each press the
 * milliseconds from the press to the first read that saw the change (the
 * midpoint of that read), and the reads' mean spacing, which bounds the
 * figure's resolution, and the press's time (CLOCK_MONOTONIC, ms). Exit 1 with a message on stderr when no window, no
 * still spell or no change came in time (TIMEOUT_MS, default 20000, for each).
 * bench/run latency starts the programs and takes the medians. */
#define _GNU_SOURCE
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/XTest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/ipc.h>
#include <sys/shm.h>
#include <time.h>
#include <unistd.h>

static double ms(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

static void nap(double m) {
  struct timespec t = {0, (long)(m * 1e6)};
  nanosleep(&t, NULL);
}

static int ignore(Display *d, XErrorEvent *e) {
  (void)d, (void)e;
  return 0;
}

/* A mapped window of the tree under w whose _NET_WM_PID is pid; 0 if none. */
static Window find(Display *d, Window w, Atom pidatom, long pid) {
  Atom type;
  int fmt;
  unsigned long n, after;
  unsigned char *prop = NULL;
  if (XGetWindowProperty(d, w, pidatom, 0, 1, False, XA_CARDINAL, &type, &fmt, &n, &after, &prop) == Success &&
      prop) {
    long got = n ? (long)*(unsigned long *)prop : -1;
    XFree(prop);
    XWindowAttributes a;
    if (got == pid && XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable && a.width > 100) return w;
  }
  Window root, parent, *kids = NULL;
  unsigned nk = 0;
  Window found = 0;
  if (XQueryTree(d, w, &root, &parent, &kids, &nk)) {
    for (unsigned i = 0; i < nk && !found; i++) found = find(d, kids[i], pidatom, pid);
    if (kids) XFree(kids);
  }
  return found;
}

/* A still spell: the window's picture (into last) unchanged for `still` ms.
 * Nonzero, said, when it never comes or the window went. */
static int rest(Display *d, Window w, XImage *img, unsigned char *last, size_t bytes, double still,
                double timeout) {
  double t0 = ms(), since = t0;
  int have = 0;
  for (;;) {
    if (!XShmGetImage(d, w, img, 0, 0, AllPlanes)) {
      fprintf(stderr, "latency: the window went\n");
      return 1;
    }
    double now = ms();
    if (!have || memcmp(last, img->data, bytes)) {
      memcpy(last, img->data, bytes);
      have = 1;
      since = now;
    } else if (now - since >= still) {
      return 0;
    }
    if (now - t0 > timeout) {
      fprintf(stderr, "latency: the window never rested for %.0f ms\n", still);
      return 1;
    }
    nap(2);
  }
}

/* The key pressed, the picture read back until it is not last, the key let
 * go; the milliseconds printed and returned (-1, said, when nothing came). */
static double press(Display *d, Window w, XImage *img, const unsigned char *last, size_t bytes, KeyCode kc,
                    double timeout) {
  double at = ms(), seen = -1;
  int reads = 0, up = 0;
  XTestFakeKeyEvent(d, kc, True, 0);
  XFlush(d);
  for (;;) {
    double b = ms();
    if (!up && b - at > 100) {  /* let go long before the key would repeat */
      XTestFakeKeyEvent(d, kc, False, 0);
      up = 1;
    }
    if (!XShmGetImage(d, w, img, 0, 0, AllPlanes)) break;
    double e = ms();
    reads++;
    if (memcmp(last, img->data, bytes)) {
      seen = (b + e) / 2;
      break;
    }
    if (e - at > timeout) break;
  }
  double spacing = reads ? (ms() - at) / reads : 0;
  if (!up) XTestFakeKeyEvent(d, kc, False, 0);
  XSync(d, False);
  if (seen < 0) {
    fprintf(stderr, "latency: no change within %.0f ms of the press\n", timeout);
    return -1;
  }
  printf("%.2f %.2f %.3f\n", seen - at, spacing, at);
  fflush(stdout);
  return seen - at;
}

int main(int argc, char **argv) {
  if (argc < 3) {
    fprintf(stderr, "usage: latency PID KEY [PRESSES [STILL_MS [FIRST_STILL_MS [TIMEOUT_MS]]]]\n");
    return 2;
  }
  long pid = atol(argv[1]);
  KeySym sym = XStringToKeysym(argv[2]);
  int presses = argc > 3 ? atoi(argv[3]) : 1;
  double still = argc > 4 ? atof(argv[4]) : 500, first = argc > 5 ? atof(argv[5]) : still;
  double timeout = argc > 6 ? atof(argv[6]) : 20000;
  Display *d = XOpenDisplay(NULL);
  if (!d || sym == NoSymbol) {
    fprintf(stderr, "latency: %s\n", d ? "no such key" : "no display");
    return 2;
  }
  int ev, er, maj, min;
  Bool pixmaps;
  if (!XTestQueryExtension(d, &ev, &er, &maj, &min) || !XShmQueryVersion(d, &maj, &min, &pixmaps)) {
    fprintf(stderr, "latency: the X server has no XTest or MIT-SHM\n");
    return 2;
  }
  XSetErrorHandler(ignore);  /* the window may go while we look */
  Atom pidatom = XInternAtom(d, "_NET_WM_PID", False);
  Window w = 0;
  double t0 = ms();
  while (!(w = find(d, DefaultRootWindow(d), pidatom, pid))) {
    if (ms() - t0 > timeout) {
      fprintf(stderr, "latency: no window of process %ld\n", pid);
      return 1;
    }
    nap(50);
  }
  XWindowAttributes a;
  XGetWindowAttributes(d, w, &a);
  XShmSegmentInfo shm;
  XImage *img = XShmCreateImage(d, a.visual, (unsigned)a.depth, ZPixmap, NULL, &shm, (unsigned)a.width,
                                (unsigned)a.height);
  size_t bytes = (size_t)img->bytes_per_line * (size_t)img->height;
  shm.shmid = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
  shm.shmaddr = img->data = shmat(shm.shmid, NULL, 0);
  shm.readOnly = False;
  XShmAttach(d, &shm);
  XSync(d, False);
  shmctl(shm.shmid, IPC_RMID, NULL);
  unsigned char *last = malloc(bytes);
  /* the keyboard to it, the pointer resting inside it */
  int cx, cy;
  Window child;
  XTranslateCoordinates(d, w, DefaultRootWindow(d), a.width / 2, a.height / 2, &cx, &cy, &child);
  XTestFakeMotionEvent(d, DefaultScreen(d), cx, cy, 0);
  XSetInputFocus(d, w, RevertToParent, CurrentTime);
  XSync(d, False);

  KeyCode kc = XKeysymToKeycode(d, sym);
  for (int k = 0; k < presses; k++) {
    if (rest(d, w, img, last, bytes, k ? still : first, timeout)) return 1;
    double seen = press(d, w, img, last, bytes, kc, timeout);
    if (seen < 0) return 1;
  }
  XShmDetach(d, &shm);
  shmdt(shm.shmaddr);
  XCloseDisplay(d);
  return 0;
}
