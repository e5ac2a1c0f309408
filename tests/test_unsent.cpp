// The world table's outbox (platform/host/unsent.h): a copy of each kept
// replay, byte for byte, the kept names alone listed oldest first, and no
// more than UNSENT_KEEP waiting.
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/host/replaykeep.h"
#include "platform/host/unsent.h"
#include "platform/machine/options.h"
#include "tests/harness.h"

TEST(Unsent, CopiesOfTheKeptReplaysOldestFirstAndNoMoreThanTheBound) {
  PCOPT = pc_options{};
  std::string save = scratchdir("unsent"), dir = save + "/unsent";
  PCOPT.save = save;
  EXPECT_EQ(unsent_dir(), dir);
  std::string err;
  size_t dropped = 9;
  // a name the game keeps, with a body no text file has
  std::string first = writefile(save, replay_filename("20261221-101500", 410, "AB"), std::string("# r\0\x01\xff\n", 7));
  ASSERT_TRUE(unsent_keep(first, err, dropped)) << err;
  EXPECT_EQ(dropped, 0u);
  EXPECT_EQ(readfile(dir + "/quintrel-20261221-101500-410-AB.qrp"), std::string("# r\0\x01\xff\n", 7));
  // what the folder holds beside them is not listed
  for (const char *other : {"quintrel-20261221-101400.qrp.part", "quintrel-20261221-101300.qrp", "notes.txt",
                            "quintrel-20261221-101500-410-AB.qrp.new-1-2-x"})
    writefile(dir, other, "x");
  std::filesystem::create_directory(dir + "/quintrel-20261221-101200-5.qrp");
  EXPECT_EQ(unsent_list(dir), std::vector<std::string>{"quintrel-20261221-101500-410-AB.qrp"});
  // past the bound the oldest go, by when each game began
  for (size_t i = 1; i <= UNSENT_KEEP + 1; i++) {
    char stamp[32];
    snprintf(stamp, sizeof stamp, "20261222-1%05zu", i);
    std::string p = writefile(save, replay_filename(stamp, (uint32_t)i, ""), "game\n");
    ASSERT_TRUE(unsent_keep(p, err, dropped)) << err;
    EXPECT_EQ(dropped, i + 1 > UNSENT_KEEP ? 1u : 0u) << i;
  }
  std::vector<std::string> left = unsent_list(dir);
  ASSERT_EQ(left.size(), UNSENT_KEEP);
  EXPECT_EQ(left.front(), "quintrel-20261222-100002-2.qrp");
  EXPECT_EQ(left.back(), replay_filename("20261222-1000" + std::to_string(UNSENT_KEEP + 1), (uint32_t)UNSENT_KEEP + 1, ""));
  // a replay that cannot be read is said, and nothing is added
  EXPECT_FALSE(unsent_keep(save + "/none.qrp", err, dropped));
  EXPECT_NE(err.find("none.qrp"), std::string::npos) << err;
  EXPECT_EQ(unsent_list(dir).size(), UNSENT_KEEP);
  PCOPT = pc_options{};
}
