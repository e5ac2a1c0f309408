// The guide to each screen's keys is given three times, in --help's closing
// lines, in the README's table and in the manual; the three name the same
// screens, and the statistics panel's letters in each.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <sstream>
#include <string>
#include <vector>

#include "tests/harness.h"

namespace {

std::string lower(std::string s) {
  for (char &c : s) c = (char)tolower((unsigned char)c);
  return s;
}

// The screens of --help's guide with their text (continuation lines joined).
std::vector<std::pair<std::string, std::string>> helpguide(const std::string &help) {
  std::vector<std::pair<std::string, std::string>> v;
  std::istringstream in(help.substr(help.find("Keys, screen by screen:")));
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    if (line.size() < 18 || line.compare(0, 2, "  ")) break;
    std::string name = line.substr(2, 16), text = line.substr(18);
    name.erase(name.find_last_not_of(' ') + 1);
    if (name.empty() && !v.empty()) v.back().second += " " + text;
    else v.push_back({name, text});
  }
  return v;
}

// The text of the README row (or manual entry) for a screen, empty when none.
std::string readmerow(const std::string &readme, const std::string &name) {
  std::istringstream in(readme);
  std::string line;
  while (std::getline(in, line))
    if (lower(line).rfind("| " + name, 0) == 0) return line;
  return "";
}

std::string manentry(const std::string &man, const std::string &name) {
  size_t at = man.find(".TP\n.B " + name + "\n", man.find(".SH KEYS"));
  if (at == std::string::npos) return "";
  size_t end = man.find(".TP\n", at + 4);
  return man.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

}  // namespace

TEST(KeysGuide, HelpReadmeAndManualNameTheSameScreens) {
  quinrun help = runprog({QUIN_BIN, "--help"}, {}, "");
  ASSERT_EQ(help.code, 0);
  auto guide = helpguide(help.out);
  std::string readme = readfile(std::string(QUIN_SRC_DIR) + "/README.md");
  std::string man = readfile(std::string(QUIN_SRC_DIR) + "/dist/quintrel.6.in");
  ASSERT_FALSE(readme.empty());
  ASSERT_FALSE(man.empty());
  std::vector<std::string> names;
  for (auto &g : guide) names.push_back(g.first);
  for (const char *want : {"title", "play", "ship lost", "statistics", "name entry", "high scores"})
    EXPECT_NE(std::find(names.begin(), names.end(), want), names.end()) << want << " is not in --help";
  for (auto &g : guide) {
    std::string row = readmerow(readme, g.first), entry = manentry(man, g.first);
    EXPECT_FALSE(row.empty()) << g.first << " has no row in the README's table";
    EXPECT_FALSE(entry.empty()) << g.first << " has no entry in the manual's KEYS";
    if (g.first != "statistics") continue;
    for (const char *k : {"d", "c", "s", "h", "m", "r", "q"}) {
      EXPECT_NE(g.second.find(std::string(k) + " "), std::string::npos) << k << " in --help";
      EXPECT_NE(row.find("`" + std::string(k) + "`"), std::string::npos) << k << " in the README";
      EXPECT_NE(entry.find(".B " + std::string(k) + "\n"), std::string::npos) << k << " in the manual";
    }
  }
}
