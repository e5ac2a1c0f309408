// Wave generators, envelopes and filters of the synthesizer.
#include "tools/synth.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "tools/canvas.h"

// Builds mono sound from simple waves at SYNTHRATE and reshapes whole buffers afterwards.
// renderlayer calls renderone for each repeat, which takes every sample through one fixed chain:
// pitch, wave, ring modulation, filter, drive, then envelope and tremolo, and adds it to out.
// Phase, filter, noise and string state live inside one renderone call, so each repeat starts
// afresh. The effects work in place on the finished mix, and only echo makes it longer.
static double envat(const Env &e, double t, double held) {
  // held: how long the note is held before its release starts.
  auto level = [&](double u) {
    if (u < e.a) return e.a > 0 ? u / e.a : 1.0;
    u -= e.a;
    if (e.d <= 0) return e.s;
    // After d seconds e^-3, about 5%, of the way down is left: with s at 0.3 the level is then
    // 0.335.
    return e.s + (1 - e.s) * std::exp(-u / (e.d / 3));  // reaches the sustain in about d
  };
  if (t < held) return level(t);
  double r = t - held;
  if (e.r <= 0) return 0;
  double k = 1 - r / e.r;
  // The release starts from the level reached at held, even in mid-attack, so there is no jump.
  // Squaring k makes it fall fast at first: a quarter is left at half time.
  return k <= 0 ? 0 : level(held) * k * k;
}

// A correction for the samples next to a jump in the wave, which softens the aliasing of a hard
// edge. t is the phase since the jump (0..1) and dt the phase step per sample; elsewhere it is 0.
static double polyblep(double t, double dt) {
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1;
  }
  if (t > 1 - dt) {
    t = (t - 1) / dt;
    return t * t + t + t + 1;
  }
  return 0;
}

struct Svf {  // a state-variable filter (Chamberlin), two times oversampled
  double lo = 0, band = 0;
  double run(double x, double cut, double q, int mode, int rate) {
    // The cutoff is held to rate / 4.5, 9800 Hz at 44100, because this kind of filter turns
    // unstable as f grows.
    double f = 2 * std::sin(M_PI * std::min(cut, rate / 4.5) / (2.0 * rate));
    double damp = 1.0 / std::max(0.5, q);
    double hi = 0;
    for (int k = 0; k < 2; k++) {
      // The order counts: lo uses the old band, hi the new lo, and band the new hi.
      lo += f * band;
      hi = x - lo - damp * band;
      band += f * hi;
    }
    return mode == 0 ? lo : mode == 1 ? hi : band;
  }
};

