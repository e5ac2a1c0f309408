// The converter's round trips, and every reader behind it refusing a bad
// file with a message that names it.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sndfile.h>

#include "drivers/digfile.h"
#include "gfx/gdformat.h"
#include "tests/harness.h"
#include "tools/convert.h"
#include "tools/gdfiles.h"
#include "tools/pngio.h"
#include "tools/resarchive.h"
#include "tools/soundio.h"
#include "platform/machine/dac.h"

namespace {

// Runs the asset converters on real files in a scratch folder and compares the bytes that come out
// with the bytes that went in. The converters take paths, so a test writes its input with put,
// calls one or more converters, and reads the result with get. A failed call returns false and
// leaves its reason in err, which the checks print or search. The helpers pal and gd build the
// palette and picture input; picture tests call pal first because the conversions to and from PNG
// read p.pd. The last test leaves the fixture aside and runs the built command line program,
// checking its exit status and its two output streams.
struct ToolConvert : ::testing::Test {
  std::string dir = scratchdir("tool");
  std::string err;
  std::string path(const std::string &n) { return dir + "/" + n; }
  std::string put(const std::string &n, const std::vector<uint8_t> &b) {
    std::string e;
    EXPECT_TRUE(writebytes(path(n), b, e)) << e;
    return path(n);
  }
  std::vector<uint8_t> get(const std::string &n) {
    std::vector<uint8_t> b;
    std::string e;
    EXPECT_TRUE(readbytes(path(n), b, e)) << e;
    return b;
  }
  // A palette with every entry different, all values 0..63.
  std::string pal(const std::string &n = "p.pd") {
    // Red and green alone tell the entries apart: red is the low six bits of i and green its top
    // two bits, spread to 0, 21, 42 or 63. Entry 77, for instance, is 13, 21, 1. With no two
    // entries equal, a colour read back can stand for one index only, which the exact round trips
    // rely on.
    std::vector<uint8_t> p(768);
    for (int i = 0; i < 256; i++) {
      p[3 * i] = (uint8_t)(i & 63);
      p[3 * i + 1] = (uint8_t)((i >> 6) * 21);
      p[3 * i + 2] = (uint8_t)(i * 5 % 64);
    }
    return put(n, p);
  }
  std::vector<uint8_t> gd(int w, int h, uint32_t seed) {
    std::vector<uint8_t> px((size_t)w * h);
    // Takes the top byte of a linear congruential generator, so a given seed makes the same
    // picture on each run and a failure can be repeated.
    for (auto &v : px) v = (uint8_t)((seed = seed * 1103515245u + 12345u) >> 24);
    return gdserialize(w, h, px.data());
  }
};

}  // namespace

TEST_F(ToolConvert, GdToPngAndBackIsExact) {
  pal();
  // The sizes are all even, as the converter demands, and include a width and a height above 255.
  // A GD header is three bytes with the type first, so such a size does not fit its byte as it
  // stands; 510 fits as its half, 255, the largest a byte can hold.
  for (auto wh : {std::pair<int, int>{12, 12}, {34, 10}, {320, 200}, {2, 510}}) {
    std::vector<uint8_t> g = gd(wh.first, wh.second, (uint32_t)wh.first * 7 + 1);
    put("a.gd", g);
    ASSERT_TRUE(gd2png(path("a.gd"), path("p.pd"), path("a.png"), err)) << err;
    ASSERT_TRUE(png2gd(path("a.png"), path("p.pd"), path("b.gd"), err)) << err;
    EXPECT_EQ(get("b.gd"), g) << wh.first << " x " << wh.second;
  }
}

