// Mode 13h, the pages and the drawing primitives.
#include "game/reset.h"
#include "tests/fixture_gfx.h"
#include "platform/machine/clock.h"
#include "platform/machine/power.h"

using gfxprim = gfxtest;

TEST_F(gfxprim, InitSelectsMode13hAndTheDisplay) {
  pc_reset();
  program_reset();
  // Filling the frame buffer with 9 first makes the clearing visible: a zero at offset 1234 can
  // then only come from initVGA256.
  memset(screen(), 9, 64000);
  initVGA256();
  EXPECT_EQ(pc_getstats().video_mode, 0x13);
  EXPECT_EQ(WORKPAGE, 0xA000);
  EXPECT_EQ(VIDEO, MEM + 0xA0000);
  EXPECT_EQ(screen()[1234], 0) << "the mode switch clears the frame buffer";
  putpixel(17, 3, 200);
  EXPECT_EQ(pix(17, 3), 200) << "the work page is the display";
  EXPECT_EQ(getpixel(17, 3), 200);
}

TEST_F(gfxprim, PagesStartOneParagraphIntoTheirArrays) {
  // The shift by 4 turns a linear address into a segment number, and the added paragraph is the
  // same 16 bytes that the pointers below skip, so segment and pointer name one place.
  EXPECT_EQ(BACKPAGE, (PC_BACKRAW >> 4) + 1);
  EXPECT_EQ(COLLPAGE, (PC_COLLRAW >> 4) + 1);
  EXPECT_EQ(backscreen, MEM + PC_BACKRAW + 16);
  EXPECT_EQ(collscreen, MEM + PC_COLLRAW + 16);
  EXPECT_EQ(workscreen, VIDEO);
  // the spare row 200 of both pages still lies inside the array
  EXPECT_LE(16u + 201 * 320, RAWSIZE);
}

TEST_F(gfxprim, RunsAndBars) {
  // A zero length, width or height must draw nothing, not even a first pixel.
  hline(5, 5, 0, 7);
  bar(5, 6, 0, 4, 7);
  vline(5, 20, 0, 7);
  for (int i = 0; i < 64000; i++) ASSERT_EQ(screen()[i], 0) << "nothing drawn, at " << i;

  // The run starts at offset 10 * 320 + 316 = 3516 and ends at 3523; row 11 begins at 3520, so
  // four pixels fall on each row.
  hline(316, 10, 8, 3);  // crosses the right edge onto the next row
  for (int x = 316; x < 320; x++) EXPECT_EQ(pix(x, 10), 3);
  for (int x = 0; x < 4; x++) EXPECT_EQ(pix(x, 11), 3);
  EXPECT_EQ(pix(4, 11), 0);
  EXPECT_EQ(pix(315, 10), 0);

  vline(40, 50, 3, 4);
  EXPECT_EQ(pix(40, 49), 0);
  EXPECT_EQ(pix(40, 50), 4);
  EXPECT_EQ(pix(40, 52), 4);
  EXPECT_EQ(pix(40, 53), 0);

  bar(100, 100, 3, 2, 5);
  int n = 0;
  // Counting over the whole screen also catches stray pixels: 3 x 2 gives 6, and no earlier call
  // used colour 5.
  for (int i = 0; i < 64000; i++) n += screen()[i] == 5;
  EXPECT_EQ(n, 6);
  EXPECT_EQ(pix(102, 101), 5);
}

TEST_F(gfxprim, BevelledCornersAndInside) {
  // The box spans columns 10 to 15 and rows 20 to 23. Only the top left corner takes the first
  // colour; the other three take the second.
  box3D(10, 20, 6, 4, 1, 2);
  EXPECT_EQ(pix(10, 20), 1);
  EXPECT_EQ(pix(15, 20), 2);
  EXPECT_EQ(pix(10, 23), 2);
  EXPECT_EQ(pix(15, 23), 2);
  EXPECT_EQ(pix(12, 20), 1);  // top edge
  EXPECT_EQ(pix(10, 21), 1);  // left edge
  EXPECT_EQ(pix(15, 21), 2);  // right edge
  EXPECT_EQ(pix(12, 23), 2);  // bottom edge
  EXPECT_EQ(pix(12, 21), 0) << "a box leaves its inside alone";

  bar3D(50, 60, 5, 4, 1, 2, 9);
  int n = 0;
  for (int y = 60; y < 64; y++)
    for (int x = 50; x < 55; x++) {
      // The bevel is one pixel wide, which leaves 3 x 2 of the 5 x 4 bar for the fill.
      bool inside = x >= 51 && x <= 53 && y >= 61 && y <= 62;
      EXPECT_EQ(pix(x, y) == 9, inside) << x << "," << y;
      n += pix(x, y) == 9;
    }
  EXPECT_EQ(n, 6);

  box(200, 100, 3, 3, 8);
  EXPECT_EQ(pix(201, 101), 0);
  EXPECT_EQ(pix(202, 102), 8);
}

// Whatever the coordinates, a primitive stays inside its page's segment.
TEST_F(gfxprim, NothingLeavesTheSegment) {
  // Guard bytes on both sides of the 64 KB segment show a write that escapes it; their value
  // differs from colour 6, used by every call here.
  uint8_t *after = MEM + 0xB0000;
  memset(after, 0x5A, 0x100);
  uint8_t *before = MEM + 0x9FF00;
  memset(before, 0x5A, 0x100);
  hline(0, 204, 400, 6);  // offset 65280: the run wraps to the segment's start
  bar(300, 200, 300, 30, 6);
  // Row -1, column 319 is offset -320 + 319 = -1, which wraps to 65535 as a 16-bit offset.
  vline(319, -1, 3000, 6);
  putpixel(32767, 32767, 6);
  box3D(-300, -300, 20000, 300, 6, 6);
  for (int i = 0; i < 0x100; i++) {
    ASSERT_EQ(after[i], 0x5A) << "wrote past A000h:FFFFh";
    ASSERT_EQ(before[i], 0x5A) << "wrote before A000h:0000h";
  }
  EXPECT_EQ(screen()[65535], 6);
  EXPECT_EQ(screen()[0], 6) << "the run of 400 from offset 65280 wraps to 0";
}

TEST_F(gfxprim, UpdateScreenCopiesTheWorkPage) {
  WORKPAGE = BACKPAGE;
  // Drawing goes to the back page while pix reads the display, so the display stays 0 until
  // updatescreen copies.
  bar(0, 0, 320, 200, 4);
  putpixel(319, 199, 8);
  EXPECT_EQ(pix(0, 0), 0);
  updatescreen();
  EXPECT_EQ(pix(0, 0), 4);
  EXPECT_EQ(pix(319, 199), 8);
  WORKPAGE = VGASEG;
  updatescreen();  // the display onto itself
  EXPECT_EQ(pix(319, 199), 8);
}

TEST_F(gfxprim, VertwaitEndsInARetraceAndReturnsAtOnceDuringOne) {
  while (inportb(0x3DA) & 8) hlt();  // out of any retrace
  int64_t t0 = pc_now();
  vertwait();
  int64_t t1 = pc_now();
  EXPECT_GT(t1, t0) << "waited for the retrace to begin";
  // Mode 13h refreshes about 70 times a second, so the wait is at most one frame, with two ticks
  // of slack.
  EXPECT_LT(t1 - t0, PC_PITHZ / 70 + 2);
  // Bit 3 of status port 3DAh is set during vertical retrace.
  EXPECT_TRUE(inportb(0x3DA) & 8);
  vertwait();
  vertwait();
  EXPECT_EQ(pc_now(), t1) << "called twice within one retrace, it returns at once";
}
