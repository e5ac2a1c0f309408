#include "platform/sdl/sdlpad.h"

#include <cstring>
#include <vector>

#include "platform/host/buttons.h"
#include "platform/host/gamepad.h"
#include "platform/machine/options.h"

static void (*POST)(pc_evkind, int, int);
static std::vector<SDL_GameController *> PADS;
static int ACTIVE = -1;  // the instance whose input counts: the last one touched

bool sdlpad_start(void (*post)(pc_evkind, int, int)) {
  POST = post;
  if (!PCOPT.gamepad) return false;
  return SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;  // the pads there now arrive as "added"
}

int sdlpad_count() { return (int)PADS.size(); }

void sdlpad_enable() {
  if (PCOPT.gamepad && !SDL_WasInit(SDL_INIT_GAMECONTROLLER)) SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
}

// SDL's inputs by their names, as the pad's one table has them (padmap.cpp).
static int padaxis(int a) {
  const char *n = SDL_GameControllerGetStringForAxis((SDL_GameControllerAxis)a);
  return n ? pad_axisindex(n) : -1;
}

// A button's role by the player's choice of buttons (platform/host/buttons.h);
// the d-pad steers as ever.
static int padbutton(int b) {
  const char *n = SDL_GameControllerGetStringForButton((SDL_GameControllerButton)b);
  if (!n) return -1;
  for (int k = 0; k < PADKEYS; k++)
    if (!strcmp(n, PADKEYNAMES[k])) return buttons_pad(k);
  return pad_buttonindex(n);
}

// A pad taken away (or another taking over) leaves nothing pushed or held.
static void release() {
  for (int a = 0; a < PAD_AXES; a++) POST(EV_PAD, a, 0);
  for (int b = 0; b < PAD_BUTTONS; b++) POST(EV_PADBUTTON, b, 0);
}

void sdlpad_letgo() {
  if (ACTIVE >= 0) release();
}

static void touched(SDL_JoystickID id) {
  if (ACTIVE != id && ACTIVE >= 0) release();
  ACTIVE = id;
}

bool sdlpad_event(const SDL_Event &e) {
  switch (e.type) {
    case SDL_CONTROLLERDEVICEADDED: {
      SDL_GameController *c = SDL_GameControllerOpen(e.cdevice.which);
      if (c) PADS.push_back(c);
      return true;
    }
    case SDL_CONTROLLERDEVICEREMOVED:
      for (size_t i = 0; i < PADS.size(); i++)
        if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(PADS[i])) == e.cdevice.which) {
          SDL_GameControllerClose(PADS[i]);
          PADS.erase(PADS.begin() + (long)i);
          break;
        }
      if (e.cdevice.which == ACTIVE) {
        release();
        ACTIVE = -1;
      }
      return true;
    case SDL_CONTROLLERAXISMOTION: {
      if (!PCOPT.gamepad) return true;  // turned off on the options screen
      int a = padaxis(e.caxis.axis);
      if (a < 0) return true;
      touched(e.caxis.which);
      POST(EV_PAD, a, e.caxis.value);
      return true;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      if (!PCOPT.gamepad) return true;
      int b = padbutton(e.cbutton.button);
      if (b < 0) return true;
      touched(e.cbutton.which);
      POST(EV_PADBUTTON, b, e.type == SDL_CONTROLLERBUTTONDOWN);
      return true;
    }
  }
  return false;
}

void sdlpad_close() {
  for (auto *c : PADS) SDL_GameControllerClose(c);
  PADS.clear();
  ACTIVE = -1;
}
