// The collision routines on a small scene of known ids.
#include "game/sprite.h"
#include "tests/fixture_gfx.h"

namespace {
// A 12 x 12 sprite: colour 40 + row in the left half (columns 0..5), 0 in the
// right half, so transparent pixels sit beside opaque ones.
std::vector<uint8_t> halfsprite() {
  std::vector<uint8_t> s = {6, 6};
  for (int r = 0; r < 12; r++)
    for (int c = 0; c < 12; c++) s.push_back(c < 6 ? (uint8_t)(40 + r) : 0);
  return s;
}
std::vector<uint8_t> fullsprite(uint8_t colour) {
  std::vector<uint8_t> s = {6, 6};
  s.resize(146, colour);
  return s;
}
}  // namespace

struct spritecol : gfxtest {
  std::vector<uint8_t> half = halfsprite(), full = fullsprite(77);
  void SetUp() override {
    gfxtest::SetUp();
    for (int i = 0; i < 64000 + 320; i++) backscreen[i] = (uint8_t)(i % 200 + 1);
    memset(collscreen, 0, 64000 + 320);
    memset(screen(), 0xEE, 64000);
  }
  static uint8_t &coll(int x, int y) { return collscreen[y * 320 + x]; }
  static uint8_t back(int x, int y) { return backscreen[y * 320 + x]; }
  // marks a w x h rectangle of the collision page with id, the display with colour
  static void mark(int x, int y, int w, int h, uint8_t id, uint8_t colour) {
    for (int r = 0; r < h; r++)
      for (int c = 0; c < w; c++) coll(x + c, y + r) = id, pix(x + c, y + r) = colour;
  }
};

TEST_F(spritecol, PutAndOverlay) {
  putsprcol(10, 10, half.data(), 104);
  EXPECT_EQ(pix(10, 10), 40);
  EXPECT_EQ(pix(15, 21), 51);
  EXPECT_EQ(coll(15, 21), 104);
  EXPECT_EQ(pix(16, 10), 0xEE) << "transparent pixels are not drawn";
  EXPECT_EQ(coll(16, 10), 0);
  // a mushroom over the top half of a cell: the overlay fills only the rest
  mark(100, 50, 12, 6, 3, 9);
  ovlsprcol(100, 50, full.data(), 150);
  EXPECT_EQ(pix(100, 50), 9);
  EXPECT_EQ(coll(111, 55), 3);
  EXPECT_EQ(pix(100, 56), 77);
  EXPECT_EQ(coll(111, 61), 150);
}

TEST_F(spritecol, RemoveLeavesColour0) {
  mark(30, 30, 12, 12, 3, 9);
  remsprcol(30, 30, half.data());
  EXPECT_EQ(pix(30, 30), 0) << "colour 0, not the background";
  EXPECT_EQ(coll(35, 41), 0);
  EXPECT_EQ(pix(36, 30), 9) << "only the sprite's shape is punched out";
  EXPECT_EQ(coll(36, 30), 3);
}

TEST_F(spritecol, ClearOneIdToTheBackground) {
  mark(60, 60, 4, 12, 150, 1);
  mark(64, 60, 4, 12, 3, 2);
  mark(68, 60, 4, 12, 151, 3);
  clrsprcol(60, 60, half.data(), 150);  // the whole rectangle, not just the shape
  for (int y = 60; y < 72; y++)
    for (int x = 60; x < 72; x++) {
      if (x < 64) {
        EXPECT_EQ(pix(x, y), back(x, y));
        EXPECT_EQ(coll(x, y), 0);
      } else {
        EXPECT_EQ(pix(x, y), x < 68 ? 2 : 3) << "3 and 151 stay on the display";
        EXPECT_EQ(coll(x, y), x < 68 ? 3 : 151);
      }
    }
  mark(60, 60, 12, 12, 9, 5);
  delsprcol(60, 60, half.data(), 9);
  EXPECT_EQ(pix(71, 71), 0);
  EXPECT_EQ(coll(71, 71), 0);
  mark(60, 60, 12, 12, 200, 5);
  delgdcol(60, 60, half.data());
  EXPECT_EQ(pix(65, 65), 0);
  EXPECT_EQ(coll(65, 65), 0);
}

TEST_F(spritecol, ClearCellSparesSpidersAndBee) {
  const uint8_t ids[] = {1, 2, 3, 5, 9, 100, 149, 150, 151, 200};
  for (int i = 0; i < 10; i++) mark(200, 100 + i, 12, 1, ids[i], (uint8_t)(i + 1));
  coll(200, 110) = 0;
  clrgdcol(200, 100, half.data());
  for (int i = 0; i < 10; i++) {
    bool spared = ids[i] >= 150;
    EXPECT_EQ(coll(205, 100 + i), spared ? ids[i] : 0) << "id " << (int)ids[i];
    EXPECT_EQ(pix(205, 100 + i), spared ? i + 1 : back(205, 100 + i)) << "id " << (int)ids[i];
  }
  EXPECT_EQ(pix(200, 110), back(200, 110));
}

