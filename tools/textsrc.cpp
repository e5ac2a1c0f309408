// Readers of the readable asset sources (palettes, sprite grids, fonts).
#include "tools/textsrc.h"
#include "tools/refuse.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

// Reads palettes, sprites and fonts written as text, and measures and draws text with such a font.
// Each parser loads its source through readtext, cuts it with splitlines and walks the lines with
// one current palette, sprite or glyph, which a header line opens and the lines after it fill.
// Settings are read from words, which drops comments, but grid rows come from the raw line because
// '#' may be a pixel there. A failed parse can leave finished entries in out.
bool readtext(const std::string &path, std::string &out, std::string &err) {
  std::ifstream f(path, std::ios::binary);
  if (!f) {
    err = path + ": cannot open";
    return false;
  }
  std::ostringstream s;
  s << f.rdbuf();
  out = s.str();
  return true;
}

// Empty lines are kept, so an index plus one is the line number used in messages.
std::vector<std::string> splitlines(const std::string &text) {
  std::vector<std::string> v;
  std::string cur;
  for (char ch : text) {
    if (ch == '\n') {
      if (!cur.empty() && cur.back() == '\r') cur.pop_back();
      v.push_back(cur);
      cur.clear();
    } else {
      cur += ch;
    }
  }
  // Only a last line without a newline is still pending here; text that ends in a newline gets no
  // extra empty line.
  if (!cur.empty()) v.push_back(cur);
  return v;
}

