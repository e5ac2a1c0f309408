// Parsing and rendering of the sound and tune sources.
#include "tools/sounddesc.h"

#ifndef _WIN32
#include <spawn.h>
#include <sys/wait.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>

#include "tools/soundio.h"
#include "tools/synth.h"
#include "tools/textsrc.h"
#include "tools/refuse.h"

#ifndef _WIN32
// Turns sound source text into finished samples. parseblocks cuts a source into blocks of numbered
// lines; renderblock then takes one block through rendersound, or through rendertune for a tune,
// into a buffer at SYNTHRATE, and filters, fades, resamples, scales and pads it in that order. The
// lines of a sound block share one buffer and run from top to bottom: layer and say lines mix into
// it, and a post line changes whatever is there so far, so their order matters.
extern char **environ;
#endif

// Appends to out, so the blocks of several sources can be gathered in one vector. Blocks stored
// before a failing line stay there.
bool parseblocks(const std::string &path, std::vector<SoundBlock> &out, std::string &err) {
  std::string text;
  if (!readtext(path, text, err)) return false;
  auto lines = splitlines(text);
  for (size_t n = 0; n < lines.size(); n++) {
    auto w = words(lines[n]);
    if (w.empty()) continue;
    // Only a line of exactly two words opens a block; with another word count it falls through and
    // becomes a body line.
    if ((w[0] == "sound" || w[0] == "tune") && w.size() == 2) {
      out.push_back(SoundBlock{w[0], w[1], path, (int)n + 1, {}});
      continue;
    }
    // out may still end in a block from an earlier source. Comparing the file keeps a stray first
    // line from being added to that block.
    if (out.empty() || out.back().file != path)
      return refuse(err, path + ":" + std::to_string(n + 1) + ": expected 'sound NAME.dig' or 'tune NAME.dig'");
    // The raw line is kept, not its words, because say passes its text on with blanks and '#'
    // intact.
    out.back().lines.push_back({(int)n + 1, lines[n]});
  }
  return true;
}

