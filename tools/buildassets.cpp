// build-assets: turns the readable sources in assets/ into the data set.
#include "tools/buildassets.h"

#include <sys/stat.h>
#include <unistd.h>
#ifdef _WIN32
#include <direct.h>
#define mkdir(path, mode) _mkdir(path)  // (folders there have no mode)
#endif

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <dirent.h>
#include <mutex>
#include <set>
#include <thread>

#include "tools/datalist.h"
#include "tools/gdfiles.h"
#include "tools/picture.h"
#include "tools/sounddesc.h"
#include "tools/soundio.h"
#include "tools/refuse.h"

// The .txt files of a directory, sorted so every build reads them in the same order.
static std::vector<std::string> sources(const std::string &dir) {
  // A directory that can't be opened gives an empty list and no error, so a source folder may be
  // absent altogether.
  std::vector<std::string> v;
  if (DIR *d = opendir(dir.c_str())) {
    while (dirent *e = readdir(d)) {
      std::string n = e->d_name;
      // The size test needs at least one character before the ending: "a.txt" is taken, a file
      // called just ".txt" is not.
      if (n.size() > 4 && n.compare(n.size() - 4, 4, ".txt") == 0) v.push_back(dir + "/" + n);
    }
    closedir(d);
  }
  std::sort(v.begin(), v.end());
  return v;
}

// The length is compared first because s.size() - tail.size() is unsigned and would wrap for a
// name shorter than the tail.
static bool ends(const std::string &s, const std::string &tail) {
  return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

static bool loadsources(const std::string &src, Assets &A, std::vector<SoundBlock> &blocks, std::string &err) {
  for (auto &f : sources(src + "/palettes"))
    if (!parsepalettes(f, A.pal, err)) return false;
  for (auto &f : sources(src + "/fonts")) {
    // The font's key is its file name without folder and ending: src/fonts/big.txt becomes "big".
    std::string stem = f.substr(f.find_last_of('/') + 1);
    stem = stem.substr(0, stem.size() - 4);
    if (!parsefont(f, A.fonts[stem], err)) return false;
  }
  for (auto &f : sources(src + "/sprites"))
    if (!parsesprites(f, A.grids, err)) return false;
  for (const char *sub : {"/sounds", "/music", "/speech"})
    for (auto &f : sources(src + sub))
      if (!parseblocks(f, blocks, err)) return false;
  // Missing folders pass silently above, so having no palette at all is what reveals a wrong
  // source directory.
  if (A.pal.empty()) return refuse(err, src + ": no palettes found (is this the assets directory?)");
  return true;
}

// Renders the sound blocks on a few threads; each block is independent.
static bool rendersounds(const std::vector<SoundBlock> &blocks, const std::string &out, std::string &err) {
  std::string tmp = out + "/.speech";
  mkdir(tmp.c_str(), 0755);
  std::atomic<size_t> next{0};
  std::mutex mu;
  std::string firsterr;
  auto work = [&]() {
    // The atomic next++ hands each index to exactly one worker. With 3 blocks the workers draw 0,
    // 1 and 2, and whoever draws 3 or more leaves the loop.
    for (size_t i; (i = next++) < blocks.size();) {
      std::vector<float> s;
      bool loop;
      std::string e;
      bool ok = renderblock(blocks[i], tmp, s, loop, e) && writedig(out + "/" + blocks[i].name, tou8(s), e);
      if (!ok) {
        // firsterr is shared, so it is kept under the lock. It holds the first failure to arrive,
        // not that of the lowest block, and the other blocks still get rendered.
        std::lock_guard<std::mutex> g(mu);
        if (firsterr.empty()) firsterr = e;
      }
    }
  };
  // hardware_concurrency() may return 0 when the count is unknown, hence the floor of 1; 16 cores
  // give 6 threads.
  unsigned n = std::max(1u, std::min(6u, std::thread::hardware_concurrency()));
  std::vector<std::thread> pool;
  for (unsigned k = 0; k < n; k++) pool.emplace_back(work);
  // The joins must come before firsterr is read without the lock and before the scratch directory
  // goes.
  for (auto &t : pool) t.join();
  rmdir(tmp.c_str());
  if (!firsterr.empty()) return refuse(err, firsterr);
  return true;
}

// Every file of the list must exist and keep its size rules.
static bool checkset(const std::string &out, std::string &err) {
  for (auto &d : datafiles()) {
    std::string p = out + "/" + d.name;
    struct stat st;
    if (stat(p.c_str(), &st)) return refuse(err, p + ": missing from the asset sources");
    if (d.kind == SOUNDFILE && (uint32_t)st.st_size > d.limit)
      return refuse(err, p + ": " + std::to_string(st.st_size) + " bytes, over its slot's limit of " +
                         std::to_string(d.limit));
    if (d.kind == SOUNDFILE || d.kind == PALETTEFILE) continue;
    Canvas c;
    if (!readgdfile(p, c, err)) return false;
    // Only a PICTURE may be smaller than its listed size. For an entry of 320 x 200, a 300 x 180
    // PICTURE passes, while another kind of that size is refused.
    bool exact = d.kind != PICTURE;
    if ((exact && (c.w != d.w || c.h != d.h)) || c.w > d.w || c.h > d.h)
      return refuse(err, p + ": " + std::to_string(c.w) + " x " + std::to_string(c.h) + ", must be " +
                         (exact ? "" : "at most ") + std::to_string(d.w) + " x " + std::to_string(d.h));
  }
  return true;
}

// Everything is loaded before anything is written, since the drawn pictures take the whole of A.
// Palettes, grids, drawn pictures and sounds then follow, and checkset reads the finished
// directory back.
bool buildassets(const std::string &src, const std::string &out, std::string &err) {
  Assets A;
  std::vector<SoundBlock> blocks;
  if (!loadsources(src, A, blocks, err)) return false;
  mkdir(out.c_str(), 0755);
  std::set<std::string> made;
  // One set of names covers all four groups; without it a later source would silently overwrite
  // the file of an earlier one.
  auto once = [&](const std::string &n) {
    if (!made.insert(n).second) return refuse(err, n + " is made by two asset sources");
    return true;
  };
  for (auto &p : A.pal)
    if (ends(p.first, ".pd") && !(once(p.first) && writepdfile(out + "/" + p.first, p.second, err))) return false;
  for (auto &g : A.grids)
    if (ends(g.first, ".gd") && !(once(g.first) && writegdfile(out + "/" + g.first, g.second, err))) return false;
  auto defs = picdefs();
  std::sort(defs.begin(), defs.end(), [](const PicDef &a, const PicDef &b) { return a.name < b.name; });
  for (auto &d : defs)
    if (!(once(d.name) && writegdfile(out + "/" + d.name, d.draw(A), err))) return false;
  // All sound names are claimed before the threads start, so no two workers write the same file.
  for (auto &b : blocks)
    if (!once(b.name)) return false;
  if (!rendersounds(blocks, out, err)) return false;
  return checkset(out, err);
}
