// The settings file: its lines good and bad, the order of file and command
// line, the first write, the atomic write, and files that are no settings.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "platform/machine/options.h"
#include "platform/host/options.h"
#include "platform/host/settings.h"
#include "tests/harness.h"
#include "tests/xserver.h"

namespace {

std::vector<std::string> parsed(const std::string &text) {
  PCOPT = pc_options{};
  std::vector<std::string> w;
  settings_parse("q.cfg", text, w);
  return w;
}

std::vector<int16_t> samples(const std::string &wav) {
  std::vector<int16_t> v;
  for (size_t i = 44; i + 1 < wav.size(); i += 2) v.push_back((int16_t)((uint8_t)wav[i] | (uint8_t)wav[i + 1] << 8));
  return v;
}

}  // namespace

// Each file: what it sets, the warnings it gives (with the file and line)
// while the default stands, and, where a row says, the file as the window's
// size at exit writes it back.
TEST(Settings, LinesGoodUnknownAndBad) {
  struct { const char *text, *warnings; bool (*holds)(); const char *after = nullptr; } cases[] = {
      {"volume = 40", "", [] { return PCOPT.volume == 40; }},
      {"  scaling=integer   # whole multiples", "", [] { return PCOPT.scaling == 1; }},
      {"scaling = smooth\r", "", [] { return PCOPT.scaling == 2; }},
      {"aspect = square", "", [] { return PCOPT.aspect == 1; }},
      {"fullscreen = yes", "", [] { return PCOPT.fullscreen; }},
      {"grab = on", "", [] { return PCOPT.grab; }},
      {"gamepad = no", "", [] { return !PCOPT.gamepad; }},
      {"mouse_speed = 2.5", "", [] { return PCOPT.mouse_speed == 2.5; }},
      {"window = 1280x960", "", [] { return PCOPT.winw == 1280 && PCOPT.winh == 960; }},
      {"# volume = 3", "", [] { return PCOPT.volume == 100; }},
      {"colour = blue", "q.cfg:1: unknown setting 'colour' (known: fullscreen, scaling, aspect, volume, grab, "
                        "mouse_speed, gamepad, window, scores_server)", [] { return true; }},
      {"volume = 101", "q.cfg:1: volume wants a whole number from 0 to 100, not '101'; using 100",
       [] { return PCOPT.volume == 100; }},
      {"volume = loud", "q.cfg:1: volume wants a whole number from 0 to 100, not 'loud'; using 100",
       [] { return PCOPT.volume == 100; }},
      {"volume =", "q.cfg:1: volume wants a whole number from 0 to 100, not ''; using 100",
       [] { return PCOPT.volume == 100; }},
      {"scaling = blurry", "q.cfg:1: scaling wants sharp, integer or smooth, not 'blurry'; using sharp",
       [] { return PCOPT.scaling == 0; }},
      {"fullscreen = maybe", "q.cfg:1: fullscreen wants yes or no, not 'maybe'; using no",
       [] { return !PCOPT.fullscreen; }},
      {"mouse_speed = nan", "q.cfg:1: mouse_speed wants a number from 0.1 to 10, not 'nan'; using 1",
       [] { return PCOPT.mouse_speed == 1.0; }},
      {"window = 100x100", "q.cfg:1: window wants WIDTHxHEIGHT, from 320x240 to 16384x16384, not '100x100'; "
                           "using 960x720", [] { return PCOPT.winw == 960 && PCOPT.winh == 720; }},
      {"volume 40", "q.cfg:1: expected 'name = value'", [] { return PCOPT.volume == 100; }},
      // the world table: an http:// or https:// address with a host, or nothing (none, the default)
      {"scores_server = http://127.0.0.1:8096", "", [] { return PCOPT.scores_server == "http://127.0.0.1:8096"; }},
      {"scores_server = https://scores.example.org/quintrel/ # the club's", "",
       [] { return PCOPT.scores_server == "https://scores.example.org/quintrel/"; }},
      {"scores_server = http://a\nscores_server =", "q.cfg:2: scores_server is given on lines 1 and 2; line 2 is used",
       [] { return PCOPT.scores_server.empty(); }},
      {"scores_server = ftp://example.org", "q.cfg:1: scores_server wants an http:// or https:// address, or "
                                            "nothing, not 'ftp://example.org'; using none",
       [] { return PCOPT.scores_server.empty(); }},
      {"scores_server = example.org:8096", "q.cfg:1: scores_server wants an http:// or https:// address, or "
                                           "nothing, not 'example.org:8096'; using none",
       [] { return PCOPT.scores_server.empty(); }},
      {"scores_server = http://", "q.cfg:1: scores_server wants an http:// or https:// address, or nothing, "
                                  "not 'http://'; using none", [] { return PCOPT.scores_server.empty(); }},
      {"scores_server = http:///api", "q.cfg:1: scores_server wants an http:// or https:// address, or nothing, "
                                      "not 'http:///api'; using none", [] { return PCOPT.scores_server.empty(); }},
      {"scores_server = http://my host", "q.cfg:1: scores_server wants an http:// or https:// address, or "
                                         "nothing, not 'http://my host'; using none",
       [] { return PCOPT.scores_server.empty(); }},
      // a UTF-8 byte-order mark is no part of the first name, and stays at the start
      {"\xEF\xBB\xBFvolume = 40\nwindow = 640x480\n", "", [] { return PCOPT.volume == 40 && PCOPT.winw == 640; },
       "\xEF\xBB\xBFvolume = 40\nwindow = 800x600\n"},
      {"\xEF\xBB\xBFwindow = 640x480", "", [] { return PCOPT.winw == 640; }, "\xEF\xBB\xBFwindow = 800x600"},
      // a name given again: the last line is read, and the only one written back
      {"volume = 40\nvolume = 60", "q.cfg:2: volume is given on lines 1 and 2; line 2 is used",
       [] { return PCOPT.volume == 60; }},
      {"window = 640x480\nvolume = 5\n# x\nwindow = 1024x768 # mine\nwindow = 1100x900\n",
       "q.cfg:5: window is given on lines 1, 4 and 5; line 5 is used", [] { return PCOPT.winw == 1100; },
       "volume = 5\n# x\nwindow = 800x600\n"},
      {"volume = 40\nvolume = loud",
       "q.cfg:2: volume is given on lines 1 and 2; line 2 is used\n"
       "q.cfg:2: volume wants a whole number from 0 to 100, not 'loud'; using 100",
       [] { return PCOPT.volume == 100; }},
      // every line keeps its end, and a line added ends as the file's do
      {"volume = 5\r\nwindow = 640x480\r\n# end\n", "", [] { return PCOPT.winw == 640 && PCOPT.volume == 5; },
       "volume = 5\r\nwindow = 800x600\r\n# end\n"},
      {"volume = 5\r\n", "", [] { return PCOPT.volume == 5; }, "volume = 5\r\nwindow = 800x600\r\n"},
      {"volume = 5", "", [] { return PCOPT.volume == 5; }, "volume = 5\nwindow = 800x600\n"},
  };
  for (auto &c : cases) {
    std::vector<std::string> w = parsed(c.text);
    std::string all;
    for (auto &line : w) all += (all.empty() ? "" : "\n") + line;
    EXPECT_EQ(all, c.warnings) << c.text;
    EXPECT_TRUE(c.holds()) << c.text;
    if (c.after) {
      EXPECT_EQ(settings_replace(c.text, "window", "800x600"), c.after) << c.text;
    }
  }
  // lines are counted as the file has them, blank and comment lines too
  std::vector<std::string> w = parsed("# top\n\nvolume = 20\r\nscaling = x\nwindow = 1x\n");
  ASSERT_EQ(w.size(), 2u);
  EXPECT_EQ(w[0].compare(0, 8, "q.cfg:4:"), 0) << w[0];
  EXPECT_EQ(w[1].compare(0, 8, "q.cfg:5:"), 0) << w[1];
  EXPECT_EQ(PCOPT.volume, 20);  // a bad line leaves the good ones read
}