static void renderone(std::vector<float> &out, const Layer &l, double start, uint32_t seed) {
  const int rate = SYNTHRATE;
  // The release follows after dur, so the buffer must hold both.
  double total = l.dur + l.env.r;
  size_t n = (size_t)(total * rate), s0 = (size_t)(start * rate);
  if (out.size() < s0 + n + 1) out.resize(s0 + n + 1, 0.f);
  Rng rng(seed * 2654435761u + 12345);
  double phase = 0;
  Svf svf;
  int mode = l.filter == "hp" ? 1 : l.filter == "bp" ? 2 : 0;
  std::vector<double> ks;  // the plucked string's delay line
  size_t kpos = 0;
  if (l.wave == "pluck") {
    // The line's length sets the pitch, 100 samples for 440 Hz. Only f0 counts here; sweep and
    // vibrato do not reach a pluck.
    size_t len = (size_t)std::max(2.0, rate / std::max(20.0, l.f0));
    ks.resize(len);
    double prev = 0;
    for (auto &v : ks) v = prev = 0.5 * prev + 0.5 * (rng.unit() * 2 - 1);  // a slightly dull pluck
  }
  double noiseprev = 0;
  for (size_t i = 0; i < n; i++) {
    double t = (double)i / rate;
    // Stays at 1 during the release, so pitch and cutoff rest at their end values.
    double u = l.dur > 0 ? std::min(1.0, t / l.dur) : 1.0;
    // Halfway from 400 to 100 Hz the even-pitch sweep is at 200 and the linear one at 250. The
    // ratio needs both ends above 0, otherwise the linear form is used.
    double f = l.expsweep && l.f0 > 0 && l.f1 > 0 ? l.f0 * std::pow(l.f1 / l.f0, u) : l.f0 + (l.f1 - l.f0) * u;
    if (l.vibdepth > 0) f *= std::pow(2.0, l.vibdepth / 12.0 * std::sin(2 * M_PI * l.vibrate * t));
    double dt = f / rate;
    // Summing steps keeps the wave continuous while f changes; f * t would jump in phase.
    phase += dt;
    phase -= std::floor(phase);
    // A wave without a branch below, such as "drums", stays at 0 and adds silence.
    double v = 0;
    if (l.wave == "sine") {
      v = std::sin(2 * M_PI * phase);
    } else if (l.wave == "square" || l.wave == "pulse") {
      double duty = l.wave == "square" ? 0.5 : l.duty;
      v = phase < duty ? 1 : -1;
      v += polyblep(phase, dt);
      // The phase since the falling edge, wrapped into 0..1: with duty 0.25, phase 0.3 gives 0.05
      // and phase 0.1 gives 0.85.
      double p2 = phase - duty + (phase < duty ? 1 : 0);
      v -= polyblep(p2, dt);
      v = (v - (2 * duty - 1)) * 0.7;  // without the DC a narrow pulse carries
    } else if (l.wave == "saw") {
      v = (2 * phase - 1 - polyblep(phase, dt)) * 0.7;
    } else if (l.wave == "triangle") {
      v = phase < 0.5 ? 4 * phase - 1 : 3 - 4 * phase;
    } else if (l.wave == "organ") {
      v = 0.6 * std::sin(2 * M_PI * phase) + 0.3 * std::sin(4 * M_PI * phase) + 0.15 * std::sin(6 * M_PI * phase);
    } else if (l.wave == "noise") {
      // f sets the noise's colour: a one-pole smoothing towards that rate.
      double white = rng.unit() * 2 - 1;
      // At 2205 Hz k is 0.1, and the factor 1.9 below makes up for part of the level lost to
      // smoothing.
      double k = std::min(1.0, f / (rate / 2.0));
      noiseprev += k * (white - noiseprev);
      v = noiseprev * (1.0 + (1 - k));
    } else if (l.wave == "pluck") {
      size_t next = (kpos + 1) % ks.size();
      double y = ks[kpos];
      // Averaging neighbours wears down the high tones first, as on a real string, and 0.996 lets
      // the rest die away.
      ks[kpos] = 0.996 * 0.5 * (ks[kpos] + ks[next]);
      kpos = next;
      v = y * 1.6;
    }
    if (l.ring > 0) v *= std::sin(2 * M_PI * l.ring * t);
    if (!l.filter.empty()) {
      double cut = l.cut1 > 0 ? l.cut0 * std::pow(l.cut1 / l.cut0, u) : l.cut0;
      v = svf.run(v, cut, l.q, mode, rate);
    }
    if (l.drive > 0) v = std::tanh(v * (1 + l.drive)) / std::tanh(1 + l.drive);
    double a = l.amp * envat(l.env, t, l.dur);
    if (l.tremdepth > 0) a *= 1 - l.tremdepth * 0.5 * (1 + std::sin(2 * M_PI * l.tremrate * t));
    out[s0 + i] += (float)(v * a);
  }
}

void renderlayer(std::vector<float> &out, const Layer &l) {
  // A new seed for each repeat keeps noise and plucks from sounding identical. A repeat below 1
  // still plays once.
  for (int k = 0; k < std::max(1, l.repeat); k++) renderone(out, l, l.start + k * l.every, l.seed + k);
}

bool notefreq(const std::string &name, double &hz) {
  static const int semis[7] = {9, 11, 0, 2, 4, 5, 7};  // a b c d e f g
  if (name.size() < 2) return false;
  char c = (char)std::tolower((unsigned char)name[0]);
  if (c < 'a' || c > 'g') return false;
  int s = semis[c - 'a'];
  size_t i = 1;
  if (name[i] == '#') s++, i++;
  else if (name[i] == 'b' && i + 1 < name.size()) s--, i++;
  if (i >= name.size() || !std::isdigit((unsigned char)name[i]) || i + 1 != name.size()) return false;
  int oct = name[i] - '0';
  // c4 gives 60 and a4 gives 69, the 440 Hz reference. A flat may cross the octave: cb4 gives 59,
  // the same as b3.
  int midi = 12 * (oct + 1) + s;
  hz = 440.0 * std::pow(2.0, (midi - 69) / 12.0);
  return true;
}

