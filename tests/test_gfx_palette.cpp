// Palettes through the DAC, and the fades as the display shows them over time.
#include <algorithm>
#include <array>

#include "drivers/clock.h"
#include "platform/machine/machine.h"
#include "tests/fixture_gfx.h"

namespace {
std::vector<uint8_t> palfile(int n) {  // the first n bytes of a recognisable palette
  std::vector<uint8_t> v(768);
  for (int i = 0; i < 768; i++) v[i] = (uint8_t)((i * 5 + i / 3) % 64);
  v[3] = 10, v[4] = 40, v[5] = 63;  // colour 1
  v.resize(n);
  return v;
}

// What entry 1 of the DAC shows, each time the machine's clock moves.
std::vector<std::array<uint8_t, 3>> SEEN;
std::vector<int64_t> SEENAT;
void watch(int64_t from, int64_t) {
  const uint8_t *d = pc_dac() + 3;
  std::array<uint8_t, 3> c = {d[0], d[1], d[2]};
  if (SEEN.empty() || SEEN.back() != c) SEEN.push_back(c), SEENAT.push_back(from);
}
int64_t never(int64_t) { return INT64_MAX; }

const int64_t P = PC_PITHZ / 70;                  // a frame
const int64_t RLEN = 2 * PC_PITHZ / (70 * 449) + 1;  // the retrace, 2 of its 449 lines, rounded up
}  // namespace

struct gfxpal : gfxtest {
  void SetUp() override {
    gfxtest::SetUp();
    setclockint(200);
    SEEN.clear();
    SEENAT.clear();
  }
  void TearDown() override {
    clrclockint();
    gfxtest::TearDown();
  }
};

TEST_F(gfxpal, SetcolorAlwaysWritesTheIndexFirst) {
  setcolor(5, 1, 2, 3);
  outportb(0x3C8, 200);  // someone else moved the DAC's write position
  setcolor(6, 4, 5, 6);
  const uint8_t *d = pc_dac();
  EXPECT_EQ(std::vector<uint8_t>(d + 15, d + 21), (std::vector<uint8_t>{1, 2, 3, 4, 5, 6}));
  EXPECT_EQ(PALETTE[15], 0) << "setcolor leaves PALETTE alone";
}

// Neither a load nor a blank waits for a retrace: the colours change at once.
TEST_F(gfxpal, LoadpaletteFillsShadowAndDac) {
  put("a.pd", palfile(768));
  while (inportb(0x3DA) & 8) hlt();  // out of any retrace
  int64_t t0 = pc_now();
  loadpalette("a.pd");
  EXPECT_EQ(std::vector<uint8_t>(PALETTE, PALETTE + 768), palfile(768));
  EXPECT_EQ(std::vector<uint8_t>(pc_dac(), pc_dac() + 768), palfile(768));
  blankpalette();
  for (int i = 0; i < 768; i++) ASSERT_EQ(pc_dac()[i], 0);
  EXPECT_EQ(pc_now(), t0) << "no retrace wait";
}

// A short file leaves the entries it does not supply black, in the shadow and
// on the display, whichever reader takes it.
TEST_F(gfxpal, ShortFileLeavesTheRestBlack) {
  for (int n : {0, 1, 200, 767}) {
    put("s.pd", palfile(n));
    std::vector<uint8_t> want = palfile(n);
    want.resize(768, 0);
    memset(PALETTE, 33, 768);
    loadpalette("s.pd");
    EXPECT_EQ(std::vector<uint8_t>(PALETTE, PALETTE + 768), want) << n << " bytes, loadpalette";
    EXPECT_EQ(std::vector<uint8_t>(pc_dac(), pc_dac() + 768), want) << n << " bytes, DAC";
    memset(PALETTE, 33, 768);
    fadeinpalette("s.pd");
    EXPECT_EQ(std::vector<uint8_t>(PALETTE, PALETTE + 768), want) << n << " bytes, fadeinpalette";
  }
}

TEST_F(gfxpal, LongerFileReadsOnly768Bytes) {
  std::vector<uint8_t> v = palfile(768);
  v.insert(v.end(), 100, 63);
  put("l.pd", v);
  loadpalette("l.pd");
  EXPECT_EQ(std::vector<uint8_t>(PALETTE, PALETTE + 768), palfile(768));
}

TEST_F(gfxpal, MissingFileIsFatal) {
  EXPECT_FATAL(loadpalette("none.pd"), "^Can't open palette file: none\\.pd\n$");
  EXPECT_FATAL(fadeinpalette("gone.pd"), "^Can't open palette file: gone\\.pd\n$");
}