namespace {

// Carries the block and the current line, so an error deep in the rendering can name its place in
// the source. It only borrows the block, which must outlive it.
struct Ctx {
  const SoundBlock &b;
  int line = 0;
  std::string err;
  bool fail(const std::string &why) {
    err = b.file + ":" + std::to_string(line) + ": " + why;
    return false;
  }
};

// The whole string has to be a number: "0.5" passes, "0.5x" and "" do not. strtod also reads "inf"
// and "nan", which isfinite turns away.
bool num(const std::string &s, double &v) {
  char *end = nullptr;
  v = std::strtod(s.c_str(), &end);
  return !s.empty() && *end == 0 && std::isfinite(v);
}

// "a:b:c" into up to n numbers.
bool nums(const std::string &s, std::vector<double> &v) {
  v.clear();
  std::stringstream ss(s);
  std::string part;
  // "1::2" fails on its empty middle part, while "1:2:" gives two numbers, since getline yields
  // nothing after a final colon.
  while (std::getline(ss, part, ':')) {
    double x;
    if (!num(part, x)) return false;
    v.push_back(x);
  }
  return !v.empty();
}

// Has espeak-ng write a WAV into tmpdir, reads it back, resamples it and adds it to out, so a
// voice can lie over layers rendered before it.
bool speak(Ctx &c, const std::string &args, const std::string &text, const std::string &tmpdir,
           std::vector<float> &out) {
  // Serves both as the defaults and as the list of accepted keys; a key not in it is refused
  // below.
  std::map<std::string, std::string> kv = {{"voice", "en"}, {"pitch", "50"}, {"speed", "160"},
                                           {"at", "0"},     {"gain", "1"},   {"stretch", "1"}, {"gap", "0"}};
  for (auto &w : words(args)) {
    size_t eq = w.find('=');
    if (eq == std::string::npos || !kv.count(w.substr(0, eq))) return c.fail("say takes voice= pitch= speed= at= gain= stretch= gap=");
    kv[w.substr(0, eq)] = w.substr(eq + 1);
  }
  double at = 0, gain = 1, stretch = 1;
  if (!num(kv["at"], at) || !num(kv["gain"], gain) || !num(kv["stretch"], stretch) || stretch <= 0.2)
    return c.fail("say: at, gain and stretch are numbers");
  // The line number keeps two say lines of one block from using the same file name.
  std::string wav = tmpdir + "/" + c.b.name + "." + std::to_string(c.line) + ".wav";
  std::vector<std::string> argv = {"espeak-ng", "-v", kv["voice"], "-p", kv["pitch"], "-s", kv["speed"],
                                   "-g", kv["gap"], "-w", wav, text};
  std::vector<char *> av;
  // These pointers reach into the strings of argv, so argv must not change until the process has
  // been started.
  for (auto &a : argv) av.push_back(&a[0]);
  av.push_back(nullptr);
#ifdef _WIN32
  // The data set is built on Linux, where espeak-ng is (scripts/deps.sh);
  // a Windows build of quintool converts and packs, but speaks no voices.
  return c.fail("the voices need espeak-ng, which this Windows build of quintool does not run: "
                "build the data set on Linux");
#else
  pid_t pid;
  if (posix_spawnp(&pid, "espeak-ng", nullptr, nullptr, av.data(), environ))
    return c.fail("cannot run espeak-ng (install it with scripts/deps.sh)");
  int st = 0;
  // The WAV can be read only after the child has ended, and its exit status tells whether it
  // worked.
  waitpid(pid, &st, 0);
  if (!WIFEXITED(st) || WEXITSTATUS(st)) return c.fail("espeak-ng failed");
#endif
  std::vector<float> s, r;
  int rate;
  std::string e;
  if (!readsound(wav, s, rate, e)) return c.fail(e);
  std::remove(wav.c_str());
  // Stretching plays the voice slower and deeper (or faster and higher).
  if (!resample(s, rate, (int)std::lround(SYNTHRATE * stretch), r, e)) return c.fail(e);
  size_t s0 = (size_t)(at * SYNTHRATE);
  if (out.size() < s0 + r.size()) out.resize(s0 + r.size(), 0.f);
  for (size_t i = 0; i < r.size(); i++) out[s0 + i] += (float)(r[i] * gain);
  return true;
}

bool rendersound(Ctx &c, const std::string &tmpdir, std::vector<float> &s, double &peak) {
  for (auto &ln : c.b.lines) {
    // Set before anything can fail, so that c.fail names this line.
    c.line = ln.first;
    auto w = words(ln.second);
    if (w.empty()) continue;
    if (w[0] == "layer") {
      Layer l;
      std::string why;
      for (size_t i = 1; i < w.size(); i++)
        if (!setlayer(l, w[i], why)) return c.fail(why);
      renderlayer(s, l);
    } else if (w[0] == "say") {
      size_t colon = ln.second.find(':');
      if (colon == std::string::npos) return c.fail("say SETTINGS : TEXT");
      // The first colon ends the settings, so later colons belong to the spoken text. "say
      // pitch=40 : Game over!" gives " pitch=40 " and " Game over!".
      std::string args = ln.second.substr(ln.second.find("say") + 3, colon - ln.second.find("say") - 3);
      if (!speak(c, args, ln.second.substr(colon + 1), tmpdir, s)) return false;
    } else if (w[0] == "post") {
      std::string why;
      if (!postline(w, s, peak, why)) return c.fail(why);
    } else {
      return c.fail("expected layer, say or post");
    }
  }
  return true;
}

}  // namespace

// Effects run at once, in the order of the words, so a fadeout after an echo also fades the echo's
// tail. When a word is refused, the effects before it have already changed s.
bool postline(const std::vector<std::string> &w, std::vector<float> &s, double &peak, std::string &why) {
  for (size_t i = 1; i < w.size(); i++) {
    size_t eq = w[i].find('=');
    std::vector<double> x;
    if (eq == std::string::npos || !nums(w[i].substr(eq + 1), x)) return refuse(why, "post takes key=numbers");
    std::string k = w[i].substr(0, eq);
    // This is a minimum; numbers beyond it are ignored. Without the check x[1] and x[2] could be
    // read past the end.
    size_t want = k == "echo" ? 3 : k == "ring" ? 2 : 1;
    if (x.size() < want) return refuse(why, k + " needs " + std::to_string(want) + " numbers");
    if (k == "echo") echo(s, x[0], x[1], x[2]);
    else if (k == "ring") ringmod(s, x[0], x[1], SYNTHRATE);
    else if (k == "clip") softclip(s, x[0]);
    else if (k == "compress") compress(s, x[0], SYNTHRATE);
    else if (k == "lowpass") lowpass(s, x[0], SYNTHRATE);
    else if (k == "highpass") highpass(s, x[0], SYNTHRATE);
    else if (k == "fadein") fadein(s, x[0], SYNTHRATE);
    else if (k == "fadeout") fadeout(s, x[0], SYNTHRATE);
    else if (k == "length") s.resize((size_t)(std::max(0.0, x[0]) * SYNTHRATE), 0.f);
    else if (k == "gain") for (auto &v : s) v = (float)(v * x[0]);
    else if (k == "peak") peak = x[0];  // applied last, after resampling
    else return refuse(why, "unknown post effect '" + k + "'");
  }
  return true;
}

