// Packing, listing and extracting resource archives.
#include "tools/resarchive.h"

#include <cerrno>
#include <cstdlib>
#include <sstream>

#include "tools/soundio.h"
#include "tools/textsrc.h"
#include "tools/refuse.h"

// Gives "shot.dig" for "sounds/shot.dig". A path ending in a slash gives an empty name, which
// respack refuses.
static std::string basename_of(const std::string &p) {
  size_t s = p.find_last_of('/');
  return s == std::string::npos ? p : p.substr(s + 1);
}

// Collects the index and the data in memory and writes once all inputs have been read, so a
// refused input leaves an existing archive alone.
bool respack(const std::string &base, const std::vector<std::string> &files, std::string &err) {
  std::vector<uint8_t> data;
  std::ostringstream idx;
  for (auto &f : files) {
    std::string name = basename_of(f);
    // The index is read back word by word, so a blank in a name would shift the fields of the
    // entries after it.
    if (name.empty() || name.size() > 79 || name.find_first_of(" \t\r\n\v\f") != std::string::npos)
      return refuse(err, f + ": an entry name must be 1 to 79 characters without blanks");
    std::vector<uint8_t> bytes;
    if (!readbytes(f, bytes, err)) return false;
    // Lengths and offsets are read back as int32_t, so neither may pass 2147483647.
    if (data.size() + bytes.size() > 0x7FFFFFFF) return refuse(err, f + ": archive over 2 GB");
    // Must come before the insert, while data.size() is still this entry's offset. Files a and b
    // of 10 and 5 bytes give "10 0 a" and "5 10 b".
    idx << bytes.size() << " " << data.size() << " " << name << "\n";
    data.insert(data.end(), bytes.begin(), bytes.end());
  }
  std::string text = idx.str();
  if (!writebytes(base + ".res", data, err)) return false;
  return writebytes(base + ".rd", std::vector<uint8_t>(text.begin(), text.end()), err);
}

// Takes a whole word or nothing: "12x" stops at the x and fails, and errno catches numbers too big
// for strtoll. On failure v is unchanged.
static bool field(const std::string &w, int32_t &v) {
  errno = 0;
  char *end = nullptr;
  long long x = std::strtoll(w.c_str(), &end, 10);
  if (w.empty() || *end || errno || x < INT32_MIN || x > INT32_MAX) return false;
  v = (int32_t)x;
  return true;
}

// After false, out may still hold the entries before the bad one.
bool resparse(const std::string &text, long resbytes, std::vector<ResEntry> &out, std::string &why) {
  out.clear();
  std::istringstream s(text);
  std::vector<std::string> w;
  std::string t;
  while (s >> t) w.push_back(t);
  // Line ends count as blanks, so only the number of words matters. Empty text is a valid index
  // without entries.
  if (w.size() % 3) return refuse(why, "the index does not hold whole entries of three fields");
  for (size_t i = 0; i < w.size(); i += 3) {
    ResEntry e;
    std::string where = "entry " + std::to_string(i / 3 + 1) + ": ";
    if (!field(w[i], e.length) || !field(w[i + 1], e.offset))
      return refuse(why, where + "length and offset must be decimal numbers");
    if (e.length < 0 || e.offset < 0) return refuse(why, where + "negative length or offset");
    if (w[i + 2].size() > 79) return refuse(why, where + "name longer than 79 characters");
    // Added as long long, since two int32_t values could overflow. An entry may end exactly at the
    // end: offset 10 and length 5 fit 15 bytes.
    if ((long long)e.offset + e.length > resbytes) return refuse(why, where + "lies beyond the end of the data file");
    e.name = w[i + 2];
    out.push_back(e);
  }
  return true;
}

bool reslist(const std::string &base, std::vector<ResEntry> &out, std::string &err) {
  std::string text;
  std::vector<uint8_t> data;
  if (!readtext(base + ".rd", text, err)) return false;
  if (!readbytes(base + ".res", data, err)) return false;
  std::string why;
  if (!resparse(text, (long)data.size(), out, why)) return refuse(err, base + ".rd: " + why);
  return true;
}

// reslist has checked the entries' ranges against the size of BASE.res, which the iterators below
// depend on.
bool resextract(const std::string &base, const std::string &name, std::vector<uint8_t> &out, std::string &err) {
  std::vector<ResEntry> es;
  if (!reslist(base, es, err)) return false;
  std::vector<uint8_t> data;
  if (!readbytes(base + ".res", data, err)) return false;
  // Packing files of the same name from two directories gives two entries with one name; the first
  // is taken.
  for (auto &e : es)
    if (e.name == name) {
      out.assign(data.begin() + e.offset, data.begin() + e.offset + e.length);
      return true;
    }
  return refuse(err, base + ".rd: no entry called " + name);
}
