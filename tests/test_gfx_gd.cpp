// GD files: the readers with their fatal errors and the short-file rule, the
// writer, and the in-memory blitters.
#include "gfx/gdformat.h"
#include "tests/fixture_gfx.h"

using gfxgd = gfxtest;

// The message reads "type 0" even for one.gd, whose first byte is 1, and an empty file gets that
// same message. A file that can't be opened gets a different one.
TEST_F(gfxgd, ReadersRefuseWhatIsNotAGdFile) {
  put("one.gd", {1, 6, 6});
  put("empty.gd", {});
  uint8_t frame[GDFRAME];
  const char *bad = "^Not a valid GD \\(type 0\\) file: ";
  EXPECT_FATAL(loadgd("one.gd", frame), std::string(bad) + "one\\.gd\n$");
  EXPECT_FATAL(showgd(0, 0, "empty.gd"), std::string(bad) + "empty\\.gd\n$");
  EXPECT_FATAL(showspr(0, 0, "one.gd"), std::string(bad) + "one\\.gd\n$");
  EXPECT_FATAL(showfullgd("one.gd"), std::string(bad) + "one\\.gd\n$");
  EXPECT_FATAL(showgd(0, 0, "missing.gd"), "^Can't open GD file: missing\\.gd\n$");
  EXPECT_FATAL(loadgd("missing.gd", frame), "^Can't open GD file: missing\\.gd\n$");
}

TEST_F(gfxgd, LoadgdFillsExactlyTheFrame) {
  put("f.gd", gdfile(12, 12, pattern(144)));
  // Eight spare bytes past the frame, filled with 0xCC, show a write beyond GDFRAME.
  uint8_t buf[GDFRAME + 8];
  memset(buf, 0xCC, sizeof buf);
  loadgd("f.gd", buf);
  // In memory the picture keeps its half sizes but not the file's type byte: 12 x 12 is stored as
  // 6, 6, and the 144 pixels take bytes 2 to 145.
  EXPECT_EQ(buf[0], 6);
  EXPECT_EQ(buf[1], 6);
  EXPECT_EQ(std::vector<uint8_t>(buf + 2, buf + 146), pattern(144));
  for (size_t i = GDFRAME; i < sizeof buf; i++) EXPECT_EQ(buf[i], 0xCC) << "byte " << i;
}

// The original read any size into the frame table and overran it.
TEST_F(gfxgd, LoadgdRefusesAPictureThatIsNotTheBuffersSize) {
  // The size must match, not merely fit: 14 x 12 gives 168 pixels and 10 x 12 gives 120, where the
  // frame takes 144.
  put("big.gd", gdfile(14, 12, pattern(168)));
  put("small.gd", gdfile(10, 12, pattern(120)));
  uint8_t frame[GDFRAME];
  EXPECT_FATAL(loadgd("big.gd", frame), "big\\.gd\n$");
  EXPECT_FATAL(loadgd("small.gd", frame), "small\\.gd\n$");
  // Two bytes of half sizes and 168 pixels make 170, the size passed as the third argument.
  std::vector<uint8_t> wide(2 + 14 * 12);
  loadgd("big.gd", wide.data(), (uint32_t)wide.size());  // a buffer of its size is fine
  EXPECT_EQ(wide[0], 7);
  EXPECT_EQ(std::vector<uint8_t>(wide.begin() + 2, wide.end()), pattern(168));
}

TEST_F(gfxgd, ShortFileFillsTheMissingPixelsWith0) {
  put("short.gd", gdfile(12, 12, pattern(50)));
  uint8_t frame[GDFRAME];
  // The fill is not 0, so a 0 found later was written by loadgd and not left over.
  memset(frame, 0xCC, sizeof frame);
  loadgd("short.gd", frame);
  for (int i = 0; i < 144; i++) EXPECT_EQ(frame[2 + i], i < 50 ? pattern(50)[i] : 0) << i;

  memset(screen(), 0xEE, 64000);
  showgd(10, 10, "short.gd");
  EXPECT_EQ(pix(10, 10), pattern(50)[0]);
  EXPECT_EQ(pix(11, 14), pattern(50)[49]);  // pixel 49: row 4, column 1
  EXPECT_EQ(pix(12, 14), 0);
  EXPECT_EQ(pix(21, 21), 0);
  // The picture covers columns 10 to 21, so column 22 keeps the background.
  EXPECT_EQ(pix(22, 21), 0xEE);

  memset(screen(), 0xEE, 64000);
  showspr(10, 10, "short.gd");  // the missing pixels are transparent
  EXPECT_EQ(pix(11, 14), pattern(50)[49]);
  EXPECT_EQ(pix(12, 14), 0xEE);

  put("hdr.gd", {0, 160});  // no half-height: nothing to draw
  memset(screen(), 0xEE, 64000);
  showgd(0, 0, "hdr.gd");
  EXPECT_EQ(pix(0, 0), 0xEE);
}

