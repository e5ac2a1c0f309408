// The options screen in the window (platform/host/optscreen.h): Alt+O opens
// it over the picture and closes it again, as ESC does. While it is open the
// machine's clock stands still (sdl_holdclock), its sound is held (the volume's
// beep aside), and every key, click and pad button is the screen's: the game
// hears none. Up and Down (the d-pad, the pointer) choose a row; Left and
// Right (a click, the right button, the wheel, A and B) change it, applied at
// once; closing writes what changed to the settings file. Not in a replay.
#pragma once
#include <SDL.h>

// Called by the input first with every SDL event: true when the screen took it.
bool sdloptions_event(const SDL_Event &e);
bool sdloptions_on();
// Closes it, if open, saving what changed (the window closed, the player's quit).
void sdloptions_close();
// Called by the window's draw after the picture: the screen over it, in the
// picture's pixels scaled as the picture is.
void sdloptions_overlay(SDL_Renderer *ren, const SDL_Rect &dst);
