// The ship-loss sequence with a Sound Blaster: the explosion's sound at
// priority 2, then each face with its own sound, the first of which cuts the
// explosion short.
#include <set>

#include "drivers/digfile.h"
#include "tests/fixture_gotchya.h"
#include "tests/test_events.h"

namespace {
using namespace gotchyafix;

namespace fs = std::filesystem;

// Face n's sound is told apart by its length; each lasts longer than a face.
uint16_t facelen(int n) { return (uint16_t)(5000 + 100 * n); }

struct soundwatch {
  static inline int boom = 0, boomwrong = 0, faces = 0, faceswrong = 0;
  static inline std::set<int> seen;
  static void advance(int64_t, int64_t) {
    bool gallery = VIDEO[49 * 320 + 84] == 20 && VIDEO[170 * 320 + 235] == 28;
    uint8_t c = VIDEO[(sy + 6) * 320 + sx + 6];
    if (!gallery && c >= 40 && c <= 43) boom++, boomwrong += SBcurr != 8 || SBprio != 2;
    uint8_t f = VIDEO[110 * 320 + 160];
    if (gallery && f >= 111 && f <= 114) {
      faces++;
      seen.insert(f - 110);
      faceswrong += SBcurr != 1 || SBprio != 1 || sl[1] != facelen(f - 110);
    }
  }
};

class FaceSounds : public Gotchya {
 protected:
  void SetUp() override {
    PCOPT.env.push_back("BLASTER=A220 D1 T2");
    Gotchya::SetUp();
    data = save / "data";
    fs::create_directories(data);
    for (int n = 1; n <= 4; n++) {
      write("ozr" + std::to_string(n) + "4.gd", plainface(n));
      write("ozr" + std::to_string(n) + "4.dig", std::vector<uint8_t>(facelen(n), 128));
    }
    write("blank.dig", std::vector<uint8_t>(2000, 128));
    write("exp.dig", std::vector<uint8_t>(16000, 128));  // 1.4 s: still playing at the first face
    PCOPT.data = data.string();
    SBstart();
    ASSERT_EQ(SBpres, 1);
    SBload(8, "exp.dig");
    soundwatch::boom = soundwatch::boomwrong = soundwatch::faces = soundwatch::faceswrong = 0;
    soundwatch::seen.clear();
    pc_add_clockuser({soundwatch::advance, nullptr});
  }
  void TearDown() override {
    Gotchya::TearDown();
    PCOPT.env.pop_back();
  }
  // A .dig file is written scrambled, as the data build writes it.
  void write(const std::string &name, std::vector<uint8_t> bytes) {
    if (name.size() > 4 && name.compare(name.size() - 4, 4, ".dig") == 0)
      digscramble(bytes.data(), (uint32_t)bytes.size());
    writebytes((data / name).string(), bytes);
  }
  fs::path data;
};

TEST_F(FaceSounds, TheExplosionSoundsThenEachFaceWithItsOwnSound) {
  ships = 2;
  cirzo = 1;
  sx = 20, sy = 190 - 12;  // below and left of the gallery's panel
  memcpy(VIDEO, backscreen, PAGESIZE);
  memset(collscreen, 0, PAGESIZE);
  putsprcol(sx, sy, sprframe(shippic, 1), 5);
  keyat(600, 'x', 0x2D);
  srnd(555);
  gotchya();
  EXPECT_GT(soundwatch::boom, 100);
  EXPECT_EQ(soundwatch::boomwrong, 0) << "exp.dig from slot 8 at priority 2";
  EXPECT_GT(soundwatch::faces, 100);
  EXPECT_EQ(soundwatch::faceswrong, 0) << "each face's own sound in slot 1 at priority 1";
  EXPECT_GE(soundwatch::seen.size(), 2u);
  EXPECT_EQ(ships, 1);
}

}  // namespace