TEST_F(spritecol, CheckReturnsTheHighestOtherId) {
  struct {
    std::vector<uint8_t> opaque;  // ids under the left (opaque) half, one a row
    uint8_t right;                // id under the transparent half
    uint8_t own;
    uint8_t want;
  } cases[] = {
      {{}, 0, 9, 0},                     // nothing
      {{104, 104}, 0, 104, 0},           // only the caller's own id
      {{3, 5}, 0, 104, 5},               // mushroom and ship: the ship
      {{5, 104}, 0, 103, 104},           // ship and segment: the segment
      {{1, 3}, 0, 1, 3},                 // the ship's own id is the walls'
      {{}, 200, 9, 0},                   // transparent pixels are not looked at
      {{2, 255}, 0, 9, 255},             // unsigned over the whole byte
      {{150, 151}, 0, 151, 150},
  };
  for (auto &c : cases) {
    memset(collscreen, 0, 64000);
    for (size_t r = 0; r < c.opaque.size(); r++) coll(50 + (int)r, 80 + 3 * (int)r) = c.opaque[r];
    for (int r = 0; r < 12; r++) coll(56 + r % 6, 80 + r) = c.right;
    std::vector<uint8_t> before(collscreen, collscreen + 64000);
    EXPECT_EQ(chksprcol(50, 80, half.data(), c.own), c.want) << "own id " << (int)c.own;
    EXPECT_EQ(std::vector<uint8_t>(collscreen, collscreen + 64000), before) << "reads only";
  }
}

TEST_F(spritecol, Row189ReachesTheSpareRow) {
  putsprcol(100, 189, full.data(), 9);
  EXPECT_EQ(coll(100, 200), 9) << "the twelfth row lands in row 200";
  EXPECT_EQ(chksprcol(100, 189, full.data(), 0), 9);
  clrsprcol(100, 189, full.data(), 9);
  EXPECT_EQ(coll(111, 200), 0);
  EXPECT_EQ(screen()[200 * 320 + 111], back(111, 200)) << "row 200 of the work page, never shown";
}

TEST_F(spritecol, StaysInsideTheSegments) {
  std::vector<uint8_t> big = {255, 255};
  big.resize(2 + 510 * 510, 7);
  uint8_t *after = MEM + 0xB0000;
  memset(after, 0x5A, 0x400);
  putsprcol(300, 180, big.data(), 9);
  ovlsprcol(-20, -20, big.data(), 9);
  remsprcol(300, 199, big.data());
  clrgdcol(319, 199, big.data());
  delgdcol(319, 199, big.data());
  chksprcol(319, 199, big.data(), 1);
  for (int i = 0; i < 0x400; i++) ASSERT_EQ(after[i], 0x5A) << "wrote past A000h:FFFFh";
  EXPECT_EQ(MEM[PC_COLLRAW + 16 + 0x10000], 0) << "past the collision page's segment";
}

// Each routine beside the pixel-by-pixel scan it replaced (the offset advanced
// by 1 and by 320 - width in 16 bits): random pages of ids the game uses,
// random sprites with transparent pixels, at places where rows run over the
// segment's end as well as inside it, and with the work page the collision
// page (the title draws so). All three segments and the answer must agree.
namespace oldscan {
template <class F>
void scan(int16_t x, int16_t y, const uint8_t *sprite, F f) {
  uint16_t w = (uint16_t)(sprite[0] * 2), h = (uint16_t)(sprite[1] * 2);
  uint16_t off = (uint16_t)(y * SCRW + x);
  const uint8_t *px = sprite + 2;
  for (uint16_t r = 0; r < h; r++) {
    for (uint16_t c = 0; c < w; c++) {
      f(off, *px);
      off = (uint16_t)(off + 1);
      px++;
    }
    off = (uint16_t)(off + SCRW - w);
  }
}
uint8_t *W() { return SEGPTR(WORKPAGE); }
uint8_t *C() { return SEGPTR(COLLPAGE); }
uint8_t *B() { return SEGPTR(BACKPAGE); }
// routine k of the eight on (x, y, sprite, id); returns chksprcol's answer, else 0
uint8_t run(int k, int16_t x, int16_t y, const uint8_t *s, uint8_t id) {
  uint8_t m = 0;
  switch (k) {
    case 0: scan(x, y, s, [&](uint16_t o, uint8_t p) { if (p) W()[o] = p, C()[o] = id; }); break;
    case 1: scan(x, y, s, [&](uint16_t o, uint8_t p) { if (p && C()[o] == 0) W()[o] = p, C()[o] = id; }); break;
    case 2: scan(x, y, s, [&](uint16_t o, uint8_t p) { if (p) W()[o] = 0, C()[o] = 0; }); break;
    case 3: scan(x, y, s, [&](uint16_t o, uint8_t) { if (C()[o] == id) W()[o] = B()[o], C()[o] = 0; }); break;
    case 4: scan(x, y, s, [&](uint16_t o, uint8_t) { if (C()[o] < ID_SPIDER) W()[o] = B()[o], C()[o] = 0; }); break;
    case 5:
      scan(x, y, s, [&](uint16_t o, uint8_t p) {
        uint8_t b = C()[o];
        if (p && b != id && b >= m) m = b;
      });
      break;
    case 6: scan(x, y, s, [&](uint16_t o, uint8_t) { if (C()[o] == id) W()[o] = 0, C()[o] = 0; }); break;
    case 7: scan(x, y, s, [&](uint16_t o, uint8_t) { W()[o] = 0, C()[o] = 0; }); break;
  }
  return m;
}
}  // namespace oldscan

