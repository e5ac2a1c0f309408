// A ship lost to the snake in a headless game: the explosion, the face
// gallery (or with "-cirzo" the plain panel), the dot dissolve, and what the
// key that ends the interlude does.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/quin.h"
#include "game/reset.h"
#include "gfx/vga256.h"
#include "platform/machine/options.h"
#include "platform/machine/power.h"
#include "platform/pc.h"
#include "tests/harness.h"
#include "tests/test_png.h"

namespace {

// Pictures as the player sees them under the play-field palette, drawn by the
// graphics module in this process.
struct painter {
  painter() {
    pc_reset();
    program_reset();
    PCOPT.data = QUIN_DATA_DIR;
    initVGA256();
    setpages();
    loadpalette("standard.pd");
  }
  rgbimage screen() {
    rgbimage px(320 * 200 * 3);
    pc_screen_rgb(px.data());
    return px;
  }
  // The GD file drawn at (x, y) on a screen of colour 0, with a mask of the
  // pixels it leaves opaque.
  rgbimage gd(int16_t x, int16_t y, const char *name, std::vector<bool> *opaque = nullptr) {
    memset(VIDEO, 0, PAGESIZE);
    showgd(x, y, name);
    if (opaque) {
      opaque->assign(PAGESIZE, false);
      memset(VIDEO, 0, PAGESIZE);
      showspr(x, y, name);
      for (uint32_t i = 0; i < PAGESIZE; i++) (*opaque)[i] = VIDEO[i] != 0;
      showgd(x, y, name);
    }
    return screen();
  }
};

bool samepixel(const rgbimage &a, const rgbimage &b, int x, int y) {
  int o = (y * 320 + x) * 3;
  return a[o] == b[o] && a[o + 1] == b[o + 1] && a[o + 2] == b[o + 2];
}
bool samerect(const rgbimage &a, const rgbimage &b, int x, int y, int w, int h,
              const std::vector<bool> *mask = nullptr) {
  for (int r = y; r < y + h; r++)
    for (int c = x; c < x + w; c++)
      if ((!mask || (*mask)[r * 320 + c]) && !samepixel(a, b, c, r)) return false;
  return true;
}

// Seed 3: the ship is steered to (140, 139), where the snake's head, winding
// down, runs into it just before tick 2803; the spiders are far off.
std::string script(const char *atinterlude) {
  return std::string("723 key space\n1537 mouse 260 4\n2753 dump before.txt\n2833 shot explode.png\n") +
         "3153 shot interlude.png\n3253 dump interlude.txt\n3353 key " + atinterlude +
         "\n3368 shot dissolve.png\n3453 dump after.txt\n3453 shot after.png\n";
}

const int SX = 140, SY = 139;

TEST(ShipLossGame, LostToTheSnakeTheGalleryThenTheShipComesBackWhereItWasLost) {
  NEEDDATA();
  quinrun r = runquin({"--seed", "3", "--max-ticks", "3553", "--nosound", "!"}, script("x"));
  ASSERT_EQ(r.code, 3) << r.out << r.err;
  std::string d = r.dir + "/";
  ASSERT_EQ(dumpvalue(d + "before.txt", "ships"), "3");
  EXPECT_EQ(dumpvalue(d + "before.txt", "sx"), std::to_string(SX));
  EXPECT_EQ(dumpvalue(d + "before.txt", "sy"), std::to_string(SY));
  EXPECT_EQ(dumpvalue(d + "interlude.txt", "ships"), "2");
  EXPECT_EQ(dumpvalue(d + "interlude.txt", "gameover"), "0");
  // a snake segment stands over the ship's cell
  bool over = false;
  for (int i = 0; i < 20 && !over; i++) {
    std::string seg = dumpvalue(d + "interlude.txt", "inv" + std::to_string(i));
    int hx = std::stoi(seg), hy = std::stoi(seg.substr(seg.find(',') + 1));
    over = std::abs(hx - SX) < 12 && std::abs(hy - SY) < 12;
  }
  EXPECT_TRUE(over) << "no segment over the ship at " << SX << "," << SY;

  painter p;
  rgbimage explode = readshot(d + "explode.png"), interlude = readshot(d + "interlude.png"),
           dissolve = readshot(d + "dissolve.png"), after = readshot(d + "after.png");
  ASSERT_FALSE(explode.empty() || interlude.empty() || dissolve.empty() || after.empty());

  // an explosion frame where the ship was
  bool frame = false;
  for (const char *f : {"exp0.gd", "exp1.gd", "exp2.gd", "exp3.gd"}) {
    std::vector<bool> mask;
    rgbimage e = p.gd(SX, SY, f, &mask);
    frame |= samerect(explode, e, SX, SY, 12, 12, &mask);
  }
  EXPECT_TRUE(frame) << "no explosion frame at the ship";

  // one of the four faces inside the gallery's sunken frame
  bool face = false;
  for (const char *f : {"ozr14.gd", "ozr24.gd", "ozr34.gd", "ozr44.gd"})
    face |= samerect(interlude, p.gd(85, 50, f), 85, 50, 150, 120);
  EXPECT_TRUE(face) << "no face in the gallery";
  memset(VIDEO, 0, PAGESIZE);
  box3D(84, 49, 152, 122, 20, 28);
  rgbimage frame3d = p.screen();
  EXPECT_TRUE(samepixel(interlude, frame3d, 84, 49) && samepixel(interlude, frame3d, 235, 170));

  // the dots in flight: the field as parked in screen.swp, but for a few dots
  std::string swp = readfile(d + "screen.swp");
  ASSERT_EQ(swp.size(), 64000u);
  memcpy(VIDEO, swp.data(), PAGESIZE);
  rgbimage field = p.screen();
  int dots = 0;
  for (int y = 0; y < 200; y++)
    for (int x = 0; x < 320; x++) dots += !samepixel(dissolve, field, x, y);
  EXPECT_GT(dots, 20);
  EXPECT_LT(dots, 300);

  // play resumed with the ship where it was lost and the key dropped
  EXPECT_EQ(dumpvalue(d + "after.txt", "ships"), "2");
  EXPECT_EQ(dumpvalue(d + "after.txt", "gameover"), "0");
  EXPECT_EQ(dumpvalue(d + "after.txt", "sx"), std::to_string(SX));
  EXPECT_EQ(dumpvalue(d + "after.txt", "sy"), std::to_string(SY));
  EXPECT_EQ(dumpvalue(d + "after.txt", "overloads"), "0") << "as if the turn had kept time";
  EXPECT_GT(std::stoi(dumpvalue(d + "after.txt", "turns")), std::stoi(dumpvalue(d + "interlude.txt", "turns")));
  std::vector<bool> mask;
  rgbimage ship = p.gd(SX, SY, "ship1.gd", &mask);
  EXPECT_TRUE(samerect(after, ship, SX, SY, 12, 12, &mask)) << "the ship is drawn again where it was lost";
}

TEST(ShipLossGame, WithCirzoThePlainPanelStandsInForTheFaces) {
  NEEDDATA();
  quinrun r = runquin({"--seed", "3", "--max-ticks", "3553", "--nosound", "!", "-cirzo"}, script("x"));
  ASSERT_EQ(r.code, 3) << r.out << r.err;
  std::string d = r.dir + "/";
  EXPECT_EQ(dumpvalue(d + "interlude.txt", "cirzo"), "0");
  EXPECT_EQ(dumpvalue(d + "interlude.txt", "ships"), "2");
  painter p;
  rgbimage interlude = readshot(d + "interlude.png");
  ASSERT_FALSE(interlude.empty());
  memset(VIDEO, 0, PAGESIZE);
  bar3D(75, 35, 170, 17, 28, 20, 24);
  FONTBACK = 0;
  FONTCOLOR = 16;
  gprintxy(131, 41, "Gotch-Ya!");
  FONTCOLOR = 12;
  gprintxy(130, 40, "Gotch-Ya!");
  EXPECT_TRUE(samerect(interlude, p.screen(), 75, 35, 170, 17)) << "the plain panel";
  // below the panel the field shows, no face frame
  memset(VIDEO, 0, PAGESIZE);
  box3D(84, 49, 152, 122, 20, 28);
  EXPECT_FALSE(samerect(interlude, p.screen(), 84, 60, 1, 100));
  EXPECT_EQ(dumpvalue(d + "after.txt", "ships"), "2");
  EXPECT_EQ(dumpvalue(d + "after.txt", "gameover"), "0");
  EXPECT_EQ(dumpvalue(d + "after.txt", "sx"), std::to_string(SX));
}

TEST(ShipLossGame, EscAtTheGalleryEndsTheGame) {
  NEEDDATA();
  quinrun r = runquin({"--seed", "3", "--max-ticks", "3553", "--nosound", "!"}, script("esc"));
  ASSERT_EQ(r.code, 3) << r.out << r.err;
  std::string d = r.dir + "/";
  EXPECT_EQ(dumpvalue(d + "interlude.txt", "gameover"), "0");
  EXPECT_EQ(dumpvalue(d + "after.txt", "gameover"), "1");
  EXPECT_EQ(dumpvalue(d + "after.txt", "ships"), "2") << "ESC costs no ship";
}

}  // namespace
