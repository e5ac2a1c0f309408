// The game as a separate process on the headless backend.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "tests/harness.h"

// Two separate processes get the same seed and script, so state that differs from one run to the
// next shows up as differing image bytes.
TEST(Headless, SameSeedAndScriptGiveIdenticalShots) {
  NEEDDATA();
  // The last shot, at tick 1900, falls before the 2000-tick limit that ends the run with code 3.
  std::string script = "300 shot a.png\n900 shot b.png\n1500 mouse 300 150\n1600 down 1\n1900 shot c.png\n";
  quinrun r1 = runquin({"--seed", "7", "--max-ticks", "2000", "!"}, script);
  quinrun r2 = runquin({"--seed", "7", "--max-ticks", "2000", "!"}, script);
  EXPECT_EQ(r1.code, 3) << r1.out << r1.err;
  EXPECT_NE(r1.out.find("tick limit reached"), std::string::npos);
  for (const char *f : {"a.png", "b.png", "c.png"}) {
    std::string a = readfile(r1.dir + "/" + f), b = readfile(r2.dir + "/" + f);
    // Two empty results would compare equal, so the size is checked first.
    ASSERT_GT(a.size(), 100u) << f;
    EXPECT_EQ(a, b) << f;
  }
}

TEST(Headless, MissingDataEndsThroughTheFatalPathWithTheTimerBack) {
  std::string empty = scratchdir("nodata");
  // The tick limit is only a backstop: reaching it would give code 3, not the 1 expected below.
  quinrun r = runquin({"--data", empty, "--exit-report", "--max-ticks", "100000", "!"});
  EXPECT_EQ(r.code, 1) << r.out << r.err;
  // the message line names what could not be opened
  EXPECT_NE(r.out.find("Can't open "), std::string::npos) << r.out;
  EXPECT_EQ(r.out.back(), '\n');
  // 65536 is the PC timer's default divisor, about 18.2 ticks a second; 1Ch is the BIOS user tick
  // hook.
  EXPECT_NE(r.err.find("timer divisor 65536, vector 1Ch restored"), std::string::npos) << r.err;
}

TEST(Headless, MalformedScriptIsRefusedBeforeTheRun) {
  // The first line is well formed and "kee" is on the second, so the reported number counts from
  // 1.
  quinrun r = runquin({"--seed", "1"}, "10 key a\n20 kee b\n");
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.err.find("script line 2"), std::string::npos) << r.err;
}

TEST(Headless, HelpAndVersion) {
  quinrun h = runquin({"--help"});
  EXPECT_EQ(h.code, 0);
  for (const char *opt : {"--headless", "--seed", "--data", "--save", "--max-ticks", "--script", "--audio-out"})
    EXPECT_NE(h.out.find(opt), std::string::npos) << opt;
  quinrun v = runquin({"--version"});
  EXPECT_EQ(v.code, 0);
  EXPECT_NE(v.out.find("1.0"), std::string::npos);
}
