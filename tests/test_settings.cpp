// The settings file: its lines good and bad, the order of file and command
// line, the first write, the atomic write, and files that are no settings.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "platform/host/buttons.h"
#include "platform/host/gamepad.h"
#include "platform/host/optscreen.h"
#include "platform/host/options.h"
#include "platform/host/settings.h"
#include "platform/machine/options.h"
#include "platform/pc.h"
#include "platform/sdl/sdlaudio.h"
#include "platform/sdl/sdlpad.h"
#include "platform/view/hostview.h"
#include "platform/view/viewscale.h"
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
      {"palette = contrast", "", [] { return PCOPT.palette == 1; }},
      {"palette = standard", "", [] { return PCOPT.palette == 0; }},
      {"fullscreen = yes", "", [] { return PCOPT.fullscreen; }},
      {"grab = on", "", [] { return PCOPT.grab; }},
      {"gamepad = no", "", [] { return !PCOPT.gamepad; }},
      {"mouse_speed = 2.5", "", [] { return PCOPT.mouse_speed == 2.5; }},
      {"window = 1280x960", "", [] { return PCOPT.winw == 1280 && PCOPT.winh == 960; }},
      {"# volume = 3", "", [] { return PCOPT.volume == 100; }},
      {"colour = blue", "q.cfg:1: unknown setting 'colour' (known: fullscreen, scaling, aspect, palette, volume, grab, "
                        "mouse_speed, gamepad, fire_button, nuke_button, pad_fire, pad_nuke, pad_space, pad_esc, "
                        "window, scores_server)", [] { return true; }},
      {"fire_button = right\nnuke_button = middle", "",
       [] { return buttons_mouse(MOUSE_RIGHT) == 1 && buttons_mouse(MOUSE_MIDDLE) == 2 && buttons_mouse(MOUSE_LEFT) == 4; }},
      {"pad_fire = x\npad_esc = rightshoulder", "",
       [] { return buttons_pad(PADKEY_X) == PAD_A && buttons_pad(PADKEY_A) == -1 && buttons_pad(PADKEY_RIGHTSHOULDER) == PAD_BACK; }},
      {"fire_button = thumb", "q.cfg:1: fire_button wants left, right or middle, not 'thumb'; using left",
       [] { return buttons_mouse(MOUSE_LEFT) == 1; }},
      {"pad_space = select", "q.cfg:1: pad_space wants a, b, x, y, start, back, leftshoulder or rightshoulder, not "
                             "'select'; using start", [] { return buttons_pad(PADKEY_START) == PAD_START; }},
      {"volume = 101", "q.cfg:1: volume wants a whole number from 0 to 100, not '101'; using 100",
       [] { return PCOPT.volume == 100; }},
      {"volume = loud", "q.cfg:1: volume wants a whole number from 0 to 100, not 'loud'; using 100",
       [] { return PCOPT.volume == 100; }},
      {"volume =", "q.cfg:1: volume wants a whole number from 0 to 100, not ''; using 100",
       [] { return PCOPT.volume == 100; }},
      {"scaling = blurry", "q.cfg:1: scaling wants sharp, integer or smooth, not 'blurry'; using sharp",
       [] { return PCOPT.scaling == 0; }},
      {"palette = bright", "q.cfg:1: palette wants standard or contrast, not 'bright'; using standard",
       [] { return PCOPT.palette == 0; }},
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
       {"fullscreen", "scaling", "aspect", "palette", "volume", "grab", "mouse_speed", "gamepad", "window", "scores_server"}) {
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
  PCOPT.volume = 35, PCOPT.aspect = 1, PCOPT.mouse_speed = 0.25, PCOPT.palette = 1,
  PCOPT.scores_server = "http://127.0.0.1:9000/";
  t = settings_text();
  PCOPT.scores_server.clear();
  ASSERT_TRUE(parsed(t).empty());
  EXPECT_EQ(PCOPT.scores_server, "http://127.0.0.1:9000/");
  EXPECT_EQ(PCOPT.volume, 35);
  EXPECT_EQ(PCOPT.aspect, 1);
  EXPECT_EQ(PCOPT.palette, 1);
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
      "volume = 70\nscaling = smooth\nfullscreen = yes\nwindow = 640x480\npalette = contrast\nscores_server = http://h:1\n";
  run({}, file);
  EXPECT_EQ(PCOPT.palette, 1);
  EXPECT_EQ(PCOPT.scores_server, "http://h:1");
  EXPECT_EQ(PCOPT.volume, 70);
  EXPECT_EQ(PCOPT.scaling, 2);
  EXPECT_TRUE(PCOPT.fullscreen);
  run({"--volume", "30", "--scaling", "integer", "--windowed", "--window", "1000x800", "--palette", "standard",
       "--scores-server", "https://s.example"}, file);
  EXPECT_EQ(PCOPT.palette, 0);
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

// A live run: the first start writes the file with every setting; a size
// given with --window is that run's only, and the size the player gives the
// window by resizing it is kept in the file; --no-config reads and writes
// nothing.
TEST(WindowSettings, LiveRunWritesTheFileAndKeepsTheSizeThePlayerGave) {
  NEEDDATA();
  Xserver x;
  if (!x.start()) GTEST_SKIP() << "no Xvfb here";
  ASSERT_EQ(system("command -v xdotool >/dev/null 2>&1"), 0) << "xdotool is not installed (scripts/deps.sh test)";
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
  EXPECT_EQ(t, fresh) << "--window's size was kept for later runs: " << t;
  // the saves went to the data home of the XDG layout
  EXPECT_EQ(stat((dir + "/.local/share/quintrel95/debug.swp").c_str(), &st), 0);
  // the player resizes the window (here from outside, as a window manager
  // does at the player's drag): that size is kept, whatever --window said
  writefile(dir, "s.txt", "200 dump up.txt\n");
  pid_t pid = startprog({QUIN_BIN, "--data", QUIN_DATA_DIR, "--window", "800x500", "--script", "s.txt", "!"}, env, dir);
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(waitfor(dir + "/up.txt", pid));
  std::string cmd = "DISPLAY=" + x.display +
                    " xdotool search --sync --onlyvisible --name \"^Quintrel'95$\" windowsize --sync %1 700 600"
                    " >/dev/null 2>&1";
  EXPECT_EQ(system(cmd.c_str()), 0);
  kill(pid, SIGTERM);
  r = waitlive(pid, dir);
  EXPECT_EQ(r.code, 0) << r.err;
  std::string kept = settings_replace(fresh, "window", "700x600");
  EXPECT_EQ(readfile(cfg), kept);
  // the next start takes the size from the file: unchanged at exit
  r = runprog({QUIN_BIN, "--max-ticks", "100", "--data", QUIN_DATA_DIR, "!"}, env, dir);
  EXPECT_EQ(r.code, 3) << r.err;
  EXPECT_EQ(readfile(cfg), kept);
}

namespace {

// What the window does with the settings, read off the code that does it.
// The picture's place in a 1000 x 820 window (the window's draw and pointer).
std::string place() {
  view_rect v = view_place(1000, 820, PCOPT.scaling, PCOPT.aspect);
  return std::to_string(v.x) + "," + std::to_string(v.y) + " " + std::to_string(v.w) + "x" + std::to_string(v.h);
}
// The driver's bit for each mouse button (the window's input).
std::string mousebits() {
  std::string s;
  for (int b = 0; b < MOUSE_BUTTONS; b++) s += std::string(MOUSENAMES[b]) + "=" + std::to_string(buttons_mouse(b)) + " ";
  return s;
}
// What the window's pad input posts for each of a pad's buttons pressed.
std::vector<std::pair<int, int>> POSTED;
void padpost(pc_evkind k, int a, int b) {
  if (k == EV_PADBUTTON && b) POSTED.push_back({k, a});
}
std::string padroles() {
  static const int SDLB[PADKEYS] = {SDL_CONTROLLER_BUTTON_A,     SDL_CONTROLLER_BUTTON_B,
                                    SDL_CONTROLLER_BUTTON_X,     SDL_CONTROLLER_BUTTON_Y,
                                    SDL_CONTROLLER_BUTTON_START, SDL_CONTROLLER_BUTTON_BACK,
                                    SDL_CONTROLLER_BUTTON_LEFTSHOULDER, SDL_CONTROLLER_BUTTON_RIGHTSHOULDER};
  bool on = PCOPT.gamepad;
  PCOPT.gamepad = false;  // (no subsystem: only the mapping is wanted)
  sdlpad_start(padpost);
  PCOPT.gamepad = on;
  std::string s;
  for (int k = 0; k < PADKEYS; k++) {
    POSTED.clear();
    SDL_Event e{};
    e.type = SDL_CONTROLLERBUTTONDOWN;
    e.cbutton.button = (Uint8)SDLB[k];
    sdlpad_event(e);
    e.type = SDL_CONTROLLERBUTTONUP;
    sdlpad_event(e);
    if (!POSTED.empty()) s += std::string(PADKEYNAMES[k]) + "=" + pad_buttonname(POSTED[0].second) + " ";
  }
  sdlpad_close();
  return s;
}
// The options screen's beep at the volume, as the window's audio device would play it.
std::string beeplevel() {
  sdlaudio_ring(44100, 1024);
  sdlaudio_hold(true);
  sdlaudio_beep(PCOPT.volume);
  std::vector<int16_t> out(2048 * 2);
  sdlaudio_pull(out.data(), 2048);
  int peak = 0;
  for (int16_t v : out) peak = std::max(peak, std::abs((int)v));
  sdlaudio_close();
  return std::to_string(peak);
}
std::string field(bool b) { return b ? "on" : "off"; }
// Ten motions of 10 pixels of a captured pointer, at the speed (the window's and the page's).
std::string sweep() {
  int all = 0;
  double cx = 0, cy = 0;
  for (int k = 0; k < 10; k++) {
    int dx = 10, dy = 0;
    view_speed(PCOPT.mouse_speed, &dx, &dy, &cx, &cy);
    all += dx;
  }
  return std::to_string(all);
}

// The file the program's palette load opens for the play palette, in a data
// set that has both (its name only).
std::string paletteopens() {
  static std::string dir;
  if (dir.empty()) {
    dir = scratchdir("optpalette");
    writefile(dir, "standard.pd", "s");
    writefile(dir, "standard-contrast.pd", "c");
  }
  std::string keep = PCOPT.data;
  PCOPT.data = dir;
  std::string path = datapath("standard.pd");
  PCOPT.data = keep;
  return path.substr(path.find_last_of('/') + 1);
}

}  // namespace

// Each setting the options screen lists, a step of it from the defaults: the
// value it then has, what the window then does, and the file written with it.
// A setting the screen lists that has no row here fails.
TEST(Settings, EachStepOnTheOptionsScreenAndWhatItDoes) {
  struct row {
    const char *name;
    int dir;
    const char *value;
    std::string (*effect)();
    const char *before, *after;
    const char *also = "";  // another setting a step changed with it: its value
  };
  const row rows[] = {
      {"fullscreen", 1, "yes", [] { return field(PCOPT.fullscreen); }, "off", "on"},
      {"scaling", 1, "integer", place, "0,35 1000x750", "20,10 960x800"},
      {"scaling", -1, "smooth", place, "0,35 1000x750", "0,35 1000x750"},
      {"aspect", 1, "square", place, "0,35 1000x750", "0,97 1000x625"},
      {"palette", 1, "contrast", paletteopens, "standard.pd", "standard-contrast.pd"},
      {"volume", -1, "95", beeplevel, "8192", "7782"},
      {"volume", 1, "100", beeplevel, "8192", "8192"},  // at the top it stays
      {"grab", 1, "yes", [] { return field(PCOPT.grab); }, "off", "on"},
      {"mouse_speed", 1, "1.1", sweep, "100", "110"},
      {"mouse_speed", -1, "0.9", sweep, "100", "90"},
      {"gamepad", -1, "no", padroles, "a=a b=b start=start back=back ", ""},
      {"fire_button", 1, "right", mousebits, "left=1 right=2 middle=4 ", "left=2 right=1 middle=4 ",
       "nuke_button=left"},
      {"fire_button", -1, "middle", mousebits, "left=1 right=2 middle=4 ", "left=4 right=2 middle=1 "},
      {"nuke_button", 1, "middle", mousebits, "left=1 right=2 middle=4 ", "left=1 right=4 middle=2 "},
      {"pad_fire", 1, "b", padroles, "a=a b=b start=start back=back ", "a=b b=a start=start back=back ",
       "pad_nuke=a"},
      {"pad_nuke", 1, "x", padroles, "a=a b=b start=start back=back ", "a=a x=b start=start back=back "},
      {"pad_space", 1, "back", padroles, "a=a b=b start=start back=back ", "a=a b=b start=back back=start ",
       "pad_esc=start"},
      {"pad_esc", -1, "start", padroles, "a=a b=b start=start back=back ", "a=a b=b start=back back=start ",
       "pad_space=back"},
  };
  std::string dir = scratchdir("optstep");
  std::vector<std::string> seen;
  for (const row &r : rows) {
    SCOPED_TRACE(std::string(r.name) + " " + std::to_string(r.dir));
    seen.push_back(r.name);
    PCOPT = pc_options{};
    std::string before = r.effect();
    EXPECT_EQ(before, r.before);
    // through the screen's own rows, as the player steps it
    optscreen_reset();
    optscreen_open();
    int row = 0;
    while (row < (int)optscreen_rows().size() && settings_name(optscreen_rows()[row]) != std::string(r.name)) row++;
    ASSERT_LT(row, (int)optscreen_rows().size()) << "not on the screen";
    for (int k = 0; k < row; k++) optscreen_move(1);
    bool moved = optscreen_change(r.dir) >= 0;
    EXPECT_EQ(moved, strcmp(r.before, r.after) != 0 || *r.also || strcmp(r.name, "scaling") == 0);
    EXPECT_EQ(settings_show(optscreen_rows()[row]), r.value);
    EXPECT_EQ(r.effect(), r.after);
    // the file the screen writes as it closes: read again, the same
    std::string file = writefile(dir, "q.cfg", "# mine\nvolume = 40\n");
    pc_options set = PCOPT;
    PCOPT.config = file;
    settings_load(pc_backend{});
    PCOPT = set;
    std::string err;
    ASSERT_TRUE(settings_save(optscreen_changed(), err)) << err;
    optscreen_close();
    std::string text = readfile(file);
    EXPECT_EQ(text.compare(0, 7, "# mine\n"), 0) << text;
    if (moved) {
      EXPECT_NE(text.find(std::string(r.name) + " = " + r.value + "\n"), std::string::npos) << text;
    }
    if (*r.also) {
      EXPECT_NE(text.find(std::string(r.also).replace(std::string(r.also).find('='), 1, " = ") + "\n"), std::string::npos)
          << text;
    }
    // the lines of the player's own not changed stay as they were
    EXPECT_EQ(text.find("volume = 40") != std::string::npos, !moved || strcmp(r.name, "volume") != 0) << text;
    PCOPT = pc_options{};
    ASSERT_TRUE(parsed(text).empty());
    if (moved) {
      EXPECT_EQ(r.effect(), r.after) << "read back from the file";
    }
  }
  PCOPT = pc_options{};
  optscreen_open();
  for (int i : optscreen_rows())
    EXPECT_NE(std::find(seen.begin(), seen.end(), settings_name(i)), seen.end())
        << settings_name(i) << " is on the options screen but has no row here";
  optscreen_reset();
}
