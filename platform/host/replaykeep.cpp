// The replays kept (see replaykeep.h).
#include "platform/host/replaykeep.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace fs = std::filesystem;

// The result has ten entries however short the buffer is. Record i is read only if all (i + 1) *
// 17 bytes are there, so 40 bytes give two parsed records and eight default ones with score 0,
// level 0 and mark '-'.
std::vector<replay_entry> replay_table(const std::vector<uint8_t> &b) {
  std::vector<replay_entry> t(10);
  for (size_t i = 0; i < 10; i++) {
    replay_entry &e = t[i];
    if (b.size() < (i + 1) * 17) {
      e.name = "Quin-Wimp!";
      continue;
    }
    const uint8_t *r = b.data() + i * 17;
    // The scan stops at 10 characters even without a 0, so a full name cannot run on into the
    // score at offset 11.
    size_t n = 0;
    while (n < 10 && r[n]) n++;
    e.name.assign((const char *)r, n);
    // Each byte is widened before its shift, as a high byte shifted by 24 in an int could
    // overflow. Bytes 34h 30h 0 0 give 3034h, 12340.
    e.score = (uint32_t)r[11] | (uint32_t)r[12] << 8 | (uint32_t)r[13] << 16 | (uint32_t)r[14] << 24;
    e.level = r[15];
    e.mark = (char)r[16];
  }
  return t;
}

bool replay_readscores(const std::string &path, std::vector<uint8_t> &bytes) {
  bytes.clear();
  FILE *f = path.empty() ? nullptr : fopen(path.c_str(), "rb");
  if (!f) return false;
  bytes.resize(170);
  // Shrinks the buffer to what was read, so replay_table can tell a short file's missing records
  // from real ones.
  bytes.resize(fread(bytes.data(), 1, bytes.size(), f));
  fclose(f);
  return true;
}

// Each match is erased from the copy, so duplicates count: one X before and two after yield one
// added X.
std::vector<replay_entry> replay_added(const std::vector<replay_entry> &before, const std::vector<replay_entry> &after) {
  std::vector<replay_entry> left = before, added;
  for (auto &e : after) {
    auto it = std::find(left.begin(), left.end(), e);
    if (it != left.end()) left.erase(it);
    else added.push_back(e);
  }
  return added;
}

// Only trailing dots go: "A.B......." becomes "A_B", and a name of dots alone becomes empty, which
// replay_filename then leaves out.
std::string replay_safename(const std::string &typed) {
  std::string s = typed;
  while (!s.empty() && s.back() == '.') s.pop_back();
  for (char &c : s)
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_')) c = '_';
  return s;
}

std::string replay_filename(const std::string &stamp, uint32_t score, const std::string &typed) {
  std::string n = replay_safename(typed);
  return "quintrel-" + stamp + "-" + std::to_string(score) + (n.empty() ? "" : "-" + n) + ".qrp";
}

std::string replay_partname(const std::string &stamp) { return "quintrel-" + stamp + ".qrp.part"; }

namespace {
// A kept replay's name taken apart: quintrel-YYYYMMDD-HHMMSS[-SCORE[-NAME]].qrp[.part]
struct kept {
  std::string file, stamp, name;
  bool part = false, scored = false;
  uint32_t score = 0;
};
}  // namespace

static bool digits(const std::string &s, size_t at, size_t n) {
  if (s.size() < at + n) return false;
  for (size_t i = at; i < at + n; i++)
    if (s[i] < '0' || s[i] > '9') return false;
  return true;
}

static bool takeapart(const std::string &file, kept &k) {
  k = kept{};
  k.file = file;
  std::string s = file;
  // Besides testing the suffix, this cuts it off s, so the offsets below apply to the bare name.
  auto ends = [&](const std::string &tail) {
    if (s.size() < tail.size() || s.compare(s.size() - tail.size(), tail.size(), tail) != 0) return false;
    s.resize(s.size() - tail.size());
    return true;
  };
  if (ends(".qrp.part")) k.part = true;
  else if (!ends(".qrp")) return false;
  // The fixed part is 24 characters: the prefix at 0, the date at 9, a dash at 17, the time at 18.
  // The length is tested before s[17] is read.
  if (s.compare(0, 9, "quintrel-") != 0 || !digits(s, 9, 8) || s.size() < 24 || s[17] != '-' || !digits(s, 18, 6))
    return false;
  k.stamp = s.substr(9, 15);
  if (s.size() == 24) return true;
  if (s[24] != '-') return false;
  size_t end = s.find('-', 25);
  std::string score = s.substr(25, end == std::string::npos ? std::string::npos : end - 25);
  // Ten digits at most keep stoull from throwing; 9999999999 still passes here and needs the
  // 32-bit check below.
  if (score.empty() || score.size() > 10 || !digits(score, 0, score.size())) return false;
  unsigned long long v = std::stoull(score);
  if (v > 0xFFFFFFFFULL) return false;
  k.score = (uint32_t)v;
  k.scored = true;
  // The name runs to the end, since replay_safename lets dashes through.
  if (end != std::string::npos) k.name = s.substr(end + 1);
  return true;
}

bool replay_scoreof(const std::string &file, uint32_t &score) {
  kept k;
  if (!takeapart(file, k) || k.part || !k.scored) return false;
  score = k.score;
  return true;
}

std::vector<std::string> replay_prune(const std::string &dir, const std::vector<replay_entry> &table, size_t keep) {
  std::vector<kept> files;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    kept k;
    if (takeapart(it->path().filename().string(), k) && it->is_regular_file(ec)) files.push_back(k);
  }
  // newest first: by the moment each began, then by name
  std::sort(files.begin(), files.end(), [](const kept &a, const kept &b) {
    // Stamps are digits of fixed width, so text order is time order.
    return a.stamp != b.stamp ? a.stamp > b.stamp : a.file > b.file;
  });
  std::vector<std::string> removed;
  for (size_t i = keep; i < files.size(); i++) {
    const kept &k = files[i];
    bool intable = false;
    // The table's name goes through replay_safename because the file's name was made that way:
    // "AB........" matches a file ending in -AB.
    for (auto &e : table) intable |= !k.part && k.scored && e.score == k.score && replay_safename(e.name) == k.name;
    if (intable) continue;
    std::error_code rc;
    // A file that cannot be removed stays and is left out of the result.
    if (fs::remove(fs::path(dir) / k.file, rc)) removed.push_back(k.file);
  }
  return removed;
}
