// Tunes: voices playing notes, rendered through the synthesizer's layers.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>

#include "tools/sounddesc.h"
#include "tools/synth.h"
#include "tools/textsrc.h"
#include "tools/refuse.h"

namespace {

// Settings and progress of one voice. rendertune fills the settings from the voice line, token
// then turns each note into finished Layers with times in seconds, and nothing is rendered until
// every line has been read.
struct Voice {
  Layer base;
  // Share of the written length a note is given as its duration: one beat at tempo 120 is 0.5 s,
  // so 0.9 gives 0.45 s.
  double gate = 0.9;
  int transpose = 0;  // semitones
  std::vector<Layer> notes;
  // Counted in beats, rests and ties included; the next note starts here.
  double beats = 0;  // the voice's length so far
};

// The drum kit: each letter is one or two layers.
std::vector<Layer> drum(char d, double amp) {
  // The last argument is the layer's level within the kit, scaled by the voice's amp. The start
  // time is left for token to set.
  auto mk = [&](const char *wave, double f0, double f1, double dur, Env e, double a) {
    Layer l;
    l.wave = wave, l.f0 = f0, l.f1 = f1, l.dur = dur, l.env = e, l.amp = a * amp;
    return l;
  };
  std::vector<Layer> v;
  switch (d) {
    case 'k':
      v.push_back(mk("sine", 150, 42, 0.14, {0.001, 0.12, 0, 0.04}, 1.0));
      v.push_back(mk("noise", 6000, 6000, 0.006, {0.0005, 0.005, 0, 0.003}, 0.3));
      break;
    case 's': {
      Layer n = mk("noise", 12000, 12000, 0.12, {0.001, 0.09, 0, 0.05}, 0.75);
      n.filter = "bp", n.cut0 = 2200, n.q = 0.9;
      v.push_back(n);
      v.push_back(mk("triangle", 200, 165, 0.06, {0.001, 0.05, 0, 0.03}, 0.45));
      break;
    }
    case 'h':
    // Both letters share one filtered noise; only the duration and decay differ, 0.025 s for 'h'
    // against 0.16 s for 'o'.
    case 'o': {
      Layer n = mk("noise", 20000, 20000, d == 'h' ? 0.025 : 0.16, {0.001, d == 'h' ? 0.02 : 0.12, 0, 0.03}, 0.35);
      n.filter = "hp", n.cut0 = 6500, n.q = 0.8;
      v.push_back(n);
      break;
    }
    case 't':
      v.push_back(mk("sine", 230, 140, 0.16, {0.001, 0.14, 0, 0.05}, 0.8));
      break;
    case 'c': {
      Layer n = mk("noise", 20000, 20000, 0.7, {0.001, 0.5, 0, 0.3}, 0.35);
      n.filter = "hp", n.cut0 = 3500, n.q = 0.7;
      v.push_back(n);
      break;
    }
    case 'b':
      v.push_back(mk("square", 1800, 1800, 0.008, {0.0005, 0.006, 0, 0.003}, 0.3));
      break;
  }
  // An unknown letter leaves the list empty, which token reports as an error.
  return v;
}

// Converts a note value to beats, a quarter being one beat. Suffixes are stripped from the end and
// multiplied in: "4." gives 1.5 beats, "8t" gives 0.5 * 2/3, about 0.333. On failure beats is
// unchanged.
bool length(const std::string &t, double &beats) {
  if (t.empty()) return false;
  std::string n = t;
  double mul = 1;
  while (!n.empty() && (n.back() == '.' || n.back() == 't')) {
    mul *= n.back() == '.' ? 1.5 : 2.0 / 3.0;
    n.pop_back();
  }
  char *end = nullptr;
  long d = std::strtol(n.c_str(), &end, 10);
  if (n.empty() || *end || (d != 1 && d != 2 && d != 4 && d != 8 && d != 16 && d != 32)) return false;
  beats = 4.0 / d * mul;
  return true;
}

// Adds one token of a voice's note line.
bool token(Voice &v, const std::string &tok, double tempo, double &len, std::string &why) {
  if (tok == "|") return true;
  std::string name = tok;
  size_t sl = tok.find('/');
  if (sl != std::string::npos) {
    name = tok.substr(0, sl);
    // len belongs to the caller, so a length stays in force for the voice's later tokens, even on
    // following lines.
    if (!length(tok.substr(sl + 1), len)) return refuse(why, "bad length in '" + tok + "'");
  }
  // The start must be taken before beats moves on.
  double spb = 60.0 / tempo, t0 = v.beats * spb;
  v.beats += len;
  if (name == "r") return true;
  if (name == "-") {
    if (v.notes.empty()) return refuse(why, "'-' with no note before it");
    double end = v.notes.back().start;
    // Walks back over the notes sharing the last start, so a whole chord or drum hit is extended
    // together. The exact comparison works because they were all given the same t0.
    for (auto it = v.notes.rbegin(); it != v.notes.rend() && it->start == end; ++it) it->dur += len * spb;
    return true;
  }
  if (v.base.wave == "drums") {
    // Letters written together, as in "kh", strike at the same time, and len only moves the voice
    // on.
    for (char d : name) {
      auto ls = drum(d, v.base.amp);
      if (ls.empty()) return refuse(why, std::string("unknown drum '") + d + "'");
      for (auto &l : ls) l.start = t0, v.notes.push_back(l);
    }
    return true;
  }
  size_t p = 0;
  // The <= lets a trailing '+' pass an empty name to notefreq instead of being silently dropped.
  while (p <= name.size()) {
    size_t q = name.find('+', p);
    std::string one = name.substr(p, q == std::string::npos ? std::string::npos : q - p);
    double hz;
    if (!notefreq(one, hz)) return refuse(why, "not a note: '" + one + "'");
    hz *= std::pow(2.0, v.transpose / 12.0);
    Layer l = v.base;
    l.f0 *= hz / 440.0, l.f1 *= hz / 440.0;  // the voice's freq= gives a slide, relative to a4
    l.start = t0;
    l.dur = len * spb * v.gate;
    // Gives each note of the voice its own seed.
    l.seed = v.base.seed + (uint32_t)v.notes.size();
    v.notes.push_back(l);
    if (q == std::string::npos) break;
    p = q + 1;
  }
  return true;
}

}  // namespace

