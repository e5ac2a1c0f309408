// The synthesizer behind the sound effects and tunes: layers of simple
// waves with a pitch sweep, an envelope, vibrato, a filter, rendered at a
// high rate and later resampled to the game's 11111 Hz.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

constexpr int SYNTHRATE = 44100;

struct Env {
  double a = 0.002, d = 0.1, s = 1.0, r = 0.05;  // attack, decay to sustain, sustain level, release (seconds)
};

struct Layer {
  std::string wave = "sine";  // sine square pulse saw triangle noise pluck organ
  double f0 = 440, f1 = 440;  // pitch at the start and the end of the note (Hz)
  bool expsweep = true;       // sweep in equal steps of pitch rather than of Hz
  double duty = 0.5;          // pulse width of "pulse"
  double start = 0, dur = 0.1, amp = 0.5;
  Env env;
  double vibrate = 0, vibdepth = 0;    // Hz, semitones
  double tremrate = 0, tremdepth = 0;  // Hz, 0..1
  std::string filter;                  // "", lp, hp, bp
  double cut0 = 0, cut1 = 0, q = 0.7;  // filter cutoff sweep (Hz) and resonance
  double ring = 0;                     // ring modulation frequency (Hz), 0 for none
  double drive = 0;                    // soft clipping, 0 for none
  double pan = 0;                      // unused in mono, kept for readability of sources
  int repeat = 1;                      // the note again every `every` seconds
  double every = 0;
  uint32_t seed = 1;  // for noise and plucks
};

// Adds the layer into out (grown as needed) at SYNTHRATE.
void renderlayer(std::vector<float> &out, const Layer &l);
// The frequency of a note name like "c4", "f#3", "bb2" (a4 = 440 Hz); false if not a note.
bool notefreq(const std::string &name, double &hz);

// Effects applied to a whole sound.
void echo(std::vector<float> &s, double delay, double feedback, double mix);
void fadeout(std::vector<float> &s, double seconds, int rate);
void fadein(std::vector<float> &s, double seconds, int rate);
void softclip(std::vector<float> &s, double drive);
void ringmod(std::vector<float> &s, double hz, double mix, int rate);
void lowpass(std::vector<float> &s, double hz, int rate);
void highpass(std::vector<float> &s, double hz, int rate);
// Scales so the largest magnitude is peak (nothing for silence).
// Evens out the loudness: the quiet parts come up by up to `amount` of their
// distance to the peak, in decibels.
void compress(std::vector<float> &s, double amount, int rate);
void normalize(std::vector<float> &s, double peak);
double peakof(const std::vector<float> &s);
