// The boot sequence with the real data set and a Sound Blaster: the key
// wait's sound, then each splash picture with its own palette and sound.
#include <gtest/gtest.h>

#include "game/front.h"
#include "game/reset.h"
#include "tests/fixture_frontend.h"
#include "tests/harness.h"

using namespace frontfix;

class BootRun : public ::testing::Test {
 protected:
  std::filesystem::path save;
  void SetUp() override {
    NEEDDATA();
    pc_reset();
    pc_mouse_present(true);
    program_reset();
    save = scratchdir("bootrun");
    PCOPT.save = save.string();
    PCOPT.data = QUIN_DATA_DIR;
    PCOPT.env.push_back("BLASTER=A220 D1 T2");
    PCOPT.max_ticks = 4000;
    SNAPS.clear();
    pc_set_dump_hook(takesnap);
  }
  void TearDown() override {
    pc_set_dump_hook(nullptr);
    PCOPT = pc_options{};
  }
};

TEST_F(BootRun, EachSplashWithItsPaletteAndSound) {
  for (int t = 10; t < 1800; t += 5) dumpat(t);
  keyat(100, ' ', 57);
  startup();
  ASSERT_TRUE(SBpres);
  ASSERT_GT(SNAPS.size(), 250u);  // the boot sequence lasts to about tick 1360
  for (auto &s : SNAPS) {
    if (s.tick < 100) {
      ASSERT_EQ(s.slot1, "ooh.dig") << s.tick;
    }
  }
  const char *splash[3][3] = {
      {"fuzzle.gd", "fuzzle.pd", "fuzzle.dig"},
      {"quintrel.gd", "quintrel.pd", "silly.dig"},
      {"pavane.gd", "pavane.pd", "allel.dig"},
  };
  int64_t last = 100;
  for (auto &sp : splash) {
    auto pic = readbytes(std::string(QUIN_DATA_DIR) + "/" + sp[0]);
    ASSERT_EQ(pic.size(), 64003u) << sp[0];
    auto pal = palettefile(sp[1]);
    int lit = 0;
    for (auto &s : SNAPS) {
      if (s.dac != pal) continue;
      lit++;
      EXPECT_GT(s.tick, last) << sp[0] << " out of order";
      EXPECT_EQ(memcmp(s.video.data(), pic.data() + 3, 64000), 0) << sp[0] << " at " << s.tick;
      EXPECT_EQ(s.slot1, sp[2]) << sp[0] << " at " << s.tick;
    }
    // Fully lit for the pause of about 46 ticks, sampled every 5.
    EXPECT_GE(lit, 8) << sp[0];
    EXPECT_LE(lit, 11) << sp[0];
    for (auto &s : SNAPS) {
      if (s.dac == pal) last = s.tick;
    }
  }
}