// The file as first written: every setting, each after its comment, and it
// reads back to the defaults without a word.
TEST(Settings, FirstFileHasEverySettingWithItsComment) {
  PCOPT = pc_options{};
  std::string t = settings_text();
  for (const char *n :
       {"fullscreen", "scaling", "aspect", "volume", "grab", "mouse_speed", "gamepad", "window", "scores_server"}) {
    size_t at = t.find(std::string("\n") + n + " =");
    ASSERT_NE(at, std::string::npos) << n;
    size_t prev = t.rfind('\n', at - 1);
    EXPECT_EQ(t[prev + 1], '#') << n << " has no comment";
  }
  EXPECT_TRUE(parsed(t).empty());
  EXPECT_EQ(PCOPT.volume, 100);
  EXPECT_EQ(PCOPT.winw, 960);
  EXPECT_NE(t.find("\nscores_server =\n"), std::string::npos) << "nothing is sent by default";
  EXPECT_TRUE(PCOPT.scores_server.empty());
  // a changed value written and read back
  PCOPT.volume = 35, PCOPT.aspect = 1, PCOPT.mouse_speed = 0.25, PCOPT.scores_server = "http://127.0.0.1:9000/";
  t = settings_text();
  PCOPT.scores_server.clear();
  ASSERT_TRUE(parsed(t).empty());
  EXPECT_EQ(PCOPT.scores_server, "http://127.0.0.1:9000/");
  EXPECT_EQ(PCOPT.volume, 35);
  EXPECT_EQ(PCOPT.aspect, 1);
  EXPECT_EQ(PCOPT.mouse_speed, 0.25);
  // one line replaced, the rest as it was; a missing one appended
  std::string mine = "# mine\nwindow=1x1 # old\nvolume = 7\n";
  EXPECT_EQ(settings_replace(mine, "window", "800x600"), "# mine\nwindow = 800x600\nvolume = 7\n");
  EXPECT_EQ(settings_replace("volume = 7", "window", "800x600"), "volume = 7\nwindow = 800x600\n");
}

