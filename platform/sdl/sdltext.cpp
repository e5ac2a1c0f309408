// The text screen in the window (see sdltext.h).
#include "platform/sdl/sdltext.h"

#include <vector>

#include "platform/view/textmode.h"

// Text cells become pixels in one streaming texture, created by the first frame; each draw scales
// it into dst.
static SDL_Texture *TEX;

void sdltext_frame(SDL_Renderer *ren, const uint8_t *cells, int cursor) {
  static std::vector<uint32_t> px(TEXT_W * TEXT_H);
  if (!TEX) {
    TEX = SDL_CreateTexture(ren, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING, TEXT_W, TEXT_H);
    if (!TEX) return;
    SDL_SetTextureScaleMode(TEX, SDL_ScaleModeLinear);  // 640 x 400 to any 4:3 place, evenly
  }
  text_draw(cells, cursor, px.data());
  // The pitch is in bytes: 640 pixels of 4 make 2560.
  SDL_UpdateTexture(TEX, nullptr, px.data(), TEXT_W * 4);
}

void sdltext_picture(SDL_Renderer *ren, const SDL_Rect &dst) {
  SDL_SetRenderDrawColor(ren, 0, 0, 0, 255);
  SDL_RenderClear(ren);
  // Until a frame has made the texture, the window stays black.
  if (TEX) SDL_RenderCopy(ren, TEX, nullptr, &dst);
}