TEST_F(gfxgd, ShowgdCopiesAllShowsprSkipsColour0) {
  std::vector<uint8_t> px = pattern(16);
  px[5] = 0;  // row 1, column 1
  put("p.gd", gdfile(4, 4, px));
  memset(screen(), 0xEE, 64000);
  showgd(100, 50, "p.gd");
  EXPECT_EQ(pix(100, 50), px[0]);
  // showgd writes the 0 over the 0xEE background; the same pixel stays 0xEE under showspr below.
  EXPECT_EQ(pix(101, 51), 0);
  EXPECT_EQ(pix(103, 53), px[15]);
  EXPECT_EQ(pix(104, 50), 0xEE);
  EXPECT_EQ(pix(100, 54), 0xEE);
  memset(screen(), 0xEE, 64000);
  showspr(100, 50, "p.gd");
  EXPECT_EQ(pix(101, 51), 0xEE);
  EXPECT_EQ(pix(102, 51), px[6]);
}

// The header is read and ignored on purpose: 64000 pixels always follow.
TEST_F(gfxgd, ShowfullgdFillsTheScreenWhateverTheHeader) {
  // By this header the picture would be 0 x 0.
  std::vector<uint8_t> f = {0, 0, 0};
  std::vector<uint8_t> px = pattern(64000, 3);
  f.insert(f.end(), px.begin(), px.end());
  put("full.gd", f);
  showfullgd("full.gd");
  EXPECT_EQ(std::vector<uint8_t>(screen(), screen() + 64000), px);

  f.resize(3 + 1000);  // short: the rest of the screen is 0
  put("part.gd", f);
  memset(screen(), 0xEE, 64000);
  showfullgd("part.gd");
  // Pixel 999, the last in the file, is column 39 of row 3; the zeros begin at column 40.
  EXPECT_EQ(pix(999 % 320, 999 / 320), px[999]);
  EXPECT_EQ(pix(1000 % 320, 1000 / 320), 0);
  EXPECT_EQ(pix(319, 199), 0);
}

TEST_F(gfxgd, SavegdRoundsUpAndReadsTheDisplay) {
  // 320 is no multiple of 253, so each row starts 67 values on from the one above and a copy from
  // a wrong row would show.
  for (int i = 0; i < 64000; i++) screen()[i] = (uint8_t)(i % 253);
  WORKPAGE = BACKPAGE;  // savegd reads the display whatever WORKPAGE names
  savegd(20, 30, 13, 7, "s.gd");
  WORKPAGE = VGASEG;
  std::vector<uint8_t> f = get("s.gd");
  // 13 x 7 is rounded up to 14 x 8, halves 7 and 4: 3 header bytes and 112 pixels. The added
  // column and row hold what the display shows there, not 0.
  ASSERT_EQ(f.size(), 115u);
  EXPECT_EQ(f[0], 0);
  EXPECT_EQ(f[1], 7);
  EXPECT_EQ(f[2], 4);
  for (int r = 0; r < 8; r++)
    for (int c = 0; c < 14; c++) ASSERT_EQ(f[3 + r * 14 + c], pix(20 + c, 30 + r)) << r << "," << c;
  // and it reads back as the same picture
  memset(screen(), 0, 64000);
  showgd(0, 0, "s.gd");
  EXPECT_EQ(pix(13, 7), f[3 + 7 * 14 + 13]);
}

TEST_F(gfxgd, PutgdWritesColour0PutsprSkipsIt) {
  // An image in memory starts with its half sizes, here for 4 x 4.
  std::vector<uint8_t> img = {2, 2};
  std::vector<uint8_t> px = pattern(16);
  px[0] = 0;
  img.insert(img.end(), px.begin(), px.end());
  memset(screen(), 0xEE, 64000);
  putspr(30, 40, img.data());
  EXPECT_EQ(pix(30, 40), 0xEE);
  EXPECT_EQ(pix(31, 40), px[1]);
  EXPECT_EQ(pix(33, 43), px[15]);
  EXPECT_EQ(pix(34, 43), 0xEE);
  // Drawn over the sprite just put there, so the corner that putspr left at 0xEE must now turn 0.
  putgd(30, 40, img.data());
  EXPECT_EQ(pix(30, 40), 0);
  EXPECT_EQ(pix(33, 43), px[15]);
  EXPECT_EQ(pix(30, 44), 0xEE);
}