TEST_F(ToolConvert, TrueColourPngTakesTheNearestPaletteColour) {
  pal();
  Palette p;
  ASSERT_TRUE(readpdfile(path("p.pd"), p, err)) << err;
  // Four pixels: exact palette colours and one a little off entry 77.
  int want[4] = {0, 15, 200, 77};
  std::vector<uint8_t> rgb;
  // Pushes the 8-bit form of four palette entries. The last pixel gets 2 more on each channel,
  // capped at 255, so it matches no entry exactly and must be found by distance.
  for (int k = 0; k < 4; k++)
    for (int c = 0; c < 3; c++) rgb.push_back((uint8_t)std::min(255, dac8(p.rgb[3 * want[k] + c]) + (k == 3 ? 2 : 0)));
  ASSERT_TRUE(writepngrgb(path("t.png"), 4, 1 * 1, rgb, err)) << err;  // 4 x 1 is odd in height
  EXPECT_FALSE(png2gd(path("t.png"), path("p.pd"), path("t.gd"), err));
  rgb.insert(rgb.end(), rgb.begin(), rgb.end());  // 4 x 2
  ASSERT_TRUE(writepngrgb(path("t.png"), 4, 2, rgb, err)) << err;
  ASSERT_TRUE(png2gd(path("t.png"), path("p.pd"), path("t.gd"), err)) << err;
  std::vector<uint8_t> g = get("t.gd");
  // Three header bytes, then one byte for each of the 4 x 2 pixels.
  ASSERT_EQ(g.size(), 3u + 8u);
  // The second row repeats the first, so pixel k has the colour of want[k % 4]: pixel 7 is again
  // the shifted colour and must come out as 77.
  for (int k = 0; k < 8; k++) EXPECT_EQ(g[3 + k], want[k % 4]) << "pixel " << k;
}

TEST_F(ToolConvert, OddSizedPicturesAreRefused) {
  pal();
  // Only the width is odd here; the height of 10 would be accepted.
  Canvas c(13, 10);
  Palette p;
  ASSERT_TRUE(writepngindexed(path("odd.png"), c, p, err)) << err;
  EXPECT_FALSE(png2gd(path("odd.png"), path("p.pd"), path("odd.gd"), err));
  EXPECT_NE(err.find("odd.png"), std::string::npos) << err;
  EXPECT_NE(err.find("odd size"), std::string::npos) << err;
}

TEST_F(ToolConvert, PaletteThroughGimpAndBackIsExact) {
  pal();
  ASSERT_TRUE(pd2gpl(path("p.pd"), path("p.gpl"), err)) << err;
  std::string text = readfile(path("p.gpl"));
  // Searching backwards from position 0 can only match at the start, so this asks whether the text
  // begins with the heading.
  EXPECT_EQ(text.rfind("GIMP Palette\n", 0), 0u);
  ASSERT_TRUE(gpl2pd(path("p.gpl"), path("q.pd"), err)) << err;
  // Exact equality needs the step from 8 bits down to 6 to undo dac8 for the values the palette
  // holds.
  EXPECT_EQ(get("q.pd"), get("p.pd"));
  // 6-bit 63 is 8-bit 255 and back; a hand-written GIMP file with fewer colours.
  writefile(dir, "w.gpl", "GIMP Palette\nName: test\n# a comment\n255 255 255 white\n  0 128 4\n");
  ASSERT_TRUE(gpl2pd(path("w.gpl"), path("w.pd"), err)) << err;
  std::vector<uint8_t> w = get("w.pd");
  ASSERT_EQ(w.size(), 768u);
  EXPECT_EQ(w[0], 63);
  EXPECT_EQ(w[1], 63);
  EXPECT_EQ(w[2], 63);
  EXPECT_EQ(w[3], 0);
  // 128 * 63 / 255 is 31.6 and 4 * 63 / 255 is 0.99, so the nearest 6-bit values are 32 and 1;
  // cutting off the fraction would give 31 and 0.
  EXPECT_EQ(w[4], 32);
  EXPECT_EQ(w[5], 1);
  EXPECT_EQ(w[6], 0);  // entries not given are black
}

TEST_F(ToolConvert, PaletteSwatchShowsEveryEntry) {
  pal();
  ASSERT_TRUE(pd2png(path("p.pd"), path("s.png"), err)) << err;
  PngPicture pic;
  ASSERT_TRUE(readpng(path("s.png"), pic, err)) << err;
  ASSERT_TRUE(pic.indexed);
  // The swatch is a grid of 16 columns, so the width has to divide evenly for the cell size below
  // to be right.
  ASSERT_EQ(pic.w % 16, 0);
  int cell = pic.w / 16;
  std::vector<uint8_t> p = get("p.pd");
  for (int i = 0; i < 256; i++) {
    // Samples the middle of the entry's square cell, away from its edges. Entry 77 sits in row 4,
    // column 13. The same pixel number indexes idx directly and rgba in steps of four, where the
    // first byte is red.
    size_t at = (size_t)((i / 16) * cell + cell / 2) * pic.w + (i % 16) * cell + cell / 2;
    ASSERT_EQ(pic.idx[at], i);
    EXPECT_EQ(pic.rgba[4 * at], dac8(p[3 * i])) << i;
  }
}