// The command line beats the file; the file beats the defaults.
TEST(Settings, CommandLineOverridesTheFile) {
  auto run = [](std::vector<std::string> args, const char *file) {
    std::vector<char *> av;
    args.insert(args.begin(), "quintrel");
    for (auto &a : args) av.push_back(&a[0]);
    std::vector<std::string> prog;
    std::string err;
    bool help, version;
    EXPECT_TRUE(pc_parse_options((int)av.size(), av.data(), prog, err, help, version)) << err;
    std::vector<std::string> w;
    settings_parse("q.cfg", file, w);
    EXPECT_TRUE(w.empty());
  };
  const char *file =
      "volume = 70\nscaling = smooth\nfullscreen = yes\nwindow = 640x480\nscores_server = http://h:1\n";
  run({}, file);
  EXPECT_EQ(PCOPT.scores_server, "http://h:1");
  EXPECT_EQ(PCOPT.volume, 70);
  EXPECT_EQ(PCOPT.scaling, 2);
  EXPECT_TRUE(PCOPT.fullscreen);
  run({"--volume", "30", "--scaling", "integer", "--windowed", "--window", "1000x800", "--scores-server",
       "https://s.example"}, file);
  EXPECT_EQ(PCOPT.scores_server, "https://s.example");
  EXPECT_EQ(PCOPT.volume, 30);
  EXPECT_EQ(PCOPT.scaling, 1);
  EXPECT_FALSE(PCOPT.fullscreen);
  EXPECT_EQ(PCOPT.winw, 1000);
  // a bad value on the command line is refused there
  std::vector<std::string> prog;
  std::string err;
  bool help, version;
  const char *bad[] = {"quintrel", "--volume", "200"};
  EXPECT_FALSE(pc_parse_options(3, (char **)bad, prog, err, help, version));
  EXPECT_EQ(err, "--volume wants a whole number from 0 to 100");
  const char *badurl[] = {"quintrel", "--scores-server", "localhost"};
  EXPECT_FALSE(pc_parse_options(3, (char **)badurl, prog, err, help, version));
  EXPECT_EQ(err, "--scores-server wants an http:// or https:// address, or nothing");
}