TEST_F(gfxgd, ResizeAndQuarter) {
  std::vector<uint8_t> img = {6, 6};
  std::vector<uint8_t> px = pattern(144);
  img.insert(img.end(), px.begin(), px.end());
  auto src = [&](int x, int y) { return px[y * 12 + x]; };
  memset(screen(), 0xEE, 64000);
  putresizegd(0, 0, 24, 24, img.data());
  for (int y = 0; y < 24; y++)
    for (int x = 0; x < 24; x++) ASSERT_EQ(pix(x, y), src(x / 2, y / 2)) << x << "," << y;
  EXPECT_EQ(pix(24, 0), 0xEE);
  EXPECT_EQ(pix(0, 24), 0xEE);

  memset(screen(), 0xEE, 64000);
  putresizegd(50, 50, 6, 6, img.data());
  // At half size every second pixel of every second row is taken, with no averaging: column 5
  // shows source column 10.
  for (int y = 0; y < 6; y++)
    for (int x = 0; x < 6; x++) ASSERT_EQ(pix(50 + x, 50 + y), src(2 * x, 2 * y));
  EXPECT_EQ(pix(56, 50), 0xEE);

  putresizegd(100, 100, 0, 5, img.data());  // nothing to draw
  EXPECT_EQ(pix(100, 100), 0xEE);

  memset(screen(), 0xEE, 64000);
  putdiv4gd(200, 20, img.data());
  // A quarter of 12 is 3 pixels each way, taken from source columns and rows 0, 4 and 8.
  for (int y = 0; y < 3; y++)
    for (int x = 0; x < 3; x++) EXPECT_EQ(pix(200 + x, 20 + y), src(4 * x, 4 * y));
  EXPECT_EQ(pix(203, 20), 0xEE);
  EXPECT_EQ(pix(200, 23), 0xEE);
}

TEST_F(gfxgd, BlitsStayInsideTheSegment) {
  // The segment at A000h is 64K long, so 0xB0000 is the first byte after it.
  uint8_t *after = MEM + 0xB0000;
  memset(after, 0x5A, 0x200);
  // 255 is the largest half size a byte holds. From (300, 190), offset 61100, only 4436 bytes of
  // the segment remain, far fewer than 510 rows need.
  std::vector<uint8_t> img = {255, 255};
  img.resize(2 + 510 * 510, 7);
  put("huge.gd", gdfile(510, 510, std::vector<uint8_t>(510 * 510, 9)));
  putgd(300, 190, img.data());
  putspr(300, 190, img.data());
  putresizegd(319, 199, 320, 200, img.data());
  showgd(319, 150, "huge.gd");
  showspr(319, 150, "huge.gd");
  for (int i = 0; i < 0x200; i++) ASSERT_EQ(after[i], 0x5A) << "wrote past A000h:FFFFh";
}

TEST(gdformat, ParseAndSerialize) {
  gdpicture pic;
  EXPECT_FALSE(gdparse(nullptr, 0, pic));
  const uint8_t one[] = {1, 2, 2};
  EXPECT_FALSE(gdparse(one, 3, pic));
  // The header says 4 x 2 but only two of the eight pixels follow; gdparse accepts it and fills in
  // zeros.
  const uint8_t shortf[] = {0, 2, 1, 5, 6};
  ASSERT_TRUE(gdparse(shortf, sizeof shortf, pic));
  EXPECT_EQ(pic.info.width, 4);
  EXPECT_EQ(pic.info.height, 2);
  EXPECT_EQ(pic.pixels, (std::vector<uint8_t>{5, 6, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(gdimagebytes(pic), (std::vector<uint8_t>{2, 1, 5, 6, 0, 0, 0, 0, 0, 0}));

  const uint8_t px[] = {1, 2, 3, 4, 5, 6};  // 3 x 2: rounded up to 4 x 2
  // The padding 0 ends each row, not the whole picture, so the second row still starts in its
  // place.
  EXPECT_EQ(gdserialize(3, 2, px), (std::vector<uint8_t>{0, 2, 1, 1, 2, 3, 0, 4, 5, 6, 0}));
  // Half of 512 is 256, which does not fit the header's byte, so the result is empty; 510 is the
  // widest that works.
  EXPECT_TRUE(gdserialize(512, 2, px).empty());
  std::vector<uint8_t> big(510 * 2, 3);
  std::vector<uint8_t> f = gdserialize(510, 2, big.data());
  ASSERT_TRUE(gdparse(f.data(), f.size(), pic));
  EXPECT_EQ(pic.info.halfw, 255);
  EXPECT_EQ(pic.pixels, big);
}

TEST(gdformat, Palettes) {
  uint8_t pal[PALBYTES];
  const uint8_t some[] = {1, 2, 3, 4};
  // The result is the count of bytes taken from the input. The array had no initial values, so the
  // zeros after them come from palparse.
  EXPECT_EQ(palparse(some, 4, pal), 4u);
  EXPECT_EQ(pal[3], 4);
  EXPECT_EQ(pal[4], 0);
  EXPECT_EQ(pal[767], 0);
  EXPECT_TRUE(palvalid(pal));
  // A component goes up to 63, so 64 is the first value refused.
  pal[100] = 64;
  EXPECT_FALSE(palvalid(pal));
  // palserialize does not check the range: the 64 comes out unchanged, and palvalid is a separate
  // call.
  std::vector<uint8_t> v = palserialize(pal);
  ASSERT_EQ(v.size(), 768u);
  EXPECT_EQ(v[100], 64);
}
