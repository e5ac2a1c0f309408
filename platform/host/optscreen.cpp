/*
 * Keeps the state of a settings panel and paints it into a 320 x 200 buffer. Opening takes a list
 * of setting indices and a palette; moving, picking and stepping work on positions in that list,
 * while the values stay with the settings module and are read afresh at each drawing. The state is
 * in plain statics without a lock, so the calls belong on one thread. The list of changes outlives
 * closing, until the next opening or a reset.
 */
#include "platform/host/optscreen.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/host/settings.h"
#include "platform/machine/dac.h"
#include "platform/machine/options.h"
#include "platform/os/os.h"

static const uint8_t *FONTS;  // the game's glyphs
static bool ON;
static int ROW;
static std::vector<int> ROWS;
static std::vector<std::string> CHANGED;
static uint8_t PAL[768];  // the panels' palette, 6-bit

// The panel's place and its rows, in the picture's pixels.
static const int PX = 36, PW = 248, ROWH = 9, TOP = 16, FOOT = 14, VALX = 150;
static int panelh() { return TOP + (int)ROWS.size() * ROWH + FOOT; }
// Centres the panel: 10 rows make it 16 + 90 + 14 = 120 high, starting at 40. The picture holds 18
// rows (192); with more, bar cuts off what lies outside.
static int panely() { return (200 - panelh()) / 2; }

// Only the pointer is kept, so the glyphs must stay in memory while the screen may be drawn.
void optscreen_font(const uint8_t *font) { FONTS = font; }

void optscreen_reset() {
  FONTS = nullptr;
  ON = false;
  ROW = 0;
  ROWS.clear();
  CHANGED.clear();
}

void optscreen_open() {
  ROWS = settings_listed();
  ROW = 0;
  CHANGED.clear();
  std::string pd, err;
  if (!os_readsmall(PCOPT.data + "/standard.pd", pd, err, 768, "a palette") || pd.size() < 768) {
    for (int i = 0; i < 256; i++) memset(PAL + 3 * i, i < 64 ? i : 63, 3);  // greys
  } else {
    memcpy(PAL, pd.data(), 768);
  }
  ON = true;
}

void optscreen_close() { ON = false; }
bool optscreen_on() { return ON; }
const std::vector<int> &optscreen_rows() { return ROWS; }
int optscreen_row() { return ROW; }

void optscreen_move(int dy) {
  int n = (int)ROWS.size();
  // The second remainder handles going up from the top: row 0 of 5 with -1 gives -1, then 4. An
  // empty list would divide by zero.
  if (n) ROW = ((ROW + dy) % n + n) % n;
}

int optscreen_change(int dir) {
  if (ROWS.empty()) return -1;
  std::vector<std::string> was;
  // The shown values are noted before the step, since it can alter another row as well.
  for (int i : ROWS) was.push_back(settings_show(i));
  if (!settings_step(ROWS[ROW], dir)) return -1;
  // the row's, and a button's it swapped with
  for (size_t r = 0; r < ROWS.size(); r++) {
    std::string name = settings_name(ROWS[r]);
    // A setting stepped away and back again stays in the list.
    if (settings_show(ROWS[r]) != was[r] && std::find(CHANGED.begin(), CHANGED.end(), name) == CHANGED.end())
      CHANGED.push_back(name);
  }
  return ROWS[ROW];
}

int optscreen_at(int x, int y) {
  int top = panely() + TOP;
  if (x < PX || x >= PX + PW || y < top || y >= top + (int)ROWS.size() * ROWH) return -1;
  return (y - top) / ROWH;
}

void optscreen_pick(int row) {
  if (row >= 0 && row < (int)ROWS.size()) ROW = row;
}

std::vector<std::string> optscreen_changed() { return CHANGED; }

// ---- drawing ----------------------------------------------------------------------
static uint32_t rgb(int c) {
  return 0xFF000000u | (uint32_t)dac8(PAL[3 * c]) << 16 | (uint32_t)dac8(PAL[3 * c + 1]) << 8 | dac8(PAL[3 * c + 2]);
}

static void bar(uint32_t *px, int x, int y, int w, int h, int c) {
  // Clipped to the picture, so text or panels reaching past its edge write nothing outside the
  // buffer.
  for (int j = std::max(y, 0); j < std::min(y + h, 200); j++)
    for (int i = std::max(x, 0); i < std::min(x + w, 320); i++) px[j * 320 + i] = rgb(c);
}

// The game's bar3D: the light edge left and on top, the dark right and below.
static void bar3d(uint32_t *px, int x, int y, int w, int h, int light, int dark, int fill) {
  bar(px, x, y, w, 1, light);
  bar(px, x, y, 1, h, light);
  bar(px, x + w - 1, y, 1, h, dark);
  bar(px, x, y + h - 1, w, 1, dark);
  bar(px, x + 1, y + 1, w - 2, h - 2, fill);
}

// Text in the game's font, as its gprint with a shadow one pixel up and left.
static void print(uint32_t *px, int x, int y, const std::string &t, int ink, int shadow) {
  if (!FONTS) return;
  // The shadow goes first, so that the ink covers it where they overlap.
  for (int pass = 0; pass < 2; pass++) {
    int dx = pass ? 0 : -1, c = pass ? ink : shadow;
    for (size_t k = 0; k < t.size(); k++) {
      int ch = toupper((unsigned char)t[k]);
      if (ch < 32 || ch > 96) ch = '?';
      const uint8_t *g = FONTS + (ch - 32) * 36;
      for (int r = 0; r < 6; r++)
        for (int q = 0; q < 6; q++)
          if (g[r * 6 + q]) bar(px, x + (int)k * 6 + q + dx, y + r + dx, 1, 1, c);
    }
  }
}

static std::string label(const char *name) {
  std::string s = name;
  std::replace(s.begin(), s.end(), '_', ' ');
  return s;
}

void optscreen_draw(uint32_t *argb) {
  // Cleared even when closed, which wipes the last panel to transparent.
  memset(argb, 0, 320 * 200 * 4);
  if (!ON) return;
  int y = panely(), h = panelh();
  bar3d(argb, PX, y, PW, h, 28, 20, 24);
  print(argb, PX + (PW - 7 * 6) / 2, y + 5, "OPTIONS", 12, 4);
  for (size_t r = 0; r < ROWS.size(); r++) {
    int ry = y + TOP + (int)r * ROWH;
    bool here = (int)r == ROW;
    // Light and dark are swapped against the panel's edges, so the row looks pressed in.
    if (here) bar3d(argb, PX + 4, ry - 1, PW - 8, ROWH, 20, 28, 22);
    print(argb, PX + 10, ry + 1, label(settings_name(ROWS[r])), here ? 14 : 7, 16);
    std::string v = settings_show(ROWS[r]);
    print(argb, PX + VALX - 8, ry + 1, here ? "<" : " ", 14, 16);
    print(argb, PX + VALX, ry + 1, v, 15, 16);
    if (here) print(argb, PX + VALX + 6 * (int)v.size() + 2, ry + 1, ">", 14, 16);
  }
  print(argb, PX + 10, y + h - 10, "ARROWS CHANGE - ESC CLOSES", 8, 16);
}
