// The screenshot key: the DAC's picture x3 with sharp pixels in screenshots/
// under the save directory, named by date and time; headless through the
// script's `screenshot` verb.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <regex>

#include "tests/harness.h"
#include "tests/test_png.h"

namespace {

// Every pixel of the x3 picture is its screen pixel.
void samepicture(const std::string &big, const std::string &shot) {
  int w = 0, h = 0;
  std::vector<uint8_t> b = readpng(big, w, h);
  rgbimage s = readshot(shot);
  ASSERT_EQ(w, 960) << big;
  ASSERT_EQ(h, 600);
  ASSERT_FALSE(s.empty()) << shot;
  long lit = 0;
  for (int y = 0; y < 600; y++)
    for (int x = 0; x < 960; x++)
      for (int c = 0; c < 3; c++) {
        uint8_t v = b[((size_t)y * 960 + x) * 3 + c];
        ASSERT_EQ(v, s[((size_t)(y / 3) * 320 + x / 3) * 3 + c]) << x << "," << y;
        lit += v != 0;
      }
  EXPECT_GT(lit, 1000) << "a black picture proves little";
}

}  // namespace

TEST(Screenshot, TheScreenTimesThreeNamedByTheClock) {
  NEEDDATA();
  quinrun r = runquin({"--seed", "86400", "--max-ticks", "800", "!"},
                      "700 screenshot\n700 shot s.png\n701 screenshot\n");
  ASSERT_EQ(r.code, 3) << r.err;
  EXPECT_EQ(r.err, "");
  // headless, the date is the seed's, moved on by the machine's clock
  std::string one = r.dir + "/screenshots/quintrel-19700102-000003.png";
  std::string two = r.dir + "/screenshots/quintrel-19700102-000003-2.png";
  EXPECT_NE(r.out.find("screenshot " + one + "\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("screenshot " + two + "\n"), std::string::npos) << r.out;
  samepicture(one, r.dir + "/s.png");
}

// Nowhere to put it: one warning line, and the game goes on.
TEST(Screenshot, ASaveDirectoryThatCannotTakeItWarnsOnce) {
  NEEDDATA();
  std::string dir = scratchdir("noshot");
  writefile(dir, "screenshots", "a file where the directory would go\n");
  quinrun r = runquin({"--max-ticks", "800", "!"}, "700 screenshot\n750 dump d.txt\n", dir);
  EXPECT_EQ(r.code, 3) << r.err;
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  EXPECT_NE(r.err.find("no screenshot"), std::string::npos) << r.err;
  EXPECT_EQ(r.out.find("screenshot "), std::string::npos) << r.out;
  EXPECT_EQ(dumpvalue(dir + "/d.txt", "tick"), "750");
}
