// The font and text output: glyphs against their drawings, the cursor and its
// wrap, the colours, the 82-byte buffer.
#include "tests/fixture_gfx.h"

struct gfxtext : gfxtest {
  // The ink of the 6 x 6 cell at (x, y) as five "#"/"." rows (sixth column
  // and row must be background), or "bad" when the blank row or column has ink.
  static std::string cell(int x, int y, uint8_t ink) {
    std::string s;
    for (int r = 0; r < 6; r++)
      for (int k = 0; k < 6; k++) {
        bool on = pix(x + k, y + r) == ink;
        if (r == 5 || k == 5) {
          if (on) return "bad";
          continue;
        }
        s += on ? '#' : '.';
        if (k == 4 && r < 4) s += ' ';
      }
    return s;
  }
  static int count(uint8_t c) {
    int n = 0;
    for (int i = 0; i < 64000; i++) n += screen()[i] == c;
    return n;
  }
};

TEST_F(gfxtext, GlyphsMatchTheirDrawings) {
  struct {
    char ch;
    const char *rows;
  } cases[] = {
      {'A', "..#.. .#.#. #...# ##### #...#"}, {'0', ".###. #..## #.#.# ##..# .###."},
      {'$', ".#### #.#.. ##### ..#.# ####."}, {'Q', ".###. #...# #.#.# #..#. .##.#"},
      {'@', "##### #...# #..## #.... #####"}, {'`', "..#.. ...#. ..... ..... ....."},
      {'\\', "#.... .#... ..#.. ...#. ....#"}, {'&', "..##. .#.#. #.#.. #..## .####"},
      {' ', "..... ..... ..... ..... ....."}, {'_', "..... ..... ..... ..... #####"},
  };
  FONTBACK = 0;
  FONTCOLOR = 15;
  int x = 0;
  for (auto &c : cases) {
    putchr((int16_t)x, 10, c.ch);
    EXPECT_EQ(cell(x, 10, 15), c.rows) << "glyph of '" << c.ch << "'";
    x += 12;
  }
  // and the table itself: 1 for ink, the sixth row and column blank
  const uint8_t *a = FONT + ('A' - 32) * 36;
  EXPECT_EQ(std::vector<uint8_t>(a, a + 12), (std::vector<uint8_t>{0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 0, 0}));
}

TEST_F(gfxtext, LowerCaseDrawsAsUpperCase) {
  gprintxy(0, 0, "quintrel 95");
  std::vector<uint8_t> lower(screen(), screen() + 64000);
  memset(screen(), 0, 64000);
  gprintxy(0, 0, "QUINTREL 95");
  EXPECT_EQ(std::vector<uint8_t>(screen(), screen() + 64000), lower);
}

TEST_F(gfxtext, BackgroundColourAndTransparency) {
  memset(screen(), 0xEE, 64000);
  FONTBACK = 0;
  putchr(10, 10, ' ');
  EXPECT_EQ(count(0xEE), 64000) << "a transparent space draws nothing";
  putchr(10, 10, 'I');
  EXPECT_EQ(pix(10, 10), 0xEE) << "the background shows through";
  EXPECT_EQ(pix(11, 10), 15);
  FONTBACK = 16;
  putchr(100, 100, ' ');
  EXPECT_EQ(count(16), 36) << "a space paints its 6 x 6 cell";
  FONTCOLOR = 0;
  putchr(200, 100, '-');
  EXPECT_EQ(pix(200, 102), 0) << "ink in colour 0 is drawn";
  EXPECT_EQ(pix(200, 101), 16);
}

TEST_F(gfxtext, CursorNewlineAndWrap) {
  FONTBACK = 0;
  putchr(40, 40, 'X');
  EXPECT_EQ(FONTX, 0);
  EXPECT_EQ(FONTY, 0) << "putchr leaves the cursor";

  gprintxy(50, 20, "AB\nC");
  EXPECT_EQ(cell(50, 20, 15), "..#.. .#.#. #...# ##### #...#");
  EXPECT_EQ(cell(0, 26, 15), ".###. #...# #.... #...# .###.") << "the third letter at (0, 26)";
  EXPECT_EQ(pix(50 + 1, 26 + 1), 0);
  EXPECT_EQ(FONTX, 6);
  EXPECT_EQ(FONTY, 26);

  memset(screen(), 0, 64000);
  gprintxy(312, 50, "TT");
  EXPECT_EQ(FONTX, 0);
  EXPECT_EQ(FONTY, 56) << "wrapped six rows down";
  EXPECT_EQ(pix(312, 50), 15);  // first T's top bar
  EXPECT_EQ(pix(318, 50), 15);  // second T at 318, columns 0 and 1 on the row
  EXPECT_EQ(pix(319, 50), 15);
  EXPECT_EQ(pix(0, 51), 15) << "columns 2 to 5 of the glyph at 318 run onto the next row";
  EXPECT_EQ(pix(2, 51), 15);
  gprint("E");
  EXPECT_EQ(cell(0, 56, 15), "##### #.... ###.. #.... #####");
}

TEST_F(gfxtext, FormattedTextIsCutAt81Characters) {
  FONTBACK = 0;
  gprintfxy(0, 0, "%d-%s", 42, "OK");
  EXPECT_EQ(FONTX, 30);
  EXPECT_EQ(cell(6, 0, 15), "##### ....# ##### #.... #####");
  memset(screen(), 0, 64000);
  FONTX = 0, FONTY = 100;
  gprintf("%s", std::string(200, 'I').c_str());
  // 81 characters: 54 fill the line at 100 (x = 0 to 318), 27 more on the next
  EXPECT_EQ(FONTY, 106);
  EXPECT_EQ(FONTX, 27 * 6);
  EXPECT_EQ(count(15), 81 * 9) << "81 I's of 9 ink pixels each";
}

// A character without a glyph (after upper-casing) is drawn as a box of ink.
TEST_F(gfxtext, CharacterWithoutGlyphIsABox) {
  FONTBACK = 0;
  const char box[] = "##### #...# #...# #...# #####";
  for (int c : {1, 31, 123, 126, 200, 255}) {
    memset(screen(), 0, 64000);
    putchr(10, 10, (char)c);
    EXPECT_EQ(cell(10, 10, 15), box) << "code " << c;
  }
}

// Text runs off the screen and past the end of the page's segment, never
// out of it: the offset wraps inside A000h.
TEST_F(gfxtext, TextStaysInsideTheSegment) {
  uint8_t *after = MEM + 0xB0000, *before = MEM + 0x9FF00;
  memset(after, 0x5A, 0x100);
  memset(before, 0x5A, 0x100);
  FONTBACK = 16;
  putchr(-3, -1, 'W');
  putchr(319, 204, 'M');  // offset 65599: past the segment's end
  gprintxy(300, 199, "#########\n#########");
  gprintfxy(310, 32000, "%s", "@@@@");
  for (int i = 0; i < 0x100; i++) {
    ASSERT_EQ(after[i], 0x5A) << "wrote past A000h:FFFFh";
    ASSERT_EQ(before[i], 0x5A) << "wrote before A000h:0000h";
  }
  EXPECT_EQ(screen()[(uint16_t)(204 * 320 + 319 + 320 + 1)], 15) << "M's second row wrapped to the start";
}
