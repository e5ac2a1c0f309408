// The two ways of drawing the window's picture (see sdldraw.h).
#include "platform/sdl/sdldraw.h"

#include <cstdlib>
#include <cstring>

#ifdef __linux__
#include <dirent.h>
#endif

#include "platform/machine/options.h"
#include "platform/machine/dac.h"
#include "platform/view/hostview.h"
#include "platform/view/sharpscale.h"
#include "platform/view/viewscale.h"

static SDL_Window *WIN;
static SDL_Renderer *REN;
static bool SOFT;            // the picture is made by sharp_drawrows
static SDL_Texture *SCREEN;  // GPU: 320 x 200, streaming
static SDL_Texture *SHARP;   // GPU: 320kx x 200ky, nearest from SCREEN
static int SHARPKX, SHARPKY;
static SDL_Texture *OUT;     // software, where the window's surface will not do: the finished picture
static Uint32 OUTFMT;
static uint8_t FB[64000];
static uint32_t PAL[256];
static bool DIRTY;            // a frame came that is not in the picture yet
static row_span NEWSPANS[200];  // what changed in each row since the last draw
static bool SCREENNEW = true; // GPU: SCREEN holds nothing yet
// Software: what sharp_setup was last given, and the window's surface the
// picture was last drawn into (straight, at DRAWNAT) or into OUT.
static int SETW, SETH, SETKX, SETKY;
static SDL_Surface *DRAWNIN;
static void *DRAWNPIX;
static int DRAWNW, DRAWNH;
static SDL_Rect DRAWNAT;
// Software, straight into the surface: what the next present is to show.
static bool STRAIGHT, SHOWALL;
static SDL_Rect SHOW[SHARP_BANDS];
static int NSHOW;

bool sdldraw_nogpu() {
#ifdef __linux__
  DIR *d = opendir("/dev/dri");
  bool node = false;
  if (d) {
    while (dirent *e = readdir(d))
      if (!strncmp(e->d_name, "renderD", 7)) node = true;
    closedir(d);
  }
  return !node;
#else
  return false;
#endif
}

// What OpenGL draws with: a software rasteriser is no GPU.
static bool glsoftware() {
  typedef const unsigned char *(*getstring_t)(unsigned);
  getstring_t gs = (getstring_t)SDL_GL_GetProcAddress("glGetString");
  const char *r = gs ? (const char *)gs(0x1F01) : nullptr;  // GL_RENDERER
  return r && (strstr(r, "llvmpipe") || strstr(r, "softpipe") || strstr(r, "Software Rasterizer") ||
               strstr(r, "swrast"));
}

SDL_Renderer *sdldraw_start(SDL_Window *win, SDL_Renderer *ren) {
  SDL_RendererInfo info{};
  SDL_GetRendererInfo(ren, &info);
  const char *asked = getenv("SDL_RENDER_DRIVER");
  if (!(asked && *asked) && info.name && !strncmp(info.name, "opengl", 6) && glsoftware()) {
    // Through OpenGL a software rasteriser does twice the work for the same picture.
    SDL_DestroyRenderer(ren);
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    ren = SDL_CreateRenderer(win, -1, SDL_RENDERER_SOFTWARE | SDL_RENDERER_TARGETTEXTURE);
    if (!ren) return nullptr;
    SDL_GetRendererInfo(ren, &info);
  }
  WIN = win;
  REN = ren;
  SOFT = (info.flags & SDL_RENDERER_SOFTWARE) || (info.name && !strcmp(info.name, "software"));
  Uint32 wf = SDL_GetWindowPixelFormat(win);
  OUTFMT = wf == SDL_PIXELFORMAT_RGB888 || wf == SDL_PIXELFORMAT_ARGB8888 ? wf : (Uint32)SDL_PIXELFORMAT_ARGB8888;
  if (!SOFT) {
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");  // (SHARP's linear one may be set from before)
    SCREEN = SDL_CreateTexture(REN, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, 320, 200);
  }
  SCREENNEW = true;
  return ren;
}

void sdldraw_stop() {
  for (SDL_Texture **t : {&SCREEN, &SHARP, &OUT}) {
    if (*t) SDL_DestroyTexture(*t);
    *t = nullptr;
  }
  SHARPKX = SHARPKY = SETW = SETH = SETKX = SETKY = 0;
  DIRTY = STRAIGHT = SHOWALL = false;
  NSHOW = 0;
  SCREENNEW = true;
  DRAWNIN = nullptr;
  memset(FB, 0, sizeof FB);
  memset(PAL, 0, sizeof PAL);  // (the next frame's palette is new: all of it drawn)
  for (row_span &r : NEWSPANS) r = row_span{};
  REN = nullptr;
  WIN = nullptr;
}