static uint8_t runnew(int k, int16_t x, int16_t y, const uint8_t *s, uint8_t id) {
  switch (k) {
    case 0: putsprcol(x, y, s, id); break;
    case 1: ovlsprcol(x, y, s, id); break;
    case 2: remsprcol(x, y, s); break;
    case 3: clrsprcol(x, y, s, id); break;
    case 4: clrgdcol(x, y, s); break;
    case 5: return chksprcol(x, y, s, id);
    case 6: delsprcol(x, y, s, id); break;
    case 7: delgdcol(x, y, s); break;
  }
  return 0;
}

TEST_F(spritecol, EveryRoutineAsThePixelByPixelScan) {
  const uint8_t ids[] = {0, 0, 0, ID_WALL, ID_ROCK, ID_MUSH, ID_SHIP, ID_SHOT, 100, 101, 120, 150, 151, 200};
  uint32_t r = 12345;
  auto rnd = [&r](uint32_t n) {
    r = r * 1103515245u + 12345u;
    return (r >> 8) % n;
  };
  struct place {
    int16_t x, y;
  };
  // inside; a row over the end of the segment (offset 65535 and on); rows
  // from the top after negative ones; the spare rows under the screen
  const place fixed[] = {{100, 50}, {250, 204}, {300, 204}, {-5, -3}, {10, -20}, {310, 190}, {0, 0}, {319, 199}};
  std::vector<uint8_t> w0(65536), c0(65536), b0(65536), w1, c1, b1;
  for (int alias = 0; alias < 2; alias++) {
    uint16_t work = WORKPAGE;
    if (alias) WORKPAGE = COLLPAGE;
    for (int round = 0; round < 120; round++) {
      for (int i = 0; i < 65536; i++) {
        SEGPTR(COLLPAGE)[i] = ids[rnd(sizeof ids)];
        SEGPTR(BACKPAGE)[i] = (uint8_t)rnd(256);
        if (!alias) SEGPTR(WORKPAGE)[i] = (uint8_t)rnd(256);
      }
      std::vector<uint8_t> spr = {(uint8_t)(1 + rnd(12)), (uint8_t)(1 + rnd(8))};
      for (int i = 0; i < 4 * spr[0] * spr[1]; i++) spr.push_back(rnd(3) ? (uint8_t)(1 + rnd(255)) : 0);
      place at = round < 8 ? fixed[round] : place{(int16_t)(rnd(360) - 20), (int16_t)(rnd(230) - 10)};
      if (round % 5 == 4) at.y = (int16_t)(204 - rnd(2));  // rows over the end
      uint8_t id = ids[rnd(sizeof ids)];
      memcpy(w0.data(), SEGPTR(WORKPAGE), 65536);
      memcpy(c0.data(), SEGPTR(COLLPAGE), 65536);
      memcpy(b0.data(), SEGPTR(BACKPAGE), 65536);
      for (int k = 0; k < 8; k++) {
        uint8_t want = oldscan::run(k, at.x, at.y, spr.data(), id);
        w1.assign(SEGPTR(WORKPAGE), SEGPTR(WORKPAGE) + 65536);
        c1.assign(SEGPTR(COLLPAGE), SEGPTR(COLLPAGE) + 65536);
        b1.assign(SEGPTR(BACKPAGE), SEGPTR(BACKPAGE) + 65536);
        memcpy(SEGPTR(WORKPAGE), w0.data(), 65536);
        memcpy(SEGPTR(COLLPAGE), c0.data(), 65536);
        memcpy(SEGPTR(BACKPAGE), b0.data(), 65536);
        uint8_t got = runnew(k, at.x, at.y, spr.data(), id);
        SCOPED_TRACE(testing::Message() << "routine " << k << " at " << at.x << "," << at.y << " size "
                                        << (int)spr[0] << "x" << (int)spr[1] << " id " << (int)id
                                        << (alias ? " (work page = collision page)" : ""));
        ASSERT_EQ(got, want);
        ASSERT_TRUE(memcmp(SEGPTR(WORKPAGE), w1.data(), 65536) == 0);
        ASSERT_TRUE(memcmp(SEGPTR(COLLPAGE), c1.data(), 65536) == 0);
        ASSERT_TRUE(memcmp(SEGPTR(BACKPAGE), b1.data(), 65536) == 0);
        memcpy(SEGPTR(WORKPAGE), w0.data(), 65536);
        memcpy(SEGPTR(COLLPAGE), c0.data(), 65536);
        memcpy(SEGPTR(BACKPAGE), b0.data(), 65536);
      }
    }
    WORKPAGE = work;
  }
}
