// WAV, resampling and .dig files.
#include "tools/soundio.h"
#include "tools/refuse.h"

#include <samplerate.h>
#include <sndfile.h>

#include <cmath>
#include <cstdio>

#include "drivers/digfile.h"

// Moves samples between files and memory and converts their form. Sound files come in through
// libsndfile as mono floats, resample changes their rate, tou8 makes bytes of them, and those go
// out as a WAV or a .dig file. The .dig functions sit on readbytes and writebytes and add only the
// scrambling. No state is shared between calls, and a failure returns false with the reason in
// err.
bool readbytes(const std::string &path, std::vector<uint8_t> &out, std::string &err) {
  FILE *f = fopen(path.c_str(), "rb");
  if (!f) return refuse(err, path + ": cannot open");
  out.clear();
  uint8_t buf[65536];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, f)) > 0) out.insert(out.end(), buf, buf + n);
  bool bad = ferror(f);
  fclose(f);
  if (bad) return refuse(err, path + ": read error");
  return true;
}

bool writebytes(const std::string &path, const std::vector<uint8_t> &data, std::string &err) {
  FILE *f = fopen(path.c_str(), "wb");
  if (!f) return refuse(err, path + ": cannot create");
  bool ok = data.empty() || fwrite(data.data(), 1, data.size(), f) == data.size();
  // fclose writes out what is still buffered, so a full disk may show up only here. It stands
  // first in the expression so that the file is closed even after a failed write.
  ok = (fclose(f) == 0) && ok;
  if (!ok) return refuse(err, path + ": write error");
  return true;
}

bool readsound(const std::string &path, std::vector<float> &mono, int &rate, std::string &err) {
  SF_INFO info = {};
  SNDFILE *sf = sf_open(path.c_str(), SFM_READ, &info);
  if (!sf) return refuse(err, path + ": not a readable sound file (" + sf_strerror(nullptr) + ")");
  if (info.channels < 1 || info.channels > 16 || info.samplerate < 1000 || info.samplerate > 384000 ||
      info.frames < 0) {
    sf_close(sf);
    return refuse(err, path + ": unsupported channel count or rate");
  }
  // Counts samples over all channels, 28,800,000 at most, so a mono file at 44100 Hz may run for
  // about 653 seconds.
  if (info.frames * info.channels > (sf_count_t)48000 * 2 * 300) {
    sf_close(sf);
    return refuse(err, path + ": too long (more than five minutes of stereo)");
  }
  std::vector<float> inter((size_t)info.frames * info.channels);
  sf_count_t got = sf_readf_float(sf, inter.data(), info.frames);
  sf_close(sf);
  // Fewer frames may arrive than the header promised; only those decoded are kept.
  mono.assign((size_t)got, 0.f);
  for (sf_count_t i = 0; i < got; i++) {
    float s = 0;
    for (int c = 0; c < info.channels; c++) s += inter[(size_t)i * info.channels + c];
    // The mean, not the sum, keeps the mix in range: 0.5 and -0.1 give 0.2.
    mono[(size_t)i] = s / info.channels;
  }
  rate = info.samplerate;
  return true;
}

bool resample(const std::vector<float> &in, int from, int to, std::vector<float> &out, std::string &err) {
  if (from == to || in.empty()) {
    out = in;
    return true;
  }
  double ratio = (double)to / from;
  // The 64 spare frames leave room for rounding in the converter; the resize below cuts out to
  // what was really produced.
  out.assign((size_t)std::ceil(in.size() * ratio) + 64, 0.f);
  SRC_DATA d = {};
  d.data_in = in.data();
  d.input_frames = (long)in.size();
  d.data_out = out.data();
  d.output_frames = (long)out.size();
  d.src_ratio = ratio;
  int e = src_simple(&d, SRC_SINC_BEST_QUALITY, 1);
  if (e) return refuse(err, std::string("resampling failed: ") + src_strerror(e));
  out.resize((size_t)d.output_frames_gen);
  return true;
}

std::vector<uint8_t> tou8(const std::vector<float> &s) {
  std::vector<uint8_t> o(s.size());
  for (size_t i = 0; i < s.size(); i++) {
    // 0 becomes 128, -1 becomes 0 and 0.9 becomes 243. A full 1.0 gives 256, which would wrap to 0
    // without the clamp.
    long v = std::lround(128.0 + 128.0 * s[i]);
    o[i] = (uint8_t)(v < 0 ? 0 : v > 255 ? 255 : v);
  }
  return o;
}

bool writewavu8(const std::string &path, const std::vector<uint8_t> &s, int rate, std::string &err) {
  SF_INFO info = {};
  info.samplerate = rate;
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_U8;
  SNDFILE *sf = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!sf) return refuse(err, path + ": cannot create (" + sf_strerror(nullptr) + ")");
  // 8-bit WAV data is unsigned; libsndfile takes it as raw bytes this way.
  sf_count_t n = sf_write_raw(sf, s.data(), (sf_count_t)s.size());
  sf_close(sf);
  if (n != (sf_count_t)s.size()) return refuse(err, path + ": write error");
  return true;
}

bool writedig(const std::string &path, const std::vector<uint8_t> &samples, std::string &err) {
  // digscramble works in place, so it gets a copy and the caller's samples stay as they are.
  std::vector<uint8_t> buf = samples;
  digscramble(buf.data(), (uint32_t)buf.size());
  return writebytes(path, buf, err);
}

bool readdig(const std::string &path, std::vector<uint8_t> &samples, std::string &err) {
  if (!readbytes(path, samples, err)) return false;
  digunscramble(samples.data(), (uint32_t)samples.size());
  return true;
}
