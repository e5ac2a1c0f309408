// The window shot (see sdlshot.h).
#include "platform/sdl/sdlshot.h"

#include <cstdint>
#include <vector>

#include "platform/host/png.h"

// Reads the drawn pixels back as packed rows of w * 3 bytes, before presenting leaves the back
// buffer undefined.
void sdlshot_write(SDL_Renderer *ren, const char *file) {
  int w, h;
  SDL_GetRendererOutputSize(ren, &w, &h);
  std::vector<uint8_t> rgb((size_t)w * h * 3);
  if (SDL_RenderReadPixels(ren, nullptr, SDL_PIXELFORMAT_RGB24, rgb.data(), w * 3) == 0)
    png_write_rgb(file, rgb.data(), w, h);
}