void sdldraw_frame(const uint8_t *fb, const uint8_t *dac, const row_span *spans) {
  uint32_t pal[256];
  for (int i = 0; i < 256; i++)
    pal[i] = 0xFF000000u | (uint32_t)dac8(dac[i * 3]) << 16 | (uint32_t)dac8(dac[i * 3 + 1]) << 8 |
             dac8(dac[i * 3 + 2]);
  bool all = memcmp(pal, PAL, sizeof PAL) != 0;
  for (int y = 0; y < 200; y++) {
    const uint8_t *src = fb + y * 320;
    row_span d = all ? span_all() : spans ? spans[y] : span_diff(src, FB + y * 320, 320);
    if (!span_any(d)) continue;
    memcpy(FB + y * 320 + d.x0, src + d.x0, d.x1 - d.x0);
    NEWSPANS[y] = span_join(NEWSPANS[y], d);
  }
  memcpy(PAL, pal, sizeof PAL);
  DIRTY = true;
}

void sdldraw_forget() { DRAWNIN = nullptr; }

// GPU: the runs of rows of the screen that changed into its texture, scaled
// nearest to the whole multiple, and that linearly to the window.
static void gpupicture(const SDL_Rect &dst) {
  for (int y0 = 0; y0 < 200;) {
    if (!SCREENNEW && !span_any(NEWSPANS[y0])) {
      y0++;
      continue;
    }
    row_span cols = SCREENNEW ? span_all() : NEWSPANS[y0];
    int y1 = y0 + 1;
    for (; y1 < 200 && (SCREENNEW || span_any(NEWSPANS[y1])); y1++) cols = span_join(cols, NEWSPANS[y1]);
    SDL_Rect band{cols.x0, y0, cols.x1 - cols.x0, y1 - y0};
    void *pix;
    int pitch;
    if (SDL_LockTexture(SCREEN, &band, &pix, &pitch) == 0) {
      for (int y = y0; y < y1; y++) {
        uint32_t *row = (uint32_t *)((uint8_t *)pix + (y - y0) * pitch) - cols.x0;
        for (int x = cols.x0; x < cols.x1; x++) row[x] = PAL[FB[y * 320 + x]];
        NEWSPANS[y] = row_span{};
      }
      SDL_UnlockTexture(SCREEN);
    }
    y0 = y1;
  }
  SCREENNEW = false;
  DIRTY = false;
  int kx, ky;  // the scaling setting's whole multiples
  view_factors(view_rect{dst.x, dst.y, dst.w, dst.h}, PCOPT.scaling, &kx, &ky);
  if (!SHARP || kx != SHARPKX || ky != SHARPKY) {
    if (SHARP) SDL_DestroyTexture(SHARP);
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    SHARP = SDL_CreateTexture(REN, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, 320 * kx, 200 * ky);
    SHARPKX = kx, SHARPKY = ky;
  }
  SDL_SetRenderTarget(REN, SHARP);
  SDL_RenderCopy(REN, SCREEN, nullptr, nullptr);
  SDL_SetRenderTarget(REN, nullptr);
  SDL_SetRenderDrawColor(REN, 0, 0, 0, 255);
  SDL_RenderClear(REN);
  SDL_RenderCopy(REN, SHARP, nullptr, &dst);
}

// Software: the scaler set for dst and the scaling setting; true when that
// changed (the picture is to be made again whole).
static bool softsetup(const SDL_Rect &dst) {
  int kx, ky;  // the scaling setting's whole multiples
  view_factors(view_rect{dst.x, dst.y, dst.w, dst.h}, PCOPT.scaling, &kx, &ky);
  if (dst.w == SETW && dst.h == SETH && kx == SETKX && ky == SETKY) return false;
  sharp_setup(dst.w, dst.h, kx, ky);
  SETW = dst.w, SETH = dst.h, SETKX = kx, SETKY = ky;
  return true;
}

// The bars round dst in the surface black.
static void bars(SDL_Surface *s, const SDL_Rect &dst) {
  SDL_Rect b[4] = {{0, 0, s->w, dst.y},
                   {0, dst.y + dst.h, s->w, s->h - dst.y - dst.h},
                   {0, dst.y, dst.x, dst.h},
                   {dst.x + dst.w, dst.y, s->w - dst.x - dst.w, dst.h}};
  for (const SDL_Rect &r : b)
    if (r.w > 0 && r.h > 0) SDL_FillRect(s, &r, SDL_MapRGB(s->format, 0, 0, 0));
}

