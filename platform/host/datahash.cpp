// The data set's hash (see datahash.h).
#include "platform/host/datahash.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "platform/machine/options.h"

namespace fs = std::filesystem;

// Looks only at what follows the last dot, in either case: MWALL.GD counts, a name without a dot
// does not.
static bool readbyname(const std::string &name) {
  size_t dot = name.rfind('.');
  if (dot == std::string::npos) return false;
  std::string ext = name.substr(dot + 1);
  for (char &c : ext) c = (char)(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return ext == "gd" || ext == "pd" || ext == "dig" || ext == "rd" || ext == "res";
}

namespace {
// 64-bit FNV-1a: xor first, then multiply, wrapping modulo 2^64.
struct fnv {
  uint64_t h = 0xcbf29ce484222325ULL;
  void add(const void *p, size_t n) {
    const unsigned char *b = (const unsigned char *)p;
    for (size_t i = 0; i < n; i++) h = (h ^ b[i]) * 0x100000001b3ULL;
  }
};
}  // namespace

// Gives 16 hex digits, or an empty string when the listing fails or a file cannot be opened.
std::string datahash(const std::string &dir) {
  std::error_code ec;
  std::vector<std::string> names;
  for (fs::directory_iterator it(dir.empty() ? "." : dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::string n = it->path().filename().string();
    if (readbyname(n) && it->is_regular_file(ec)) names.push_back(n);
  }
  if (ec) return "";
  // A directory is listed in no fixed order, and the hash depends on order.
  std::sort(names.begin(), names.end());
  fnv f;
  std::vector<char> buf(1 << 16);
  for (auto &n : names) {
    std::ifstream in(fs::path(dir.empty() ? "." : dir) / n, std::ios::binary);
    if (!in) return "";
    std::vector<char> bytes;
    // The last, short read fails but still leaves its bytes in gcount().
    while (in.read(buf.data(), (std::streamsize)buf.size()) || in.gcount() > 0)
      bytes.insert(bytes.end(), buf.data(), buf.data() + in.gcount());
    uint8_t size[8];
    // Lowest byte first on every host: 258 becomes 2, 1, then six zeros.
    for (int k = 0; k < 8; k++) size[k] = (uint8_t)((uint64_t)bytes.size() >> (8 * k));
    // The 0 and the size mark where name and contents end, so bytes cannot shift between them
    // unnoticed.
    f.add(n.c_str(), n.size() + 1);  // with its terminating 0
    f.add(size, 8);
    f.add(bytes.data(), bytes.size());
  }
  char hex[17];
  snprintf(hex, sizeof hex, "%016llx", (unsigned long long)f.h);
  return hex;
}

const std::string &datahash_run() {
  // Computed at the first call and kept, so PCOPT.data must be settled by then.
  static std::string once = datahash(PCOPT.data);
  return once;
}