// Reads the whole block before touching s, so a bad line leaves it unchanged. isloop is only ever
// set to true, so the caller must initialise it. Notes become seconds with the tempo then in
// force, while the loop length uses the last one, so tempo belongs before the notes.
bool rendertune(const SoundBlock &b, std::vector<float> &s, bool &isloop, double &peak, std::string &err) {
  double tempo = 120;
  std::map<std::string, Voice> voices;
  std::map<std::string, double> lens;
  std::vector<std::vector<std::string>> posts;
  auto fail = [&](int line, const std::string &why) {
    err = b.file + ":" + std::to_string(line) + ": " + why;
    return false;
  };
  for (auto &ln : b.lines) {
    auto w = words(ln.second);
    if (w.empty()) continue;
    std::string why;
    if (w[0] == "tempo" && w.size() == 2) {
      tempo = std::atof(w[1].c_str());
      if (tempo < 20 || tempo > 400) return fail(ln.first, "tempo must be 20..400");
    } else if (w[0] == "loop" && w.size() == 1) {
      isloop = true;
    } else if (w[0] == "voice" && w.size() >= 2) {
      Voice v;
      v.base.f0 = v.base.f1 = 440;
      for (size_t i = 2; i < w.size(); i++) {
        // setlayer sees gate= and transpose= too and must accept them, or the tune is refused.
        if (!setlayer(v.base, w[i], why)) return fail(ln.first, why);
        if (w[i].rfind("gate=", 0) == 0) v.gate = std::atof(w[i].c_str() + 5);
        if (w[i].rfind("transpose=", 0) == 0) v.transpose = std::atoi(w[i].c_str() + 10);
      }
      // Declaring a name again replaces the voice and drops its notes.
      voices[w[1]] = v;
      lens[w[1]] = 1;
    } else if (w[0] == "post") {
      posts.push_back(w);
    } else if (w[0].back() == ':' && voices.count(w[0].substr(0, w[0].size() - 1))) {
      std::string vn = w[0].substr(0, w[0].size() - 1);
      for (size_t i = 1; i < w.size(); i++)
        if (!token(voices[vn], w[i], tempo, lens[vn], why)) return fail(ln.first, why);
    } else {
      return fail(ln.first, "expected tempo, loop, voice NAME ..., NAME: notes or post");
    }
  }
  if (voices.empty()) return fail(b.line, "a tune needs at least one voice");
  double beats = 0;
  for (auto &v : voices) beats = std::max(beats, v.second.beats);
  // The tolerance absorbs rounding from lengths such as triplets.
  if (isloop)
    for (auto &v : voices)
      if (std::fabs(v.second.beats - beats) > 1e-6)
        return fail(b.line, "the voices of a loop must all be " + std::to_string(beats) + " beats long ('" +
                                v.first + "' is " + std::to_string(v.second.beats) + ")");
  for (auto &v : voices)
    for (auto &l : v.second.notes) renderlayer(s, l);
  // Post lines wait for the full mix wherever they stand in the block.
  for (auto &w : posts) {
    std::string why;
    if (!postline(w, s, peak, why)) return fail(b.line, why);
  }
  if (isloop) {
    // The loop's body ends exactly on its last beat; whatever rings past it
    // is faded out so the silent tail and the restart meet without a click.
    s.resize((size_t)(beats * 60.0 / tempo * SYNTHRATE), 0.f);
    fadeout(s, 0.012, SYNTHRATE);
    fadein(s, 0.002, SYNTHRATE);
  }
  return true;
}
