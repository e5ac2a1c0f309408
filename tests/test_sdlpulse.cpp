// The window's own PulseAudio stream, against a PulseAudio server of the
// test's own with a null sink, recorded from the sink's monitor. Skipped
// where pulseaudio and parec are not installed.
#include <gtest/gtest.h>

#include <SDL.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/sdl/sdlaudio.h"
#include "platform/sound/sound.h"
#include "tests/rawsound.h"

namespace {

bool have(const char *tool) { return system((std::string("command -v ") + tool + " >/dev/null 2>&1").c_str()) == 0; }

// Waits for cond, a minute at most (a server or a stream that stopped);
// each 5 ms meanwhile, calls step.
template <class F, class G> bool until(F cond, G step) {
  auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (!cond())
    if (std::chrono::steady_clock::now() > end) return false;
    else SDL_Delay(5), step();
  return true;
}
template <class F> bool until(F cond) {
  return until(cond, [] {});
}

// A server in a folder of its own, its null sink the default for this
// process (PULSE_SINK), and parec recording the sink's monitor to a file.
class SdlPulse : public testing::Test {
 protected:
  std::string dir, raw;
  pid_t rec = 0;
  bool up = false;

  void SetUp() override {
    if (!have("pulseaudio") || !have("parec") || !have("pactl")) GTEST_SKIP() << "pulseaudio, pactl or parec not installed";
    char tmpl[] = "/tmp/quinpulse.XXXXXX";
    ASSERT_TRUE(mkdtemp(tmpl));
    dir = tmpl;
    raw = dir + "/sink.raw";
    setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
    setenv("PULSE_RUNTIME_PATH", dir.c_str(), 1);
    setenv("PULSE_SINK", "quintest", 1);
    unsetenv("PULSE_SERVER");
    ASSERT_EQ(shell("HOME=" + dir + " pulseaudio -n --daemonize=yes --exit-idle-time=-1 --disallow-exit "
                    "--load=module-native-protocol-unix --load='module-null-sink sink_name=quintest' >/dev/null 2>&1"),
              0);
    up = until([&] { return shell("pactl info >/dev/null 2>&1") == 0; });
    ASSERT_TRUE(up) << "the server did not answer";
    // (a short latency: on its default of 2 s the null sink renders ahead that much)
    ASSERT_EQ(shell("parec --latency-msec=10 -d quintest.monitor --format=s16le --rate=44100 --channels=2 --raw >" +
                    raw + " 2>/dev/null & echo $! >" + dir + "/rec.pid"),
              0);
    FILE *f = fopen((dir + "/rec.pid").c_str(), "r");
    ASSERT_TRUE(f);
    int pid = 0;
    EXPECT_EQ(fscanf(f, "%d", &pid), 1);
    fclose(f);
    rec = pid;
    // The sink rendered its first block, at its longest latency (2 s: no
    // stream asked for less), when the server started, and sleeps until it
    // is played; from then on the recorder's short latency holds, and a
    // stream is played as it comes.
    ASSERT_TRUE(until([&] { return recorded() > (size_t)SOUND_RATE * 5 / 2; })) << "the sink renders nothing";
  }

  void TearDown() override {
    sdlaudio_close();
    if (rec > 0) kill(rec, SIGTERM);
    if (up) shell("HOME=" + dir + " pulseaudio --kill >/dev/null 2>&1");
    if (!dir.empty()) shell("rm -rf " + dir);
    unsetenv("PULSE_SINK");
    unsetenv("PULSE_RUNTIME_PATH");
  }

  static int shell(const std::string &cmd) { return system(cmd.c_str()); }

  // The server's streams of a kind now (sink-inputs: playing into it).
  static int count(const char *kind) {
    FILE *p = popen((std::string("pactl list short ") + kind + " 2>/dev/null").c_str(), "r");
    int n = 0, c;
    while (p && (c = fgetc(p)) != EOF) n += c == '\n';
    if (p) pclose(p);
    return n;
  }
  static int streams() { return count("sink-inputs"); }

