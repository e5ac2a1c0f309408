// The whole program on the headless machine with --audio-out: the title
// screen's panel bursts on the FM chip, then its tune on the card.
#include <gtest/gtest.h>
#include <samplerate.h>
#include <sys/stat.h>

#include <cmath>
#include <cstring>

#include "drivers/digfile.h"
#include "platform/sound/sound.h"
#include "tests/harness.h"

namespace {

std::vector<int16_t> wavleft(const std::string &bytes, int *rate) {
  std::vector<int16_t> l;
  if (bytes.size() < 44 || bytes.compare(0, 4, "RIFF")) return l;
  const uint8_t *b = (const uint8_t *)bytes.data();
  *rate = b[24] | b[25] << 8 | b[26] << 16;
  for (size_t i = 44; i + 3 < bytes.size(); i += 4) l.push_back((int16_t)(b[i] | b[i + 1] << 8));
  return l;
}

// The tune as the mixer should give it: unscrambled, centred, resampled.
std::vector<float> tune() {
  std::string raw = readfile(std::string(QUIN_DATA_DIR) + "/music3.dig");
  std::vector<uint8_t> s(raw.begin(), raw.end());
  if (s.size() > DIGMAX) s.resize(DIGMAX);
  digunscramble(s.data(), (uint32_t)s.size());
  std::vector<float> in(s.size()), out(s.size() * 4 + 16);
  for (size_t i = 0; i < s.size(); i++) in[i] = (s[i] - 128) / 128.0f;
  SRC_DATA d{};
  d.data_in = in.data();
  d.input_frames = (long)in.size();
  d.data_out = out.data();
  d.output_frames = (long)out.size();
  d.src_ratio = SOUND_RATE / (1000000.0 / 90);
  d.end_of_input = 1;
  src_simple(&d, SRC_SINC_FASTEST, 1);
  out.resize((size_t)d.output_frames_gen);
  return out;
}

// Normalised correlation of a against b at a lag, over n frames (every step-th).
double corr(const std::vector<int16_t> &a, size_t at, const std::vector<float> &b, size_t from, size_t n,
            size_t step) {
  double ab = 0, aa = 0, bb = 0;
  for (size_t i = 0; i < n; i += step) {
    double x = a[at + i], y = b[from + i];
    ab += x * y, aa += x * x, bb += y * y;
  }
  return aa > 0 && bb > 0 ? ab / sqrt(aa * bb) : 0;
}

TEST(MixerRun, TitleScreenHeardInTheWav) {
  NEEDDATA();
  std::string dirs[2];
  std::string wavs[2];
  for (int k = 0; k < 2; k++) {
    dirs[k] = scratchdir("audioout");
    quinrun r = runquin({"--seed", "3", "--max-ticks", "1400", "--audio-out", dirs[k] + "/out.wav", "!"}, "",
                        dirs[k]);
    EXPECT_EQ(r.code, 3) << r.out << r.err;
    wavs[k] = readfile(dirs[k] + "/out.wav");
  }
  ASSERT_GT(wavs[0].size(), 44u);
  EXPECT_TRUE(wavs[0] == wavs[1]) << "two runs, two different files";

  int rate = 0;
  std::vector<int16_t> l = wavleft(wavs[0], &rate);
  ASSERT_EQ(rate, SOUND_RATE);
  EXPECT_NEAR((double)l.size(), 1400 * 0.005 * SOUND_RATE, 0.02 * SOUND_RATE);

  // The FM chip is heard: some 50 ms stretch carries the blips.
  double fmpeak = 0;
  for (size_t w = 0; w + 2205 <= l.size() / 3; w += 2205) {
    double ss = 0;
    for (size_t i = w; i < w + 2205; i++) ss += (double)l[i] * l[i];
    fmpeak = std::max(fmpeak, sqrt(ss / 2205));
  }
  EXPECT_GT(fmpeak, 300) << "no FM in the first part";

  // The tune: found by a coarse search, then matched over half a second.
  std::vector<float> t = tune();
  ASSERT_GT(t.size(), (size_t)SOUND_RATE / 2 + 1000);
  const size_t n = SOUND_RATE / 2;
  double best = 0;
  size_t at = 0;
  for (size_t lag = 0; lag + n < l.size(); lag += 4) {
    double c = corr(l, lag, t, 1000, n, 16);
    if (c > best) best = c, at = lag;
  }
  for (size_t lag = at > 8 ? at - 8 : 0; lag < at + 8 && lag + n < l.size(); lag++) {
    double c = corr(l, lag, t, 1000, n, 1);
    if (c >= best) best = c, at = lag;
  }
  EXPECT_GT(best, 0.97) << "the tune is not in the WAV (best at frame " << at << ")";
}

}  // namespace