TEST_F(ToolConvert, DigThroughWavAndBackKeepsEverySample) {
  std::vector<uint8_t> s(20000);
  // As 13 is odd, each run of 256 samples goes through every byte value once, and i / 256 shifts
  // each run by one, so sample 0 is 0 and sample 256 is 1. A lost value or a block out of place
  // would show.
  for (size_t i = 0; i < s.size(); i++) s[i] = (uint8_t)(i * 13 + i / 256);
  ASSERT_TRUE(writedig(path("a.dig"), s, err)) << err;
  EXPECT_NE(get("a.dig"), s) << "a .dig file is stored scrambled";
  ASSERT_TRUE(dig2wav(path("a.dig"), path("a.wav"), err)) << err;
  // libsndfile wants the format field zero when it opens a file for reading; it then fills the
  // structure from the header, and the values stay usable after the close.
  SF_INFO info = {};
  SNDFILE *sf = sf_open(path("a.wav").c_str(), SFM_READ, &info);
  ASSERT_TRUE(sf);
  sf_close(sf);
  EXPECT_EQ(info.samplerate, 11111);
  EXPECT_EQ(info.channels, 1);
  // The format word holds the container and the sample encoding together; the mask leaves the
  // encoding, which must be unsigned 8-bit for the samples to pass through unchanged.
  EXPECT_EQ(info.format & SF_FORMAT_SUBMASK, SF_FORMAT_PCM_U8);
  ASSERT_TRUE(wav2dig(path("a.wav"), path("b.dig"), err)) << err;
  EXPECT_EQ(get("b.dig"), get("a.dig"));
  std::vector<uint8_t> back;
  ASSERT_TRUE(readdig(path("b.dig"), back, err)) << err;
  EXPECT_EQ(back, s);
}

TEST_F(ToolConvert, WavToDigMixesToMonoAndResamples) {
  // One second of a 1 kHz tone at 44100 Hz: left at full level, right silent.
  SF_INFO info = {};
  info.samplerate = 44100, info.channels = 2, info.format = SF_FORMAT_WAV | SF_FORMAT_FLOAT;
  SNDFILE *sf = sf_open(path("t.wav").c_str(), SFM_WRITE, &info);
  ASSERT_TRUE(sf);
  // Samples are interleaved left, right. The vector starts at zero and the loop sets only even
  // positions, which keeps the right channel silent.
  std::vector<float> st(2 * 44100);
  for (int i = 0; i < 44100; i++) st[2 * i] = (float)(0.8 * std::sin(2 * M_PI * 1000 * i / 44100.0));
  // The count is in frames, not floats: 44100 frames take all 88200 values.
  sf_writef_float(sf, st.data(), 44100);
  sf_close(sf);
  ASSERT_TRUE(wav2dig(path("t.wav"), path("t.dig"), err)) << err;
  std::vector<uint8_t> s;
  ASSERT_TRUE(readdig(path("t.dig"), s, err)) << err;
  EXPECT_NEAR((double)s.size(), 11111, 3);
  int peak = 0, ups = 0;
  // Leaves out 1000 samples at either end, so that what the resampler does at the edges of the
  // sound does not count.
  for (size_t i = 1000; i + 1000 < s.size(); i++) {
    peak = std::max(peak, std::abs(s[i] - 128));
    // A step from below the middle level 128 to it or above happens once per cycle, so ups counts
    // cycles. About 9111 samples are looked at, which at 11111 a second makes 820 cycles of 1 kHz.
    ups += s[i - 1] < 128 && s[i] >= 128;
  }
  // 0.8 averaged with silence is 0.4, about 51 steps from the middle; adding the channels without
  // halving would give about 102.
  EXPECT_NEAR(peak, 0.4 * 128, 3) << "the two channels are averaged";
  EXPECT_NEAR(ups, 1000.0 * (s.size() - 2000) / 11111, 3) << "the pitch survives the resampling";
}

