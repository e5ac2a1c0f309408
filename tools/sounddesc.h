// The readable sound sources: "sound" blocks of synthesized layers and
// spoken lines, and "tune" blocks of voices playing notes.
//
//   sound NAME.dig
//     layer wave=square freq=1600:240 dur=0.18 amp=0.6 env=0.002:0.1:0.3:0.05
//     say voice=en+m3 pitch=40 speed=150 : Game over!
//     post echo=0.12:0.3:0.4 peak=0.9
//
//   tune NAME.dig
//     tempo 160
//     loop                      (ends in silence so the game can loop it)
//     voice lead wave=pulse duty=0.25 amp=0.3 env=0.005:0.1:0.6:0.05 gate=0.85
//     lead: e5/8 g5/8 a5/4. r/8 | c6/2
//     voice kit wave=drums amp=0.5
//     kit: k/4 h/8 h/8 s/4 h/4
//
// Notes are NAME[#|b]OCTAVE/LENGTH (1 whole, 2, 4, 8, 16; a '.' after the
// length makes it dotted, a 't' a triplet); "r" is a rest, "-" holds the
// previous note on, a+b+c plays a chord; a note without /LENGTH keeps the
// last length. Drum voices take k (kick), s (snare), h (hat), o (open hat),
// t (tom), c (crash), b (click). '|' is a bar line, for the reader only.
#pragma once
#include <string>
#include <vector>

struct SoundBlock {
  std::string kind;  // "sound" or "tune"
  std::string name;  // output file
  std::string file;  // source file, for messages
  int line = 0;      // the block's first line
  std::vector<std::pair<int, std::string>> lines;  // line number, text
};

bool parseblocks(const std::string &path, std::vector<SoundBlock> &out, std::string &err);

// Renders a block to floats at the game's rate (11111 Hz), ready for the
// 8-bit conversion. tmpdir is where spoken lines are rendered.
bool renderblock(const SoundBlock &b, const std::string &tmpdir, std::vector<float> &out, bool &isloop,
                 std::string &err);

// Internal to the renderers: applies one key=value setting to a layer
// (false with the reason), renders a tune block at the synthesizer's rate.
struct Layer;
bool setlayer(Layer &l, const std::string &kv, std::string &why);
// One "post" line (its words) applied to s; peak= sets the final level.
bool postline(const std::vector<std::string> &w, std::vector<float> &s, double &peak, std::string &why);
bool rendertune(const SoundBlock &b, std::vector<float> &s, bool &isloop, double &peak, std::string &err);
// The silent tail of every sound: the game restarts the idle slot (or a
// music loop) when fewer than 700 bytes are left, so the last 700 bytes of
// any sound may be cut and are silent.
constexpr int LOOPTAIL = 720;
