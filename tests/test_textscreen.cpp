// The text screen: what the program prints in text mode lands at B800h as
// the BIOS's teletype puts it, and the live backends' picture of it is drawn
// in our own font.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "game/front.h"
#include "platform/machine/backend.h"
#include "platform/machine/power.h"
#include "platform/pc.h"
#include "platform/view/textmode.h"

namespace {

const uint8_t *cells() { return MEM + 0xB8000; }

// Row r of the text screen as text, trailing blanks cut.
std::string row(int r) {
  std::string s;
  for (int c = 0; c < 80; c++) s += (char)cells()[2 * (r * 80 + c)];
  return s.substr(0, s.find_last_not_of(' ') + 1);
}

void textmode() {
  REGS16 r = {0x0003, 0, 0, 0};
  int86(0x10, &r, &r);
}

// What the backend was last shown, through its text entry.
std::vector<uint8_t> SHOWN;
int SHOWNCURSOR = -2;
void showntext(const uint8_t *c, int cursor) {
  SHOWN.assign(c, c + 4000);
  SHOWNCURSOR = cursor;
}

}  // namespace

// The credits on the text screen are the lines the terminal gets, row by
// row from the top, and the backend is shown each change with the cursor
// after the last line.
TEST(TextScreen, TheCreditsAreOnTheScreenAsTheTerminalHasThem) {
  pc_reset();
  pc_backend b{};
  b.name = "test";
  b.wait_until = [](int64_t) {};
  b.timeofday = [] { return 0u; };
  b.calendar = [](struct tm *) {};
  b.text = showntext;
  pc_set_backend(b);
  textmode();
  EXPECT_EQ(SHOWN.size(), 4000u) << "the switch to text mode showed no blank screen";
  EXPECT_EQ(SHOWNCURSOR, 0);
  char *text = nullptr;
  size_t n = 0;
  FILE *f = open_memstream(&text, &n);
  printcredits(f);
  fclose(f);
  std::string all(text, n);
  free(text);
  std::vector<std::string> lines;
  for (size_t at = 0; at <= all.size();) {
    size_t nl = all.find('\n', at);
    if (nl == std::string::npos) nl = all.size();
    lines.push_back(all.substr(at, nl - at));
    at = nl + 1;
  }
  lines.pop_back();  // after the last new line
  ASSERT_LT(lines.size(), 25u);
  testing::internal::CaptureStdout();
  size_t from = 0;
  while (from < all.size()) {  // line by line, as the quit prints them
    size_t nl = all.find('\n', from);
    std::string piece = all.substr(from, nl - from + 1);
    pc_print(piece.c_str());
    from = nl + 1;
  }
  EXPECT_EQ(testing::internal::GetCapturedStdout(), all);
  for (size_t r = 0; r < lines.size(); r++) EXPECT_EQ(row((int)r), lines[r]) << "row " << r;
  for (size_t r = lines.size(); r < 25; r++) EXPECT_EQ(row((int)r), "") << "row " << r;
  EXPECT_EQ(std::vector<uint8_t>(cells(), cells() + 4000), SHOWN);
  EXPECT_EQ(SHOWNCURSOR, (int)lines.size() * 80);
  EXPECT_EQ(MEM[0x451], lines.size());  // the BIOS's cursor row
  EXPECT_EQ(cells()[1], 0x07) << "grey on black";
  pc_reset();
}