// Written through a temporary file and a rename: the old file whole or the
// new one whole, nothing left beside it.
TEST(Settings, WriteIsAtomic) {
  std::string dir = scratchdir("cfgwrite");
  std::string f = dir + "/quintrel.cfg";
  std::string err;
  writefile(dir, "quintrel.cfg", "volume = 10\n");
  ASSERT_TRUE(settings_write(f, "volume = 20\n", err)) << err;
  EXPECT_EQ(readfile(f), "volume = 20\n");
  int n = 0;
  for (auto &e : std::filesystem::directory_iterator(dir)) n += e.is_regular_file() || e.is_directory();
  EXPECT_EQ(n, 1) << "a temporary file was left";
  // a link planted at the name a fixed temporary would have is never followed
  std::string victim = writefile(dir, "victim", "mine\n");
  ASSERT_EQ(symlink(victim.c_str(), (f + ".new").c_str()), 0);
  ASSERT_TRUE(settings_write(f, "volume = 30\n", err)) << err;
  EXPECT_EQ(readfile(f), "volume = 30\n");
  EXPECT_EQ(readfile(victim), "mine\n");
  // nothing can be written (a directory in the way): it says so, naming the file
  std::string d = dir + "/sub.cfg";
  ASSERT_EQ(mkdir(d.c_str(), 0755), 0);
  EXPECT_FALSE(settings_write(d, "volume = 30\n", err));
  EXPECT_NE(err.find(d), std::string::npos) << err;
  EXPECT_TRUE(std::filesystem::is_directory(d));
  // a file under a path that is no directory
  EXPECT_FALSE(settings_write(f + "/x.cfg", "volume = 30\n", err));
  EXPECT_EQ(readfile(f), "volume = 30\n");
}

// The volume setting reaches the mixer (heard in --audio-out); 100 leaves the
// sound byte for byte as it was; a headless run reads no settings file unless
// --config names one.
TEST(Settings, VolumeFromTheFileAndItsOverride) {
  NEEDDATA();
  auto wav = [](const std::vector<std::string> &extra, const std::string &cfg) {
    std::string dir = scratchdir("vol");
    if (!cfg.empty()) {
      mkdir((dir + "/.config").c_str(), 0755);
      mkdir((dir + "/.config/quintrel95").c_str(), 0755);
      writefile(dir + "/.config/quintrel95", "quintrel.cfg", cfg);  // the player's own file
      writefile(dir, "half.cfg", "volume = 50\n");
    }
    std::vector<std::string> a = {"--seed", "3", "--max-ticks", "700", "--audio-out", dir + "/o.wav", "!"};
    a.insert(a.begin(), extra.begin(), extra.end());
    quinrun r = runquin(a, "", dir);
    EXPECT_EQ(r.code, 3) << r.err;
    EXPECT_EQ(r.err, "");
    return readfile(dir + "/o.wav");
  };
  std::string plain = wav({}, "");
  ASSERT_GT(plain.size(), 10000u);
  EXPECT_EQ(wav({}, "volume = 0\n"), plain) << "a headless run read the player's file";
  EXPECT_EQ(wav({"--config", "half.cfg", "--volume", "100"}, "volume = 0\n"), plain);
  std::string half = wav({"--config", "half.cfg"}, "volume = 0\n");
  std::vector<int16_t> a = samples(plain), b = samples(half);
  ASSERT_EQ(a.size(), b.size());
  long loud = 0;
  for (size_t i = 0; i < a.size(); i++) {
    if (a[i] > -24000 && a[i] < 24000) {
      ASSERT_NEAR(b[i], a[i] / 2.0, 1.01) << "sample " << i;
    }
    loud += a[i] > 200 || a[i] < -200;
  }
  EXPECT_GT(loud, 1000) << "the run was silent";
}