// Applies key=value settings to a layer; false with the offending key.
bool setlayer(Layer &l, const std::string &kv, std::string &why) {
  size_t eq = kv.find('=');
  if (eq == std::string::npos) return refuse(why, "expected key=value, got '" + kv + "'");
  std::string k = kv.substr(0, eq), v = kv.substr(eq + 1);
  std::vector<double> x;
  // Tried for every key, but a failure matters only where need is called; wave, freq, sweep and
  // filter use the text itself.
  bool isnum = nums(v, x);
  auto need = [&](size_t n) {
    if (!isnum || x.size() < n) {
      why = k + " needs " + std::to_string(n) + " number(s)";
      return false;
    }
    return true;
  };
  if (k == "wave") {
    static const char *waves[] = {"sine", "square", "pulse", "saw", "triangle", "noise", "pluck", "organ", "drums"};
    for (auto *w : waves)
      if (v == w) return l.wave = v, true;
    return refuse(why, "unknown wave '" + v + "'");
  }
  if (k == "freq" || k == "note") {
    double a, b;
    // A single value serves as both ends, so "a4" stays at 440 Hz while "1600:240" sweeps down.
    std::string v0 = v.substr(0, v.find(':')), v1 = v.find(':') == std::string::npos ? v0 : v.substr(v.find(':') + 1);
    if ((num(v0, a) || notefreq(v0, a)) && (num(v1, b) || notefreq(v1, b))) return l.f0 = a, l.f1 = b, true;
    return refuse(why, "freq wants Hz or a note, optionally FROM:TO");
  }
  if (k == "sweep") return l.expsweep = v != "lin", true;
  if (k == "filter") {
    if (v != "lp" && v != "hp" && v != "bp") return refuse(why, "filter is lp, hp or bp");
    return l.filter = v, true;
  }
  // The keys below read x[0], so one number is required here; those that read more ask again.
  if (!need(1)) return false;
  if (k == "duty") return l.duty = x[0], true;
  if (k == "start" || k == "at") return l.start = x[0], true;
  if (k == "dur") return l.dur = x[0], true;
  if (k == "amp") return l.amp = x[0], true;
  if (k == "env") {
    if (!need(4)) return false;
    return l.env = Env{x[0], x[1], x[2], x[3]}, true;
  }
  if (k == "vib") return need(2) && (l.vibrate = x[0], l.vibdepth = x[1], true);
  if (k == "trem") return need(2) && (l.tremrate = x[0], l.tremdepth = x[1], true);
  // With one number cut1 becomes 0, which renderone takes as a cutoff that stays at cut0.
  if (k == "cut") return l.cut0 = x[0], l.cut1 = x.size() > 1 ? x[1] : 0, true;
  if (k == "q") return l.q = x[0], true;
  if (k == "ring") return l.ring = x[0], true;
  if (k == "drive") return l.drive = x[0], true;
  if (k == "repeat") return need(2) && (l.repeat = (int)x[0], l.every = x[1], true);
  if (k == "seed") return l.seed = (uint32_t)x[0], true;
  if (k == "gate" || k == "octave" || k == "transpose") return true;  // voice settings, read elsewhere
  return refuse(why, "unknown setting '" + k + "'");
}


bool renderblock(const SoundBlock &b, const std::string &tmpdir, std::vector<float> &out, bool &isloop,
                 std::string &err) {
  std::vector<float> s;
  // Holds unless a peak= setting replaces it while the block is rendered.
  double peak = 0.9;
  isloop = false;
  Ctx c{b, 0, ""};
  if (b.kind == "sound") {
    if (!rendersound(c, tmpdir, s, peak)) return refuse(err, c.err);
  } else if (!rendertune(b, s, isloop, peak, err)) {
    return false;
  }
  highpass(s, 20, SYNTHRATE);  // no DC, nothing below hearing
  if (!isloop) {
    // Every sound starts and ends softly; a loop has done so already.
    fadein(s, 0.002, SYNTHRATE);
    fadeout(s, 0.005, SYNTHRATE);
  }
  if (!resample(s, SYNTHRATE, 11111, out, err)) return false;
  // Scaling comes after resampling because the converter's filter can shift the peaks; done
  // earlier, the final level would no longer be exactly peak.
  normalize(out, peak);
  // The game cuts the last 90 to 700 bytes of whatever plays when it starts
  // the idle slot again, so every sound ends in silence that may be cut.
  out.resize(out.size() + LOOPTAIL, 0.f);
  return true;
}
