// The window on the X server, through the Xlib that SDL has loaded (looked
// up at run time, so the build needs no X library of its own).
#include "platform/sdl/sdlx11.h"

#include <SDL_syswm.h>
#include <dlfcn.h>

#if defined(QUIN_X11) && defined(SDL_VIDEO_DRIVER_X11)
typedef Status (*getgeometry_t)(Display *, Drawable, Window *, int *, int *, unsigned *, unsigned *, unsigned *,
                                unsigned *);
typedef int (*moveresize_t)(Display *, Window, int, int, unsigned, unsigned);
typedef int (*flush_t)(Display *);

static void *xlib(const char *name) {
  static void *lib = dlopen("libX11.so.6", RTLD_NOW | RTLD_NOLOAD);
  return lib ? dlsym(lib, name) : nullptr;
}

static bool x11(SDL_Window *win, Display **d, Window *w) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(win, &info) || info.subsystem != SDL_SYSWM_X11) return false;
  *d = info.info.x11.display;
  *w = info.info.x11.window;
  return *d && *w;
}

bool sdlx11_size(SDL_Window *win, int *w, int *h) {
  Display *d;
  Window xw, root;
  auto geometry = (getgeometry_t)xlib("XGetGeometry");
  if (!geometry || !x11(win, &d, &xw)) return false;
  int x, y;
  unsigned gw, gh, border, depth;
  if (!geometry(d, xw, &root, &x, &y, &gw, &gh, &border, &depth)) return false;
  *w = (int)gw, *h = (int)gh;
  return true;
}

bool sdlx11_place(SDL_Window *win, int x, int y, int w, int h) {
  Display *d;
  Window xw;
  auto moveresize = (moveresize_t)xlib("XMoveResizeWindow");
  auto flush = (flush_t)xlib("XFlush");
  if (!moveresize || !flush || !x11(win, &d, &xw)) return false;
  moveresize(d, xw, x, y, (unsigned)w, (unsigned)h);
  flush(d);
  return true;
}
#else
bool sdlx11_size(SDL_Window *, int *, int *) { return false; }
bool sdlx11_place(SDL_Window *, int, int, int, int) { return false; }
#endif