TEST_F(ToolConvert, ResourceArchivePacksListsAndExtracts) {
  put("one.gd", gd(12, 12, 1));
  put("two.pd", std::vector<uint8_t>(768, 9));
  put("three.bin", {});
  ASSERT_TRUE(respack(path("arc"), {path("one.gd"), path("two.pd"), path("three.bin")}, err)) << err;
  std::vector<ResEntry> es;
  ASSERT_TRUE(reslist(path("arc"), es, err)) << err;
  ASSERT_EQ(es.size(), 3u);
  EXPECT_EQ(es[0].name, "one.gd");
  EXPECT_EQ(es[0].offset, 0);
  EXPECT_EQ(es[0].length, 147);
  EXPECT_EQ(es[1].name, "two.pd");
  EXPECT_EQ(es[1].offset, 147);
  EXPECT_EQ(es[1].length, 768);
  EXPECT_EQ(es[2].name, "three.bin");
  EXPECT_EQ(es[2].length, 0);
  // Each index line is length, offset, name. The offsets are running sums: 147 is a 3-byte header
  // plus 144 pixels, and 147 + 768 = 915 is where the empty file is placed, at the very end of the
  // data.
  EXPECT_EQ(readfile(path("arc.rd")), "147 0 one.gd\n768 147 two.pd\n0 915 three.bin\n");
  ASSERT_TRUE(resextractfile(path("arc"), "two.pd", path("x.pd"), err)) << err;
  EXPECT_EQ(get("x.pd"), get("two.pd"));
  // The first of two entries with one name wins; names are compared exactly.
  writefile(dir, "arc.rd", "10 0 a\n10 5 a\n");
  std::vector<uint8_t> b;
  ASSERT_TRUE(resextract(path("arc"), "a", b, err)) << err;
  std::vector<uint8_t> one = get("one.gd");
  // The second entry would have given bytes 5 to 14 instead, so this tells which of the two was
  // used.
  EXPECT_EQ(b, std::vector<uint8_t>(one.begin(), one.begin() + 10));
  EXPECT_FALSE(resextract(path("arc"), "A", b, err));
  EXPECT_NE(err.find("no entry called A"), std::string::npos) << err;
}