void echo(std::vector<float> &s, double delay, double feedback, double mix) {
  size_t d = (size_t)(delay * SYNTHRATE);
  if (!d) return;
  // Long enough for the repeats to fall to 1%: with feedback 0.3 that is about 3.8 delays.
  size_t tail = (size_t)(d * std::log(0.01) / std::log(std::max(0.01, feedback)));
  std::vector<float> wet(s.size() + tail, 0.f);
  for (size_t i = 0; i < wet.size(); i++) {
    float x = i < s.size() ? s[i] : 0.f;
    // wet holds only the repeats. With feedback 0.3 and mix 0.4 they sound at 0.4, 0.12 and 0.036
    // of the original.
    wet[i] = (i >= d ? (float)(wet[i - d] * feedback) : 0.f) + (i >= d && i - d < s.size() ? s[i - d] : 0.f);
    (void)x;
  }
  s.resize(wet.size(), 0.f);
  for (size_t i = 0; i < s.size(); i++) s[i] += (float)(mix * wet[i]);
}

void fadeout(std::vector<float> &s, double seconds, int rate) {
  size_t n = std::min(s.size(), (size_t)(seconds * rate));
  for (size_t i = 0; i < n; i++) s[s.size() - 1 - i] *= (float)((double)i / n);
}

void fadein(std::vector<float> &s, double seconds, int rate) {
  size_t n = std::min(s.size(), (size_t)(seconds * rate));
  for (size_t i = 0; i < n; i++) s[i] *= (float)((double)i / n);
}

void softclip(std::vector<float> &s, double drive) {
  double k = std::tanh(1 + drive);
  for (auto &v : s) v = (float)(std::tanh(v * (1 + drive)) / k);
}

void ringmod(std::vector<float> &s, double hz, double mix, int rate) {
  for (size_t i = 0; i < s.size(); i++)
    s[i] = (float)(s[i] * (1 - mix + mix * std::sin(2 * M_PI * hz * i / rate)));
}

void lowpass(std::vector<float> &s, double hz, int rate) {
  for (int pass = 0; pass < 2; pass++) {
    double a = 1 - std::exp(-2 * M_PI * hz / rate), y = 0;
    for (auto &v : s) v = (float)(y += a * (v - y));
  }
}

void highpass(std::vector<float> &s, double hz, int rate) {
  double a = 1 - std::exp(-2 * M_PI * hz / rate), y = 0;
  // y follows the slow part of the signal, and taking it away leaves the rest.
  for (auto &v : s) {
    y += a * (v - y);
    v = (float)(v - y);
  }
}

double peakof(const std::vector<float> &s) {
  double p = 0;
  for (float v : s) p = std::max(p, (double)std::fabs(v));
  return p;
}

void normalize(std::vector<float> &s, double peak) {
  double p = peakof(s);
  // Silence is left alone; dividing by its peak would blow up or give NaN.
  if (p < 1e-9) return;
  for (auto &v : s) v = (float)(v * peak / p);
}

void compress(std::vector<float> &s, double amount, int rate) {
  // An envelope follower (fast attack, slow release) and a gain that lifts
  // the quiet parts: the level's range in decibels shrinks by `amount`.
  double att = 1 - std::exp(-1.0 / (0.004 * rate)), rel = 1 - std::exp(-1.0 / (0.12 * rate));
  double peak = std::max(1e-6, peakof(s)), env = 0;
  for (auto &v : s) {
    double a = std::fabs(v) / peak;
    env += (a > env ? att : rel) * (a - env);
    // With amount 0.5 a level of 0.25 gets a gain of 2 and lands at 0.5, so -12 dB becomes -6 dB.
    // The floor of 0.02 keeps near silence from being lifted without end.
    double g = std::pow(std::max(env, 0.02), -amount);
    v = (float)(v * std::min(g, 12.0));
  }
}