// The teletype's rules, case by case: the text printed after the switch to
// text mode, then the rows that must stand and where the cursor is.
TEST(TextScreen, TheTeletypeWrapsScrollsAndMovesAsTheBiosDoes) {
  struct tcase {
    const char *what;
    std::string text;
    std::vector<std::pair<int, std::string>> rows;
    int cursor;
  };
  std::string many;
  for (int i = 0; i < 30; i++) many += "line " + std::to_string(i) + "\n";
  const tcase cases[] = {
      {"a carriage return goes back along the line", "abcdef\rXY", {{0, "XYcdef"}}, 2},
      {"a backspace steps back, not past the edge", "\bab\bZ", {{0, "aZ"}}, 2},
      {"the bell is no character", "a\ab", {{0, "ab"}}, 2},
      {"the 81st character wraps", std::string(80, 'x') + "y", {{0, std::string(80, 'x')}, {1, "y"}}, 81},
      {"past the last row the screen scrolls", many, {{0, "line 6"}, {23, "line 29"}, {24, ""}}, 24 * 80},
  };
  for (const tcase &c : cases) {
    pc_reset();
    textmode();
    testing::internal::CaptureStdout();
    pc_print(c.text.c_str());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.text) << c.what;
    for (auto &r : c.rows) EXPECT_EQ(row(r.first), r.second) << c.what << ", row " << r.first;
    EXPECT_EQ(MEM[0x451] * 80 + MEM[0x450], c.cursor) << c.what;
  }
  // in the graphics mode the text goes to the terminal only
  pc_reset();
  textmode();
  REGS16 g = {0x0013, 0, 0, 0};
  int86(0x10, &g, &g);
  testing::internal::CaptureStdout();
  pc_print("hidden");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "hidden");
  EXPECT_EQ(row(0), "");
  pc_reset();
}

// The font: a glyph of its own for every printable character, none of them
// blank but the space, none the box that stands for the rest; and a cell
// drawn in its attribute's colours, each source row twice, with the cursor
// underneath.
TEST(TextScreen, EveryPrintableCharacterHasItsGlyphDrawnInItsColours) {
  std::set<std::vector<uint8_t>> seen;
  const uint8_t *box = text_glyph(200);
  for (int c = 32; c <= 126; c++) {
    const uint8_t *g = text_glyph((uint8_t)c);
    std::vector<uint8_t> v(g, g + TEXT_CELLH);
    EXPECT_TRUE(seen.insert(v).second) << "'" << (char)c << "' looks like another glyph";
    bool ink = false;
    for (uint8_t b : v) ink |= b != 0;
    EXPECT_EQ(ink, c != ' ') << (char)c;
    EXPECT_NE(v, std::vector<uint8_t>(box, box + TEXT_CELLH)) << (char)c;
    EXPECT_EQ(g[0], 0) << "'" << (char)c << "': the top row is the gap between lines";
    for (int y = 1; y < 15; y += 2) EXPECT_EQ(g[y], g[y + 1]) << "'" << (char)c << "' row " << y;
  }
  std::vector<uint8_t> screen(4000);
  for (int i = 0; i < 2000; i++) screen[2 * i] = ' ', screen[2 * i + 1] = 0x07;
  screen[2 * 81] = 'A', screen[2 * 81 + 1] = 0x1E;  // yellow on blue, row 1 column 1
  std::vector<uint32_t> px(TEXT_W * TEXT_H);
  text_draw(screen.data(), 81, px.data());
  const uint8_t *a = text_glyph('A');
  int wrong = 0;
  for (int y = 0; y < TEXT_CELLH; y++)
    for (int x = 0; x < TEXT_CELLW; x++) {
      bool on = a[y] & (0x80 >> x) || y == 13 || y == 14;
      uint32_t want = on ? text_colour(14) : text_colour(1);
      wrong += px[(size_t)(TEXT_CELLH + y) * TEXT_W + TEXT_CELLW + x] != want;
    }
  EXPECT_EQ(wrong, 0) << "the cell is not the glyph in its colours with the cursor under it";
  EXPECT_EQ(text_colour(14), 0xFFFF55u);
  EXPECT_EQ(text_colour(1), 0x0000AAu);
  uint32_t blank = 0;
  for (size_t i = 0; i < TEXT_W * TEXT_CELLH; i++) blank |= px[i];
  EXPECT_EQ(blank, 0u) << "the first row of blanks in grey on black is all black";
}
