// The converter's commands.
#include "tools/convert.h"

#include <cstdio>
#include <sstream>

#include "drivers/digfile.h"
#include "tools/gdfiles.h"
#include "tools/pngio.h"
#include "tools/resarchive.h"
#include "tools/soundio.h"
#include "tools/textsrc.h"
#include "tools/refuse.h"
#include "platform/machine/dac.h"

// Converts pictures, palettes and sounds between the data set's formats and PNG, GIMP palette and
// WAV files, and lists or extracts archive entries. A command that writes a file first reads and
// converts its whole input in memory, so a refused input never reaches the writing step. Failure
// is a false return with the reason in err. Palettes are held as 6-bit values, which dac8 widens
// for export and dac6 narrows on import.
bool gd2png(const std::string &gd, const std::string &pd, const std::string &png, std::string &err) {
  Canvas c;
  Palette p;
  return readgdfile(gd, c, err) && readpdfile(pd, p, err) && writepngindexed(png, c, p, err);
}

bool png2gd(const std::string &png, const std::string &pd, const std::string &gd, std::string &err) {
  PngPicture pic;
  Palette p;
  // The palette file must be readable even for an indexed PNG, which makes no use of its colours.
  if (!readpng(png, pic, err) || !readpdfile(pd, p, err)) return false;
  if (pic.w % 2 || pic.h % 2)
    return err = png + ": " + std::to_string(pic.w) + " x " + std::to_string(pic.h) +
                 " is an odd size; GD pictures have an even width and height",
           false;
  if (pic.w > 510 || pic.h > 510) return refuse(err, png + ": larger than 510 x 510, too big for a GD picture");
  Canvas c(pic.w, pic.h);
  if (pic.indexed) {
    // The PNG's own colour table is ignored here, so the indices mean what they mean in the game's
    // palette, whatever colours the PNG showed.
    c.px = pic.idx;  // an indexed picture keeps its indices
  } else {
    for (size_t i = 0; i < c.px.size(); i++) {
      const uint8_t *q = &pic.rgba[4 * i];
      // Pixels less than half opaque become index 0, the one blit skips. The search starts at 0
      // instead of the default 1, so an opaque pixel may get 0 as well if that entry is nearest.
      c.px[i] = q[3] < 128 ? 0 : nearest(p, q[0], q[1], q[2], 0, 255);
    }
  }
  return writegdfile(gd, c, err);
}

std::string gpltext(const Palette &p, const std::string &name) {
  std::ostringstream s;
  s << "GIMP Palette\nName: " << name << "\nColumns: 16\n#\n";
  for (int i = 0; i < 256; i++) {
    char line[64];
    snprintf(line, sizeof line, "%3d %3d %3d\tIndex %d\n", dac8(p.r(i)), dac8(p.g(i)), dac8(p.b(i)), i);
    s << line;
  }
  return s.str();
}

bool gplparse(const std::string &text, Palette &p, std::string &why) {
  // Clearing first leaves the entries after the last listed colour at 0, black. The caller's
  // palette is changed even when the text is refused.
  p = Palette();
  auto lines = splitlines(text);
  if (lines.empty() || lines[0].rfind("GIMP Palette", 0) != 0)
    return refuse(why, "not a GIMP palette (no 'GIMP Palette' line)");
  int n = 0;
  for (size_t i = 1; i < lines.size(); i++) {
    const std::string &l = lines[i];
    if (l.empty() || l[0] == '#' || l.rfind("Name:", 0) == 0 || l.rfind("Columns:", 0) == 0) continue;
    std::istringstream s(l);
    int r, g, b;
    // Only the three numbers are read; a colour name after them is ignored. The message uses i + 1
    // because editors count lines from 1.
    if (!(s >> r >> g >> b)) return refuse(why, "line " + std::to_string(i + 1) + ": expected 'R G B [name]'");
    if (r < 0 || r > 255 || g < 0 || g > 255 || b < 0 || b > 255)
      return refuse(why, "line " + std::to_string(i + 1) + ": colour values must be 0..255");
    // Tested before the store, as 256 colours fill the 768 bytes exactly; the 257th is refused.
    if (n == 256) return refuse(why, "more than 256 colours");
    p.rgb[3 * n] = (uint8_t)dac6(r), p.rgb[3 * n + 1] = (uint8_t)dac6(g), p.rgb[3 * n + 2] = (uint8_t)dac6(b);
    n++;
  }
  if (!n) return refuse(why, "no colours");
  return true;
}

bool pd2gpl(const std::string &pd, const std::string &gpl, std::string &err) {
  Palette p;
  if (!readpdfile(pd, p, err)) return false;
  // Without a slash find_last_of gives npos, and npos + 1 wraps to 0, so the whole path serves as
  // the name.
  std::string name = pd.substr(pd.find_last_of('/') + 1), t = gpltext(p, name);
  return writebytes(gpl, std::vector<uint8_t>(t.begin(), t.end()), err);
}

bool gpl2pd(const std::string &gpl, const std::string &pd, std::string &err) {
  std::string text, why;
  Palette p;
  if (!readtext(gpl, text, err)) return false;
  if (!gplparse(text, p, why)) return refuse(err, gpl + ": " + why);
  return writepdfile(pd, p, err);
}

bool pd2png(const std::string &pd, const std::string &png, std::string &err) {
  Palette p;
  if (!readpdfile(pd, p, err)) return false;
  Canvas c(128, 128);
  // A chart of 16 x 16 swatches, each 8 pixels square, with index 0 at the top left: pixel (20, 9)
  // lies in column 2 of row 1, index 18.
  for (int y = 0; y < 128; y++)
    for (int x = 0; x < 128; x++) c.px[(size_t)y * 128 + x] = (uint8_t)((y / 8) * 16 + x / 8);
  return writepngindexed(png, c, p, err);
}

bool wav2dig(const std::string &wav, const std::string &dig, std::string &err) {
  std::vector<float> s, r;
  int rate;
  if (!readsound(wav, s, rate, err) || !resample(s, rate, DIGRATE, r, err)) return false;
  std::vector<uint8_t> u = tou8(r);
  // Too long a sound only earns a warning; the file is still written in full. The length is
  // measured after resampling, in samples at DIGRATE.
  if (u.size() > DIGMAX)
    fprintf(stderr, "quintool: warning: %s: %zu samples; the game plays at most %u (%u in slots 3 to 9)\n",
            wav.c_str(), u.size(), DIGMAX, DIGSMALL);
  return writedig(dig, u, err);
}

bool dig2wav(const std::string &dig, const std::string &wav, std::string &err) {
  std::vector<uint8_t> s;
  if (!readdig(dig, s, err)) return false;
  if (s.empty()) return refuse(err, dig + ": an empty sound");
  return writewavu8(wav, s, DIGRATE, err);
}

bool reslistprint(const std::string &base, std::string &err) {
  std::vector<ResEntry> es;
  if (!reslist(base, es, err)) return false;
  for (auto &e : es) printf("%10d %10d %s\n", e.length, e.offset, e.name.c_str());
  return true;
}

bool resextractfile(const std::string &base, const std::string &name, const std::string &out, std::string &err) {
  std::vector<uint8_t> b;
  // A failed extraction stops at the &&, so no output file is written for it.
  return resextract(base, name, b, err) && writebytes(out, b, err);
}