std::vector<std::string> words(const std::string &line) {
  // A comment starts with a '#' at the start of the line or after a blank,
  // so a sharp in a note name ("f#4") is not one.
  size_t cut = std::string::npos;
  for (size_t i = 0; i < line.size() && cut == std::string::npos; i++)
    if (line[i] == '#' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t')) cut = i;
  std::vector<std::string> v;
  std::istringstream s(line.substr(0, cut));
  std::string w;
  while (s >> w) v.push_back(w);
  return v;
}

// Accepts only a whole decimal number within lo..hi, both included. v is left unchanged on
// failure.
static bool toint(const std::string &s, int lo, int hi, int &v) {
  char *end = nullptr;
  long x = std::strtol(s.c_str(), &end, 10);
  if (s.empty() || *end || x < lo || x > hi) return false;
  v = (int)x;
  return true;
}

static std::string at(const std::string &path, size_t line) { return path + ":" + std::to_string(line + 1) + ": "; }

// Applies one line's words to p. w must not be empty, since w[0] is read at once; the caller skips
// blank lines.
static bool paletteline(const std::vector<std::string> &w, Palette &p, std::string &why) {
  int a, b, t;
  if (w[0] == "set" && w.size() == 5) {
    if (!toint(w[1], 0, 255, a)) return refuse(why, "index must be 0..255");
    for (int k = 0; k < 3; k++) {
      if (!toint(w[2 + k], 0, 63, t)) return refuse(why, "colour values must be 0..63");
      p.rgb[3 * a + k] = (uint8_t)t;
    }
    return true;
  }
  if (w[0] == "copy" && w.size() == 4) {
    // The lower bound a keeps LAST from preceding FIRST, and the upper bound for TO keeps the
    // target inside the palette: 16 colours can go to 240 at most.
    if (!toint(w[1], 0, 255, a) || !toint(w[2], a, 255, b) || !toint(w[3], 0, 255 - (b - a), t))
      return refuse(why, "copy FIRST LAST TO out of range");
    // Reading from a snapshot lets the ranges overlap: "copy 0 3 1" would otherwise spread colour
    // 0 over all its targets.
    Palette q = p;
    for (int i = a; i <= b; i++)
      for (int k = 0; k < 3; k++) p.rgb[3 * (t + i - a) + k] = q.rgb[3 * i + k];
    return true;
  }
  if (w[0] == "ramp" && w.size() >= 6) {
    if (!toint(w[1], 0, 255, a) || !toint(w[2], a, 255, b)) return refuse(why, "ramp FIRST LAST out of range");
    std::vector<int> stops;
    for (size_t i = 3; i < w.size(); i++) {
      // A ':' is skipped wherever it stands as a word of its own; only the count of numbers
      // decides the stops.
      if (w[i] == ":") continue;
      if (!toint(w[i], 0, 63, t)) return refuse(why, "colour values must be 0..63");
      stops.push_back(t);
    }
    if (stops.size() % 3 || stops.size() < 3) return refuse(why, "ramp stops are R G B triples separated by ':'");
    int ns = (int)stops.size() / 3;
    for (int i = a; i <= b; i++) {
      // The place of entry i among the stops. For "ramp 0 4" with three stops, entry 1 gets 0.5,
      // halfway between the first two. One entry or one stop gives 0, which also avoids dividing
      // by zero.
      double pos = (b == a || ns == 1) ? 0 : (double)(i - a) / (b - a) * (ns - 1);
      int s0 = (int)pos;
      // The last entry lands exactly on the last stop, which has no successor. Stepping back one
      // makes f equal to 1 and gives that stop's colour without reading past the end.
      if (s0 >= ns - 1) s0 = ns > 1 ? ns - 2 : 0;
      double f = ns > 1 ? pos - s0 : 0;
      for (int k = 0; k < 3; k++) {
        double v = stops[3 * s0 + k] * (1 - f) + (ns > 1 ? stops[3 * (s0 + 1) + k] * f : 0);
        p.rgb[3 * i + k] = (uint8_t)(v + 0.5);
      }
    }
    return true;
  }
  why = "expected 'set I R G B', 'ramp FIRST LAST R G B : R G B ...' or 'copy FIRST LAST TO'";
  return false;
}

bool parsepalettes(const std::string &path, std::map<std::string, Palette> &out, std::string &err) {
  std::string text;
  if (!readtext(path, text, err)) return false;
  auto lines = splitlines(text);
  Palette *cur = nullptr;
  for (size_t n = 0; n < lines.size(); n++) {
    auto w = words(lines[n]);
    if (w.empty()) continue;
    if (w[0] == "palette" && w.size() == 2) {
      // Adding to a std::map does not move its entries, so cur stays valid. A name used again
      // starts over.
      cur = &out[w[1]];
      *cur = Palette();
      continue;
    }
    std::string why;
    if (!cur) return refuse(err, at(path, n) + "a 'palette NAME.pd' line must come first");
    if (w[0] == "like" && w.size() == 2) {  // start from a palette made before, then change it
      auto from = out.find(w[1]);
      // The current palette is already in the map, so naming itself would be found; the second
      // test refuses that.
      if (from == out.end() || &from->second == cur)
        return refuse(err, at(path, n) + "like " + w[1] + ": no such palette before this one");
      *cur = from->second;
      continue;
    }
    if (!paletteline(w, *cur, why)) return refuse(err, at(path, n) + why);
  }
  return true;
}

bool parsesprites(const std::string &path, std::map<std::string, Canvas> &out, std::string &err) {
  std::string text;
  if (!readtext(path, text, err)) return false;
  auto lines = splitlines(text);
  int legend[256];
  for (int &v : legend) v = -1;
  // '.' means index 0 without a legend line, though a legend may change it.
  legend[(unsigned char)'.'] = 0;
  bool inlegend = false;
  std::string name;
  std::vector<std::string> rows;
  // Turns the collected rows into a Canvas and stores it under name, replacing an earlier one of
  // that name. Without an open sprite it does nothing, so it can be called wherever a grid may
  // end.
  auto finish = [&](size_t n) -> bool {
    if (name.empty()) return true;
    if (rows.empty()) return refuse(err, at(path, n) + name + " has no rows");
    size_t w = rows[0].size();
    for (auto &r : rows)
      if (r.size() != w) return refuse(err, at(path, n) + name + ": rows of different widths");
    Canvas c((int)w, (int)rows.size());
    for (size_t y = 0; y < rows.size(); y++)
      for (size_t x = 0; x < w; x++) {
        int v = legend[(unsigned char)rows[y][x]];
        if (v < 0) return refuse(err, at(path, n) + name + ": character '" + rows[y][x] + "' is not in the legend");
        c.px[y * w + x] = (uint8_t)v;
      }
    out[name] = c;
    name.clear();
    rows.clear();
    return true;
  };
  for (size_t n = 0; n < lines.size(); n++) {
    const std::string &l = lines[n];
    auto w = words(l);
    if (!w.empty() && w[0] == "legend") {
      // The open sprite must be finished first, because finish looks its characters up in the
      // legend as it stands at that moment.
      if (!finish(n)) return false;
      inlegend = true;
      continue;
    }
    if (!w.empty() && w[0] == "sprite") {
      if (!finish(n)) return false;
      if (w.size() != 2) return refuse(err, at(path, n) + "expected 'sprite NAME.gd'");
      inlegend = false;
      name = w[1];
      continue;
    }
    if (inlegend) {
      // Only a '#' in the first column is a comment here; an indented one is defined as a legend
      // character.
      if (l.empty() || l[0] == '#' || l.find_first_not_of(" \t") == std::string::npos) continue;
      // "C INDEX comment": the character is the first non-blank of the line.
      size_t p = l.find_first_not_of(" \t");
      std::vector<std::string> rest = words(l.substr(p + 1));
      int v;
      if (rest.empty() || !toint(rest[0], 0, 255, v)) return refuse(err, at(path, n) + "expected 'CHAR INDEX'");
      legend[(unsigned char)l[p]] = v;
      continue;
    }
    if (name.empty()) {
      if (w.empty()) continue;
      return refuse(err, at(path, n) + "expected 'legend' or 'sprite NAME.gd'");
    }
    // Taken from the raw line, as words would cut the row at a '#' that starts it.
    std::string row = l;
    while (!row.empty() && (row.back() == ' ' || row.back() == '\t')) row.pop_back();
    size_t p = row.find_first_not_of(" \t");
    if (p == std::string::npos) {
      // A blank line right after the sprite line fails here, as there are no rows yet.
      if (!finish(n)) return false;  // a blank line ends the grid
      continue;
    }
    rows.push_back(row.substr(p));
  }
  // Closes a last sprite that no blank line follows.
  return finish(lines.size());
}

bool parsefont(const std::string &path, Font &out, std::string &err) {
  std::string text;
  if (!readtext(path, text, err)) return false;
  auto lines = splitlines(text);
  char cur = 0;
  bool have = false;
  for (size_t n = 0; n < lines.size(); n++) {
    auto w = words(lines[n]);
    if (w.size() == 2 && w[0] == "height") {
      // The height may stand anywhere in the source, since glyphs are compared with it only after
      // the last line.
      if (!toint(w[1], 1, 64, out.height)) return refuse(err, at(path, n) + "bad height");
      continue;
    }
    if (w.size() == 2 && w[0] == "glyph" && w[1].size() == 1) {
      cur = w[1][0], have = true;
      out.glyphs[cur].clear();
      continue;
    }
    // A blank cannot be written as a word, so it goes by name.
    if (w.size() == 2 && w[0] == "glyph" && w[1] == "space") {
      cur = ' ', have = true;
      out.glyphs[cur].clear();
      continue;
    }
    std::string row = lines[n];
    row.erase(0, row.find_first_not_of(" \t"));
    row.erase(row.find_last_not_of(" \t\r") + 1);
    bool isrow = !row.empty() && row.find_first_not_of("#.") == std::string::npos;
    // A line of only '#' and '.' counts as pixels, so "##.." is a row while "# note" is a comment.
    if (!isrow && (w.empty() || row[0] == '#')) continue;  // a blank line or a comment
    if (!have || !isrow) return refuse(err, at(path, n) + "expected 'glyph C' then rows of '#' and '.'");
    out.glyphs[cur].push_back(row);
  }
  // Ensures that each glyph has out.height rows of equal width, which drawtext relies on when it
  // indexes them.
  for (auto &g : out.glyphs) {
    if ((int)g.second.size() != out.height)
      return refuse(err, path + ": glyph '" + std::string(1, g.first) + "' is not " + std::to_string(out.height) +
                         " rows");
    for (auto &r : g.second)
      if (r.size() != g.second[0].size())
        return refuse(err, path + ": glyph '" + std::string(1, g.first) + "' has rows of different widths");
  }
  return true;
}

// Measures in unscaled pixels with the gap only between characters: widths 5 and 4 with gap 1 give
// 10. A caller drawing at a larger scale has to multiply.
int textwidth(const Font &f, const std::string &text, int gap) {
  int w = 0;
  for (size_t i = 0; i < text.size(); i++) {
    auto g = f.glyphs.find(text[i]);
    if (g == f.glyphs.end() || g->second.empty()) {
      w += 3;
    } else {
      w += (int)g->second[0].size();
    }
    if (i + 1 < text.size()) w += gap;
  }
  return w;
}

void drawtext(Canvas &c, const Font &f, const std::string &text, int x, int y, uint8_t col, int gap, int scale) {
  for (char ch : text) {
    auto g = f.glyphs.find(ch);
    // A character without a glyph draws nothing but moves on by 3, the same width textwidth
    // counts, so measured and drawn text agree.
    int gw = 3;
    if (g != f.glyphs.end() && !g->second.empty()) {
      gw = (int)g->second[0].size();
      for (int r = 0; r < f.height; r++)
        for (int k = 0; k < gw; k++)
          if (g->second[r][k] == '#') fillrect(c, x + k * scale, y + r * scale, scale, scale, col);
    }
    x += (gw + gap) * scale;
  }
}