  size_t recorded() const {
    struct stat st;
    return stat(raw.c_str(), &st) == 0 ? (size_t)st.st_size / 4 : 0;
  }

  void heard(size_t &frames, double &hz) const { rawheard(raw, frames, hz); }
};

const int STEP = SOUND_RATE / 200;  // 5 ms, a tick's worth
// Heard: at least half of a sound. A busy machine may run the server's
// buffer out (the bench's drop-outs), and what comes too late for the
// server is then not played.
bool most(size_t heard, size_t of) { return 2 * heard >= of; }

// ms of a tone at hz, pushed as the machine would: 5 ms a push, as the
// clock moves; from sample at on.
void tone(double hz, int ms, int64_t &at) {
  std::vector<int16_t> buf(2 * STEP);
  auto t0 = std::chrono::steady_clock::now();
  for (int t = 0; t < ms; t += 5) {
    while (std::chrono::steady_clock::now() < t0 + std::chrono::milliseconds(t)) SDL_Delay(1);
    for (int i = 0; i < STEP; i++, at++) buf[2 * i] = buf[2 * i + 1] = (int16_t)lround(8000 * sin(2 * M_PI * hz * (double)at / SOUND_RATE));
    sdlaudio_push(buf.data(), STEP);
  }
}

void silence(int ms) {
  std::vector<int16_t> quiet(2 * STEP, 0);
  for (int t = 0; t < ms; t += 5) sdlaudio_push(quiet.data(), STEP);
}

// 5 ms of silence, as the machine pushes while its sound rests.
void rest() {
  static const std::vector<int16_t> quiet(2 * STEP, 0);
  sdlaudio_push(quiet.data(), STEP);
}

// With the server there the sound goes to it on a stream of the game's own
// (SDL's audio is not started): a tone comes out whole, at its pitch. A
// second of silence closes the stream, so the server has none of ours; the
// next sound opens it again and is heard; so is the options screen's beep
// while it holds the ring.
TEST_F(SdlPulse, TheSoundGoesToTheServerAndASilenceClosesTheStream) {
  unsetenv("SDL_AUDIODRIVER");
  ASSERT_TRUE(sdlaudio_start(SOUND_RATE));
  EXPECT_FALSE(SDL_WasInit(SDL_INIT_AUDIO)) << "SDL's audio started beside the stream";
  EXPECT_EQ(streams(), 1);
  int64_t at = 0;
  tone(600, 500, at);
  size_t frames;
  double hz;
  ASSERT_TRUE(until([&] { return heard(frames, hz), most(frames, (size_t)at); }, rest)) << frames << " of " << at << " frames";
  EXPECT_NEAR(hz, 600, 30);

  silence(1005);
  EXPECT_TRUE(sdlaudio_asleep());
  ASSERT_TRUE(until([&] { return streams() == 0; })) << "the stream stayed open through the silence";

  size_t before = frames;
  at = 0;
  tone(300, 300, at);
  EXPECT_FALSE(sdlaudio_asleep());
  ASSERT_TRUE(until([&] { return heard(frames, hz), most(frames - before, (size_t)at); }, rest)) << frames - before;

  before = frames;
  sdlaudio_hold(true);
  sdlaudio_beep(100);
  const size_t beep = SOUND_RATE * 120 / 1000;
  ASSERT_TRUE(until([&] { return heard(frames, hz), most(frames - before, beep); })) << frames - before;
  sdlaudio_hold(false);
}

// SDL_AUDIODRIVER naming another driver is SDL's to play on, server or not.
TEST_F(SdlPulse, AnotherDriverAskedForIsSdls) {
  std::string disk = dir + "/disk.raw";
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", disk.c_str(), 1);
  bool ok = sdlaudio_start(SOUND_RATE);
  if (!ok) GTEST_SKIP() << "no SDL disk audio";
  EXPECT_TRUE(SDL_WasInit(SDL_INIT_AUDIO));
  EXPECT_EQ(streams(), 0);
  sdlaudio_close();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  unsetenv("SDL_AUDIODRIVER");
}

}  // namespace
