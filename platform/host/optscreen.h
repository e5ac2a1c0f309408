// The options screen a live backend draws over the picture: the settings the
// table lists (platform/host/settings.h), a row each, stepped by the player and
// applied at once by the backend; the changed ones written to the settings file
// when it closes. Drawn in the game's own look: its 6 x 6 font and its panels'
// colours (the data set's standard.pd: light edge 28, lower edge 20, fill 24,
// the inset 22 under the row in hand), in the picture's own 320 x 200 pixels,
// so that it scales as the picture does. The state is the display thread's.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

// Called by the entry point with the game's font (gfx/font.h: 65 glyphs of
// codes 32..96, 6 x 6 bytes, 1 for ink); no text without it.
void optscreen_font(const uint8_t *font);
// Opens the screen on its first row, its colours read from the data set then
// (greys where it has none); closes it. optscreen_reset: closed, no font.
void optscreen_open();
void optscreen_close();
bool optscreen_on();
void optscreen_reset();

// The rows: the table index of each listed setting, and the row in hand.
const std::vector<int> &optscreen_rows();
int optscreen_row();
// The player's input, while open. optscreen_move: the row above (-1) or below
// (1), round at the ends. optscreen_change: the row's setting a step up (1) or
// down (-1); the table index of the setting changed, or -1 when none did.
void optscreen_move(int dy);
int optscreen_change(int dir);
// The row under a point of the picture (320 x 200 pixels), or -1; a row is
// taken in hand by optscreen_pick.
int optscreen_at(int x, int y);
void optscreen_pick(int row);
// The names of the settings changed since it opened, each once.
std::vector<std::string> optscreen_changed();

// The screen as 320 x 200 pixels 0xAARRGGBB, fully transparent where the
// picture shows through.
void optscreen_draw(uint32_t *argb);
