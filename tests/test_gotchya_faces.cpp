// The face gallery: a random face every 250 ms with its sound, until a key
// or a click, which it leaves for the game loop.
#include "tests/fixture_gotchya.h"
#include "tests/test_events.h"

namespace {
using namespace gotchyafix;

namespace fs = std::filesystem;

struct facewatch {
  struct face {
    int64_t at;     // first sample after the draw
    uint8_t shown;  // the picture's colour at its centre
  };
  static inline std::vector<face> faces;
  static inline uint32_t laststate = 0;
  static inline bool frame = false, texts = false;
  static void advance(int64_t, int64_t to) {
    if (RNDSTATE != laststate) {
      laststate = RNDSTATE;
      faces.push_back({to, VIDEO[110 * 320 + 160]});
    }
    frame |= VIDEO[49 * 320 + 84] == 20 && VIDEO[170 * 320 + 235] == 28;
    bool red = false, green = false;
    for (int x = 92; x < 230; x++) {
      for (int y = 40; y < 46; y++) red |= VIDEO[y * 320 + x] == 12;
      for (int y = 175; y < 181; y++) green |= VIDEO[y * 320 + x] == 2;
    }
    texts |= red && green;
  }
};

class Faces : public Gotchya {
 protected:
  void SetUp() override {
    Gotchya::SetUp();
    // four faces of plain colour, 150 x 120 like the real ones
    data = save / "data";
    fs::create_directories(data);
    for (int n = 1; n <= 4; n++) writebytes((data / ("ozr" + std::to_string(n) + "4.gd")).string(), plainface(n));
    PCOPT.data = data.string();
    facewatch::faces.clear();
    facewatch::frame = facewatch::texts = false;
    srnd(555);
    facewatch::laststate = RNDSTATE;
    pc_add_clockuser({facewatch::advance, nullptr});
    memcpy(before, VIDEO, PAGESIZE);
  }
  // The faces that the next k draws of the generator pick.
  std::vector<uint8_t> expected(size_t k) {
    uint32_t keep = RNDSTATE;
    RNDSTATE = start;
    std::vector<uint8_t> v;
    for (size_t i = 0; i < k; i++) v.push_back((uint8_t)(110 + 1 + rand15() * 4 / 32768));
    RNDSTATE = keep;
    return v;
  }
  fs::path data;
  uint32_t start = 0;
  uint8_t before[PAGESIZE];
};

TEST_F(Faces, ARandomFaceEvery250msUntilAKey) {
  start = RNDSTATE;
  keyat(500, 27, 1);
  dofacesofozric();
  auto &faces = facewatch::faces;
  ASSERT_GE(faces.size(), 5u);
  auto want = expected(faces.size());
  for (size_t i = 0; i < faces.size(); i++) EXPECT_EQ(faces[i].shown, want[i]) << "face " << i;
  for (size_t i = 2; i < faces.size(); i++) {
    double ms = (faces[i].at - faces[i - 1].at) * 1000.0 / PC_PITHZ;
    EXPECT_NEAR(ms, 250.0, 5.5) << "face " << i;
  }
  EXPECT_TRUE(facewatch::frame);
  EXPECT_TRUE(facewatch::texts);
  double lastms = (pc_now() - faces.back().at) * 1000.0 / PC_PITHZ;
  EXPECT_LT(lastms, 256.0);
  EXPECT_GE(pc_now(), 500 * PC_SCRIPTTICK);
  EXPECT_EQ(memcmp(VIDEO, before, PAGESIZE), 0) << "the screen comes back";
  ASSERT_TRUE(kbhit()) << "the key is left for the game loop";
  EXPECT_EQ(getch(), 27);
}

TEST_F(Faces, AKeyAlreadyWaitingStillShowsOneFace) {
  start = RNDSTATE;
  pc_key('k', 0x25);
  int64_t t0 = pc_now();
  dofacesofozric();
  uint32_t one = start * 22695477u + 1u;
  EXPECT_EQ(RNDSTATE, one) << "one face drawn";
  EXPECT_LT((pc_now() - t0) * 1000.0 / PC_PITHZ, 29 * 15.0 + 1) << "no wait beyond the burst";
  EXPECT_EQ(memcmp(VIDEO, before, PAGESIZE), 0);
  ASSERT_TRUE(kbhit());
  EXPECT_EQ(getch(), 'k');
}

TEST_F(Faces, AClickEndsTheGallery) {
  postat(300, EV_DOWN, 1);
  dofacesofozric();
  EXPECT_GE(pc_now(), 300 * PC_SCRIPTTICK);
  EXPECT_LT(pc_now(), 300 * PC_SCRIPTTICK + PC_PITHZ / 100) << "ends at the next poll";
  EXPECT_FALSE(kbhit());
  EXPECT_GE(facewatch::faces.size(), 2u);
}

// The faces are drawn from the generator the field is placed with, one draw
// a face: after k faces the snake, the spiders, the bee and the new
// mushrooms are those of the same seed with k draws taken first.
TEST_F(Faces, TheFacesDrawFromTheGeneratorTheFieldIsPlacedWith) {
  ships = 2;
  cirzo = 1;
  keyat(450, 'x', 0x2D);
  start = RNDSTATE;
  gotchya();
  size_t k = 0;
  for (auto &f : facewatch::faces) k += f.shown >= 111 && f.shown <= 114;
  ASSERT_GE(k, 3u);
  std::vector<actor> got(inv, inv + 40);
  std::vector<uint8_t> field(mushmap, mushmap + sizeof mushmap);
  RNDSTATE = start;
  for (size_t i = 0; i < k; i++) rand15();
  memset(mushmap, 0, sizeof mushmap);
  initsnake();
  resetspider(20);
  resetspider(21);
  resetbee(30);
  makemush(15, 3);
  EXPECT_EQ(memcmp(inv, got.data(), sizeof(actor) * 40), 0);
  EXPECT_EQ(memcmp(mushmap, field.data(), sizeof mushmap), 0);
}

// The gallery is what a loss shows unless "-cirzo" cleared the flag.
TEST_F(Faces, ALossShowsTheGalleryByDefault) {
  ships = 2;
  cirzo = 1;
  keyat(600, 'x', 0x2D);
  gotchya();
  EXPECT_TRUE(facewatch::frame);
  EXPECT_FALSE(sampler::panel);
  EXPECT_EQ(ships, 1);
  EXPECT_EQ(getch(), 'x');
}

}  // namespace