// Software, straight into the window's surface, which SDL's software renderer
// draws into too and which keeps what it showed: only the rows that changed
// are made again and shown (SDL_UpdateWindowSurfaceRects). A whole draw, one
// without a new frame (the window exposed, a shot), one into a new surface
// or place makes all of it and clears the bars. False where the surface will
// not do (not 32 bits of 8-bit channels, dst not inside it).
static bool straightpicture(const SDL_Rect &dst, bool whole) {
  SDL_Surface *s = SDL_GetWindowSurface(WIN);
  if (!s || (s->format->format != SDL_PIXELFORMAT_RGB888 && s->format->format != SDL_PIXELFORMAT_ARGB8888) ||
      dst.x < 0 || dst.y < 0 || dst.w < 1 || dst.h < 1 || dst.x + dst.w > s->w || dst.y + dst.h > s->h)
    return false;
  whole = softsetup(dst) || whole || !DIRTY || s != DRAWNIN || s->pixels != DRAWNPIX || s->w != DRAWNW ||
          s->h != DRAWNH || !SDL_RectEquals(&dst, &DRAWNAT);
  if (whole) sharp_forget();
  SDL_RenderFlush(REN);  // what the renderer was given before goes first
  if (SDL_MUSTLOCK(s) && SDL_LockSurface(s) != 0) return false;
  uint32_t *at = (uint32_t *)((uint8_t *)s->pixels + (size_t)dst.y * s->pitch) + dst.x;
  sharp_band b[SHARP_BANDS];
  int n = sharp_drawrows(FB, PAL, NEWSPANS, at, s->pitch, b);
  if (whole) bars(s, dst);
  if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
  for (row_span &r : NEWSPANS) r = row_span{};
  DIRTY = false;
  DRAWNIN = s, DRAWNPIX = s->pixels, DRAWNW = s->w, DRAWNH = s->h, DRAWNAT = dst;
  STRAIGHT = true;
  SHOWALL = SHOWALL || whole || NSHOW + n > SHARP_BANDS;  // (two draws before a present: all)
  if (!SHOWALL)
    for (int i = 0; i < n; i++)
      SHOW[NSHOW++] = SDL_Rect{dst.x + b[i].x0, dst.y + b[i].y0, b[i].x1 - b[i].x0, b[i].y1 - b[i].y0};
  return true;
}

// Software, where the surface will not do: the finished picture in a texture
// that keeps it, copied to the window as a whole.
static void texpicture(const SDL_Rect &dst) {
  int w = 0, h = 0;
  if (OUT) SDL_QueryTexture(OUT, nullptr, nullptr, &w, &h);
  bool whole = softsetup(dst);
  DRAWNIN = nullptr;
  if (!OUT || w != dst.w || h != dst.h) {
    if (OUT) SDL_DestroyTexture(OUT);
    OUT = SDL_CreateTexture(REN, OUTFMT, SDL_TEXTUREACCESS_STREAMING, dst.w, dst.h);
    if (!OUT) return;
    SDL_SetTextureBlendMode(OUT, SDL_BLENDMODE_NONE);
    whole = true;
  }
  if (whole) sharp_forget();
  void *pix;
  int pitch;
  sharp_band b[SHARP_BANDS];
  if ((DIRTY || whole) && SDL_LockTexture(OUT, nullptr, &pix, &pitch) == 0) {
    sharp_drawrows(FB, PAL, NEWSPANS, (uint32_t *)pix, pitch, b);
    SDL_UnlockTexture(OUT);
  }
  for (row_span &r : NEWSPANS) r = row_span{};
  DIRTY = false;
  SDL_SetRenderDrawColor(REN, 0, 0, 0, 255);
  SDL_RenderClear(REN);
  SDL_RenderCopy(REN, OUT, nullptr, &dst);
}

void sdldraw_picture(const SDL_Rect &dst, bool whole) {
  if (!SOFT) gpupicture(dst);
  else if (!(WIN && straightpicture(dst, whole))) texpicture(dst);
}

void sdldraw_present() {
  if (!STRAIGHT) {
    SDL_RenderPresent(REN);
    return;
  }
  SDL_RenderFlush(REN);  // an overlay drawn over the picture
  if (SHOWALL) SDL_UpdateWindowSurface(WIN);
  else if (NSHOW) SDL_UpdateWindowSurfaceRects(WIN, SHOW, NSHOW);
  STRAIGHT = SHOWALL = false;
  NSHOW = 0;
}
