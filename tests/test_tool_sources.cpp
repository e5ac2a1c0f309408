// The readers of the asset sources and the sound renderer: what a source
// says is what the data file gets, and a mistake in a source is reported
// with its file and line.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "tests/harness.h"
#include "tools/sounddesc.h"
#include "tools/textsrc.h"

namespace {

// Feeds small source texts to the palette, sprite, font and sound readers and checks the values
// they produce or the message they give. Each text is written by src to the same src.txt in a
// scratch folder, which is why expected messages can begin with that name and a line number.
// Sounds take two steps, parsing into blocks and then rendering a block to float samples, and
// render joins them for the tests that expect success. The table of mistakes calls the readers
// directly and picks one by the kind of each case.
struct ToolSources : ::testing::Test {
  std::string dir = scratchdir("src");
  std::string err;
  std::string src(const std::string &text) { return writefile(dir, "src.txt", text); }
  // Expects the text to hold exactly one block. A failure in either step returns false with the
  // reason in err, so callers print err whichever step went wrong.
  bool render(const std::string &text, std::vector<float> &out, bool &loop) {
    std::vector<SoundBlock> bs;
    if (!parseblocks(src(text), bs, err)) return false;
    EXPECT_EQ(bs.size(), 1u);
    return renderblock(bs[0], dir, out, loop, err);
  }
};

}  // namespace

TEST_F(ToolSources, PaletteRampsSpreadTheirStops) {
  std::map<std::string, Palette> pals;
  ASSERT_TRUE(parsepalettes(src("palette a.pd\n"
                                "set 1 10 20 30   # a comment\n"
                                "ramp 16 31 0 0 0 : 63 30 15\n"
                                "ramp 32 40 0 0 0 : 40 40 40 : 0 0 0\n"
                                "copy 16 17 100\n"
                                "palette b.pd\n"
                                "like a.pd\n"
                                "set 2 5 6 7\n"),
                            pals, err))
      << err;
  // Adding to a std::map does not move its other elements, so p stays valid while b.pd is looked
  // up.
  const Palette &p = pals["a.pd"], &q = pals["b.pd"];
  EXPECT_EQ(q.r(31), 63) << "a palette like another starts as a copy of it";
  EXPECT_EQ(q.r(2), 5);
  EXPECT_EQ(p.r(2), 0) << "and changing it leaves the other as it was";
  EXPECT_EQ(p.r(1), 10);
  EXPECT_EQ(p.g(1), 20);
  EXPECT_EQ(p.b(1), 30);
  EXPECT_EQ(p.r(16), 0);
  EXPECT_EQ(p.r(31), 63);
  EXPECT_EQ(p.g(31), 30);
  EXPECT_EQ(p.b(31), 15);
  // Entries 32 to 40 are eight steps apart with three stops, so the middle stop falls four steps
  // in, at 36.
  EXPECT_EQ(p.r(36), 40) << "the middle stop";
  EXPECT_EQ(p.r(40), 0);
  // The copy puts entries 16 and 17 at 100 and 101. Entry 17 is one fifteenth of the way from 0 to
  // 63, so it is not black and a copy that did nothing would show.
  EXPECT_EQ(p.r(101), p.r(17));
  EXPECT_EQ(p.r(2), 0) << "entries not given are black";
}

TEST_F(ToolSources, MistakesInSourcesNameTheLine) {
  // The kind chooses the reader in the loop below, and reason is a part of the message, not the
  // whole of it.
  struct Case {
    const char *kind, *text, *reason;
  };
  std::vector<Case> cases = {
      {"palette", "palette a.pd\nset 1 64 0 0\n", "src.txt:2: colour values must be 0..63"},
      {"palette", "set 1 0 0 0\n", "src.txt:1: a 'palette NAME.pd' line must come first"},
      {"palette", "palette a.pd\nlike b.pd\n", "src.txt:2: like b.pd: no such palette before this one"},
      {"palette", "palette a.pd\nramp 40 30 0 0 0 : 1 1 1\n", "src.txt:2: ramp FIRST LAST out of range"},
      {"palette", "palette a.pd\nramp 1 3 0 0 : 1 1 1\n", "src.txt:2: ramp stops are R G B triples"},
      {"sprites", "legend\nk 16\nsprite a.gd\nkk\nk\n", "a.gd: rows of different widths"},
      {"sprites", "legend\nk 16\nsprite a.gd\nkx\nkk\n", "character 'x' is not in the legend"},
      {"sprites", "legend\nk 300\n", "src.txt:2: expected 'CHAR INDEX'"},
      {"sprites", "kk\n", "src.txt:1: expected 'legend' or 'sprite NAME.gd'"},
      {"font", "height 2\nglyph A\n#.\n", "glyph 'A' is not 2 rows"},
      {"font", "height 2\nglyph A\n#.\n###\n", "glyph 'A' has rows of different widths"},
      {"sound", "layer wave=sine\n", "src.txt:1: expected 'sound NAME.dig' or 'tune NAME.dig'"},
      {"sound", "sound a.dig\n  layer wave=kazoo\n", "src.txt:2: unknown wave 'kazoo'"},
      {"sound", "sound a.dig\n  layer dur\n", "src.txt:2: expected key=value"},
      {"sound", "sound a.dig\n  post wobble=3\n", "src.txt:2: unknown post effect 'wobble'"},
      {"sound", "tune a.dig\n  voice v wave=sine\n  v: c4/4 h9/4\n", "src.txt:3: not a note: 'h9'"},
      {"sound", "tune a.dig\n  voice v wave=sine\n  v: c4/3\n", "src.txt:3: bad length in 'c4/3'"},
      {"sound", "tune a.dig\n  voice v wave=drums\n  v: k/4 z/4\n", "src.txt:3: unknown drum 'z'"},
      {"sound", "tune a.dig\n  loop\n  voice a wave=sine\n  voice b wave=sine\n  a: c4/4\n  b: c4/2\n",
       "the voices of a loop must all be"},
      {"sound", "tune a.dig\n  tempo 5\n", "src.txt:2: tempo must be 20..400"},
  };
  for (auto &c : cases) {
    std::string path = src(c.text), e;
    bool ok;
    std::string kind = c.kind;
    if (kind == "palette") {
      std::map<std::string, Palette> m;
      ok = parsepalettes(path, m, e);
    } else if (kind == "sprites") {
      std::map<std::string, Canvas> m;
      ok = parsesprites(path, m, e);
    } else if (kind == "font") {
      Font f;
      ok = parsefont(path, f, e);
    } else {
      std::vector<SoundBlock> bs;
      std::vector<float> out;
      bool loop;
      // Some sound mistakes may surface only while rendering, so both steps run, with the same e.
      // The test for an empty list guards bs[0]; if it stops the chain, the case still needs the
      // right message to pass.
      ok = parseblocks(path, bs, e) && !bs.empty() && renderblock(bs[0], dir, out, loop, e);
    }
    EXPECT_FALSE(ok) << c.text;
    EXPECT_NE(e.find(c.reason), std::string::npos) << "got: " << e << "\nfor: " << c.text;
  }
}