TEST_F(ToolConvert, MalformedFilesAreRefusedWithTheirNameAndTheReason) {
  pal();
  // The data file for the index cases. Its 100 bytes are what makes an entry of 10 bytes at offset
  // 95 run over the end.
  put("arc.res", std::vector<uint8_t>(100, 0));
  struct Case {
    const char *what;
    std::vector<uint8_t> bytes;  // written as the input file
    // The fixture is passed in as an argument, so the lambdas below need no captures and can still
    // build their output paths.
    std::function<bool(ToolConvert &, const std::string &, std::string &)> run;
    const char *reason;
  };
  auto gdin = [](ToolConvert &t, const std::string &in, std::string &e) {
    return gd2png(in, t.path("p.pd"), t.path("o.png"), e);
  };
  auto pdin = [](ToolConvert &t, const std::string &in, std::string &e) { return pd2gpl(in, t.path("o.gpl"), e); };
  auto pngin = [](ToolConvert &t, const std::string &in, std::string &e) {
    return png2gd(in, t.path("p.pd"), t.path("o.gd"), e);
  };
  auto gplin = [](ToolConvert &t, const std::string &in, std::string &e) { return gpl2pd(in, t.path("o.pd"), e); };
  auto wavin = [](ToolConvert &t, const std::string &in, std::string &e) { return wav2dig(in, t.path("o.dig"), e); };
  auto digin = [](ToolConvert &t, const std::string &in, std::string &e) { return dig2wav(in, t.path("o.wav"), e); };
  auto resin = [](ToolConvert &t, const std::string &in, std::string &e) {
    // The index is the input; the data file is 100 bytes.
    std::string base = t.path("arc");
    std::string ee;
    std::vector<uint8_t> b;
    readbytes(in, b, ee);
    writebytes(base + ".rd", b, ee);
    std::vector<ResEntry> es;
    bool ok = reslist(base, es, e);
    // reslist is given the archive's base name and not the input file, so the input's path is put
    // in front here for the name check in the loop.
    if (!ok) e = in + " (" + e + ")";
    return ok;
  };
  auto s = [](const std::string &t) { return std::vector<uint8_t>(t.begin(), t.end()); };
  std::vector<uint8_t> goodgd = gd(12, 12, 3), shortgd = goodgd;
  // Less the 3 header bytes, 97 of the 144 pixels remain, the numbers the expected message quotes.
  shortgd.resize(100);
  std::vector<uint8_t> hotpal(768, 5);
  // Byte 300 is the red of colour 100, and 64 is the smallest value out of range.
  hotpal[300] = 64;
  std::vector<Case> cases = {
      {"GD of type 1", {1, 6, 6}, gdin, "not a GD (type 0) file"},
      {"empty GD", {}, gdin, "not a GD (type 0) file"},
      {"GD cut short", shortgd, gdin, "shorter than its header says (97 of 144"},
      {"GD header only", {0, 6}, gdin, "too short for a GD header"},
      {"GD of no pixels", {0, 0, 0}, gdin, "no pixels"},
      {"short palette", std::vector<uint8_t>(700, 1), pdin, "768 bytes, this file has 700"},
      {"palette above 63", hotpal, pdin, "colour 100 has a value above 63"},
      {"not a PNG", s("GIF89a..."), pngin, "not a PNG file"},
      {"truncated PNG", s("\x89PNG\r\n\x1a\n\0\0\0\rIHDR"), pngin, "bad PNG"},
      {"not a GIMP palette", s("JASC-PAL\n"), gplin, "not a GIMP palette"},
      {"GIMP colour above 255", s("GIMP Palette\n300 0 0\n"), gplin, "line 2: colour values must be 0..255"},
      {"GIMP line without a colour", s("GIMP Palette\n1 2\n"), gplin, "line 2: expected 'R G B"},
      {"GIMP with 257 colours", [] {
         std::string t = "GIMP Palette\n";
         // One line more than the 256 entries a palette can hold.
         for (int i = 0; i < 257; i++) t += "1 2 3\n";
         return std::vector<uint8_t>(t.begin(), t.end());
       }(), gplin, "more than 256 colours"},
      {"not a sound", s("RIFF....WAVEjunk"), wavin, "not a readable sound file"},
      {"empty .dig", {}, digin, "an empty sound"},
      {"index of two fields", s("10 0\n"), resin, "three fields"},
      {"index past the data", s("10 95 a\n"), resin, "beyond the end of the data file"},
      {"index with a negative length", s("-1 0 a\n"), resin, "negative length or offset"},
      {"index with a word for a number", s("ten 0 a\n"), resin, "must be decimal numbers"},
      {"index with a long name", s("1 0 " + std::string(80, 'n') + "\n"), resin, "longer than 79"},
  };
  for (auto &c : cases) {
    // Each case overwrites the same in.bin, but e is new each time, so a message left by an
    // earlier case cannot satisfy the checks.
    std::string in = put("in.bin", c.bytes), e;
    EXPECT_FALSE(c.run(*this, in, e)) << c.what << " was accepted";
    EXPECT_NE(e.find(in), std::string::npos) << c.what << ": the message does not name the file: " << e;
    EXPECT_NE(e.find(c.reason), std::string::npos) << c.what << ": " << e;
  }
  // A file that is not there.
  EXPECT_FALSE(gd2png(path("none.gd"), path("p.pd"), path("o.png"), err));
  EXPECT_NE(err.find("none.gd: cannot open"), std::string::npos) << err;
}

TEST(ToolCli, HelpErrorsAndExitStatus) {
#ifndef QUINTOOL_BIN
  GTEST_SKIP() << "quintool is not built";
#else
  std::string dir = scratchdir("cli");
  quinrun r = runprog({QUINTOOL_BIN, "--help"}, {}, dir);
  EXPECT_EQ(r.code, 0);
  // The help must come on standard output, while the error messages further down are looked for on
  // standard error.
  for (const char *cmd : {"gd2png", "png2gd", "pd2gpl", "gpl2pd", "pd2png", "wav2dig", "dig2wav", "res pack",
                          "res list", "res extract", "build-assets", "sheet"})
    EXPECT_NE(r.out.find(cmd), std::string::npos) << cmd << " is not in the help";
  r = runprog({QUINTOOL_BIN, "gd2png", dir + "/none.gd", dir + "/p.pd", dir + "/o.png"}, {}, dir);
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("none.gd: cannot open"), std::string::npos) << r.err;
  r = runprog({QUINTOOL_BIN, "frobnicate"}, {}, dir);
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("unknown command"), std::string::npos) << r.err;
  r = runprog({QUINTOOL_BIN, "png2gd", "only-one-argument"}, {}, dir);
  EXPECT_EQ(r.code, 1);
  // No command at all counts as an error, unlike a request for help, which exits with 0.
  r = runprog({QUINTOOL_BIN}, {}, dir);
  EXPECT_EQ(r.code, 1);
#endif
}
