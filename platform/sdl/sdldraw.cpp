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

static SDL_Renderer *REN;
static bool SOFT;            // the picture is made by sharp_draw
static SDL_Texture *SCREEN;  // GPU: 320 x 200, streaming
static SDL_Texture *SHARP;   // GPU: 320kx x 200ky, nearest from SCREEN
static int SHARPKX, SHARPKY;
static SDL_Texture *OUT;     // software: the finished picture, streaming
static int OUTW, OUTH;
static Uint32 OUTFMT;
static uint8_t FB[64000];
static uint32_t PAL[256];
static bool DIRTY;  // a frame came that is not in the textures yet
// GPU: the rows of FB that SCREEN lacks, [BANDY0, BANDY1), all while SCREENNEW.
static int BANDY0 = 200, BANDY1;
static bool SCREENNEW = true;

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
  REN = ren;
  SOFT = (info.flags & SDL_RENDERER_SOFTWARE) || (info.name && !strcmp(info.name, "software"));
  Uint32 wf = SDL_GetWindowPixelFormat(win);
  OUTFMT = wf == SDL_PIXELFORMAT_RGB888 || wf == SDL_PIXELFORMAT_ARGB8888 ? wf : (Uint32)SDL_PIXELFORMAT_ARGB8888;
  if (!SOFT) SCREEN = SDL_CreateTexture(REN, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, 320, 200);
  SCREENNEW = true;
  return ren;
}

void sdldraw_stop() {
  for (SDL_Texture **t : {&SCREEN, &SHARP, &OUT}) {
    if (*t) SDL_DestroyTexture(*t);
    *t = nullptr;
  }
  SHARPKX = SHARPKY = OUTW = OUTH = 0;
  DIRTY = false;
  SCREENNEW = true;
  BANDY0 = 200, BANDY1 = 0;
  REN = nullptr;
}

void sdldraw_frame(const uint8_t *fb, const uint8_t *dac) {
  uint32_t pal[256];
  for (int i = 0; i < 256; i++)
    pal[i] = 0xFF000000u | (uint32_t)dac8(dac[i * 3]) << 16 | (uint32_t)dac8(dac[i * 3 + 1]) << 8 |
             dac8(dac[i * 3 + 2]);
  if (!SOFT) {  // the rows the GPU's texture is to take (the software path finds its own)
    bool all = memcmp(pal, PAL, sizeof PAL) != 0;
    for (int y = 0; y < 200; y++)
      if (all || memcmp(fb + y * 320, FB + y * 320, 320)) {
        if (y < BANDY0) BANDY0 = y;
        if (y + 1 > BANDY1) BANDY1 = y + 1;
      }
  }
  memcpy(FB, fb, sizeof FB);
  memcpy(PAL, pal, sizeof PAL);
  DIRTY = true;
}

// GPU: the rows of the screen that changed into its texture, scaled nearest
// to the whole multiple, and that linearly to the window.
static void gpupicture(const SDL_Rect &dst) {
  void *pix;
  int pitch;
  if (SCREENNEW) BANDY0 = 0, BANDY1 = 200;
  SDL_Rect band{0, BANDY0, 320, BANDY1 - BANDY0};
  if (DIRTY && band.h > 0 && SDL_LockTexture(SCREEN, &band, &pix, &pitch) == 0) {
    for (int y = band.y; y < band.y + band.h; y++) {
      uint32_t *row = (uint32_t *)((uint8_t *)pix + (y - band.y) * pitch);
      for (int x = 0; x < 320; x++) row[x] = PAL[FB[y * 320 + x]];
    }
    SDL_UnlockTexture(SCREEN);
    SCREENNEW = false;
    BANDY0 = 200, BANDY1 = 0;
  }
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

// Software: the finished picture made at the window's size in a texture
// that keeps it, where only the rows of a new frame that changed are made
// again and copied to the window (which keeps the rest). A draw without a new
// frame (the window exposed, a shot) copies it all and clears the bars.
static void softpicture(const SDL_Rect &dst) {
  bool full = !DIRTY;
  if (!OUT || dst.w != OUTW || dst.h != OUTH) {
    if (OUT) SDL_DestroyTexture(OUT);
    OUT = SDL_CreateTexture(REN, OUTFMT, SDL_TEXTUREACCESS_STREAMING, dst.w, dst.h);
    if (!OUT) return;
    SDL_SetTextureBlendMode(OUT, SDL_BLENDMODE_NONE);
    OUTW = dst.w, OUTH = dst.h;
    int kx, ky;  // the scaling setting's whole multiples
    view_factors(view_rect{dst.x, dst.y, dst.w, dst.h}, PCOPT.scaling, &kx, &ky);
    sharp_setup(dst.w, dst.h, kx, ky);
    full = DIRTY = true;
  }
  void *pix;
  int pitch, y0 = 0, y1 = 0;
  if (DIRTY && SDL_LockTexture(OUT, nullptr, &pix, &pitch) == 0) {
    sharp_draw(FB, PAL, (uint32_t *)pix, pitch, &y0, &y1);
    SDL_UnlockTexture(OUT);
  }
  DIRTY = false;
  if (full) {
    int w, h;
    SDL_GetRendererOutputSize(REN, &w, &h);
    SDL_Rect bars[4] = {{0, 0, w, dst.y},
                        {0, dst.y + dst.h, w, h - dst.y - dst.h},
                        {0, dst.y, dst.x, dst.h},
                        {dst.x + dst.w, dst.y, w - dst.x - dst.w, dst.h}};
    SDL_SetRenderDrawColor(REN, 0, 0, 0, 255);
    for (const SDL_Rect &b : bars)
      if (b.w > 0 && b.h > 0) SDL_RenderFillRect(REN, &b);
    SDL_RenderCopy(REN, OUT, nullptr, &dst);
  } else if (y1 > y0) {
    SDL_Rect from{0, y0, dst.w, y1 - y0}, to{dst.x, dst.y + y0, dst.w, y1 - y0};
    SDL_RenderCopy(REN, OUT, &from, &to);
  }
}

void sdldraw_picture(const SDL_Rect &dst) {
  if (SOFT) softpicture(dst);
  else gpupicture(dst);
}