TEST_F(ToolSources, SpriteGridsFollowTheirLegend) {
  std::map<std::string, Canvas> m;
  ASSERT_TRUE(parsesprites(src("# two sprites\nlegend\nk 16\nr 12 red\n\nsprite a.gd\n.k\nrk\n\n"
                               "legend\nr 200\nsprite b.gd\n  rr\n  ..\n"),
                           m, err))
      << err;
  // Checked before the lookup below, since operator[] would quietly add an empty canvas for a
  // missing name.
  ASSERT_EQ(m.count("a.gd"), 1u);
  const Canvas &a = m["a.gd"], &b = m["b.gd"];
  ASSERT_EQ(a.w, 2);
  ASSERT_EQ(a.h, 2);
  // Pixels are stored row by row: '.k' gives 0, 16 and 'rk' gives 12, 16. The dot is 0 without
  // being in the legend.
  EXPECT_EQ(a.px, (std::vector<uint8_t>{0, 16, 12, 16}));
  EXPECT_EQ(b.px, (std::vector<uint8_t>{200, 200, 0, 0})) << "a later legend redefines a character";
}

TEST_F(ToolSources, TunesPlayTheirNotesAndLoopsEndInSilence) {
  std::vector<float> out;
  bool loop = false;
  // Four quarter notes of a4 at 120 beats a minute: 2 s, then the silent tail.
  ASSERT_TRUE(render("tune t.dig\n  tempo 120\n  loop\n  voice v wave=sine amp=0.5 env=0.001:0.01:1:0.01 gate=1\n"
                     "  v: a4/4 a4 a4 | a4/4\n",
                     out, loop))
      << err;
  EXPECT_TRUE(loop);
  // At 120 beats a minute a quarter note lasts half a second, and a note without a length here
  // counts as a quarter too, so four make 2 s, or 22222 samples, before the tail.
  ASSERT_EQ(out.size(), (size_t)(2.0 * 11111) + LOOPTAIL);
  for (size_t i = out.size() - LOOPTAIL; i < out.size(); i++) ASSERT_EQ(out[i], 0.f) << i;
  EXPECT_NEAR(out[0], 0, 0.01) << "a loop starts from silence";
  int ups = 0;
  // Counts rising zero crossings, one per cycle, leaving out the tail. The margin of 6 allows for
  // the breaks where one note ends and the next begins.
  for (size_t i = 1; i < out.size() - LOOPTAIL; i++) ups += out[i - 1] < 0 && out[i] >= 0;
  EXPECT_NEAR(ups, 880, 6) << "two seconds of 440 Hz";
}

TEST_F(ToolSources, SoundsRenderTheSameEveryTime) {
  const char *text =
      "sound s.dig\n  layer wave=noise freq=9000 dur=0.2 amp=0.8 seed=5\n"
      "  layer wave=pluck freq=c4 dur=0.2 amp=0.5\n  post echo=0.05:0.3:0.3 peak=0.8\n";
  std::vector<float> a, b;
  bool loop;
  ASSERT_TRUE(render(text, a, loop)) << err;
  ASSERT_TRUE(render(text, b, loop)) << err;
  // The floats must be identical, noise included, so nothing may carry over from the first
  // rendering to the second.
  EXPECT_EQ(a, b);
  // Stops the test if the sound is no longer than its tail; the unsigned subtraction below would
  // otherwise wrap round for a shorter one.
  ASSERT_GT(a.size(), (size_t)LOOPTAIL);
  for (size_t i = a.size() - LOOPTAIL; i < a.size(); i++) ASSERT_EQ(a[i], 0.f) << "every sound ends in silence";
  float peak = 0;
  for (float v : a) peak = std::max(peak, std::fabs(v));
  // The layers have levels 0.8 and 0.5 with echoes on top, so their sum need not peak at 0.8 by
  // itself; the peak setting has to scale it there.
  EXPECT_NEAR(peak, 0.8, 1e-4) << "the sound is brought to its peak level";
}