// The fade clamps each component to a level that rises one unit a step:
// 10, 40, 63 passes 10,10,10 at level 10 and 10,20,20 at level 20.
TEST_F(gfxpal, FadeInClampsToARisingLevelOneStepPerRetrace) {
  put("a.pd", palfile(768));
  blankpalette();
  pc_add_clockuser({watch, never});
  int64_t t0 = pc_now();
  fadeinpalette("a.pd");
  int64_t took = pc_now() - t0;
  std::vector<std::array<uint8_t, 3>> want;
  for (int level = 0; level < 64; level++) {
    std::array<uint8_t, 3> c = {(uint8_t)std::min(10, level), (uint8_t)std::min(40, level),
                                (uint8_t)std::min(63, level)};
    if (want.empty() || want.back() != c) want.push_back(c);
  }
  EXPECT_EQ(SEEN, want);
  // each step is written while a retrace is in progress (it begins every
  // 1/70 s and lasts 2 of the frame's 449 lines), before the step's pause;
  // the next step is in the same retrace (its pause ended inside it) or in a
  // later one
  for (size_t i = 1; i < SEENAT.size(); i++) {
    int64_t k = SEENAT[i] * 70 / PC_PITHZ;
    while ((k + 1) * PC_PITHZ / 70 <= SEENAT[i]) k++;
    EXPECT_LE(SEENAT[i] - k * PC_PITHZ / 70, RLEN) << "step " << i << " outside a retrace";
    int64_t gap = SEENAT[i] - SEENAT[i - 1];
    EXPECT_TRUE(gap <= RLEN || gap >= P - RLEN) << "step " << i << " " << gap << " after the one before";
  }
  EXPECT_LT(took, 66 * P);
  EXPECT_EQ(std::vector<uint8_t>(pc_dac(), pc_dac() + 768), palfile(768));
}

TEST_F(gfxpal, FadeOutAfterBlankShowsThePaletteFirst) {
  put("a.pd", palfile(768));
  loadpalette("a.pd");
  blankpalette();
  for (int i = 0; i < 768; i++) ASSERT_EQ(pc_dac()[i], 0);
  EXPECT_EQ(std::vector<uint8_t>(PALETTE, PALETTE + 768), palfile(768)) << "blank keeps PALETTE";
  pc_add_clockuser({watch, never});
  fadeoutpalette();
  std::vector<std::array<uint8_t, 3>> want;
  for (int level = 63; level >= 0; level--) {
    std::array<uint8_t, 3> c = {(uint8_t)std::min(10, level), (uint8_t)std::min(40, level),
                                (uint8_t)std::min(63, level)};
    if (want.empty() || want.back() != c) want.push_back(c);
  }
  if (!SEEN.empty() && SEEN[0] == (std::array<uint8_t, 3>{0, 0, 0})) SEEN.erase(SEEN.begin());
  EXPECT_EQ(SEEN, want) << "the full palette first, then down to black";
  for (int i = 0; i < 768; i++) ASSERT_EQ(pc_dac()[i], 0);
  EXPECT_EQ(std::vector<uint8_t>(PALETTE, PALETTE + 768), palfile(768)) << "a fade keeps PALETTE";
}

TEST_F(gfxpal, BlankThenFadeInEndsOnTheFile) {
  put("a.pd", palfile(768));
  blankpalette();
  fadeinpalette("a.pd");
  EXPECT_EQ(std::vector<uint8_t>(PALETTE, PALETTE + 768), palfile(768));
  EXPECT_EQ(std::vector<uint8_t>(pc_dac(), pc_dac() + 768), palfile(768));
}

// A step waits only for a retrace to be in progress: where the step's pause
// (to the next 5 ms tick) ends inside the retrace it began in, the next step
// falls into that retrace too. The retrace is short (2 lines, 64 us), so that
// is rare: from any start a fade takes about its 64 retraces, a wait for the
// first (up to one frame) and the last step's pause (up to one tick) besides:
// 64 steps of 1/70 s are 914 ms.
TEST_F(gfxpal, AFadeTakesItsSixtyFourRetracesFromAnyStart) {
  put("a.pd", palfile(768));
  pc_add_clockuser({watch, never});
  const int64_t T5 = PC_PITHZ / 200 + 1;  // a 5 ms tick
  int shared = 0, fades = 40;
  int64_t total = 0, shortest = INT64_MAX, longest = 0;
  for (int f = 0; f < fades; f++) {
    pc_wait_until(pc_now() + 1 + f * 433);  // another moment against the retrace and the tick
    SEEN.clear();
    SEENAT.clear();
    blankpalette();
    int64_t t0 = pc_now();
    fadeinpalette("a.pd");
    int64_t took = pc_now() - t0;
    total += took;
    shortest = std::min(shortest, took), longest = std::max(longest, took);
    int here = 0;
    for (size_t i = 1; i < SEENAT.size(); i++) here += SEENAT[i] - SEENAT[i - 1] <= RLEN;
    shared += here;
    EXPECT_GE(took, (63 - here) * (P - 1)) << "fade " << f;
    EXPECT_LE(took, 64 * (P + 1) + T5) << "fade " << f;
  }
  // where a step's 1024 port writes take no time a pause ending within the
  // 64 us shares a retrace now and then, a fraction of a frame a fade
  EXPECT_GE(total / fades, 62 * P) << "a fade takes about its 64 retraces";
  printf("[  NOTE    ] a fade-in lasts %.1f ms on the average over %d starts (%.1f to %.1f); %d steps shared a retrace\n",
         total * 1000.0 / fades / PC_PITHZ, fades, shortest * 1000.0 / PC_PITHZ, longest * 1000.0 / PC_PITHZ, shared);
}