// Files that are no settings file: one warning naming it, the defaults, and
// the game starts.
TEST(Settings, BadFilesGiveOneWarningAndTheDefaults) {
  NEEDDATA();
  std::string dir = scratchdir("badcfg");
  mkdir((dir + "/adir.cfg").c_str(), 0755);
  ASSERT_EQ(mkfifo((dir + "/fifo.cfg").c_str(), 0644), 0);
  std::string bin = "volume = 5\n";
  bin += std::string("\0\x01\x02\xff", 4) + "\nscaling = x\n";
  writefile(dir, "binary.cfg", bin);
  writefile(dir, "huge.cfg", std::string(10 << 20, 'v'));
  ASSERT_EQ(symlink("/dev/zero", (dir + "/zero.cfg").c_str()), 0);
  std::vector<std::string> files = {"adir.cfg", "fifo.cfg", "binary.cfg", "huge.cfg", "zero.cfg", "none.cfg"};
  if (geteuid() != 0) {  // permissions do not stop root
    writefile(dir, "locked.cfg", "volume = 5\n");
    chmod((dir + "/locked.cfg").c_str(), 0);
    files.push_back("locked.cfg");
  }
  for (auto &f : files) {
    quinrun r = runquin({"--config", dir + "/" + f, "--max-ticks", "50", "!"}, "", scratchdir("badcfgrun"));
    EXPECT_EQ(r.code, 3) << f << ": " << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << f << ": " << r.err;
    EXPECT_NE(r.err.find(dir + "/" + f), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("using the defaults"), std::string::npos) << r.err;
  }
  // a file of nothing but bad lines says so in a few lines
  std::string many;
  for (int i = 0; i < 5000; i++) many += "nonsense\n";
  writefile(dir, "many.cfg", many);
  quinrun r = runquin({"--config", dir + "/many.cfg", "--max-ticks", "50", "!"}, "", scratchdir("badcfgrun"));
  EXPECT_EQ(r.code, 3);
  EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 11) << r.err;
}

// A live run: the first start writes the file with every setting; the size
// the window had at exit is kept in it; --no-config reads and writes nothing.
TEST(WindowSettings, LiveRunWritesTheFileAndKeepsTheWindowSize) {
  NEEDDATA();
  Xserver x;
  if (!x.start()) GTEST_SKIP() << "no Xvfb here";
  std::string dir = scratchdir("livecfg");
  std::string cfg = dir + "/.config/quintrel95/quintrel.cfg";
  std::vector<std::string> env = {"DISPLAY=" + x.display, "SDL_VIDEODRIVER=", "SDL_AUDIODRIVER=dummy",
                                  "ASAN_OPTIONS=detect_leaks=0"};
  quinrun r = runprog({QUIN_BIN, "--no-config", "--max-ticks", "100", "--data", QUIN_DATA_DIR, "!"}, env, dir);
  EXPECT_EQ(r.code, 3) << r.err;
  struct stat st;
  EXPECT_NE(stat(cfg.c_str(), &st), 0) << "--no-config wrote a file";
  r = runprog({QUIN_BIN, "--max-ticks", "100", "--data", QUIN_DATA_DIR, "--window", "800x500", "!"}, env, dir);
  EXPECT_EQ(r.code, 3) << r.err;
  std::string t = readfile(cfg);
  PCOPT = pc_options{};
  std::string fresh = settings_text();
  EXPECT_EQ(t, settings_replace(fresh, "window", "800x500")) << t;
  // the saves went to the data home of the XDG layout
  EXPECT_EQ(stat((dir + "/.local/share/quintrel95/debug.swp").c_str(), &st), 0);
  // the next start takes the size from the file: unchanged at exit
  r = runprog({QUIN_BIN, "--max-ticks", "100", "--data", QUIN_DATA_DIR, "!"}, env, dir);
  EXPECT_EQ(r.code, 3) << r.err;
  EXPECT_EQ(readfile(cfg), t);
}
