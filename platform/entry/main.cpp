// The host's entry point: takes the platform's own options, sets up the
// machine and a backend, and starts the DOS program with the rest.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "game/quin.h"
#include "gfx/font.h"
#include "platform/headless/headless.h"
#include "platform/host/features.h"
#include "platform/host/live.h"
#include "platform/host/optscreen.h"
#include "platform/host/options.h"
#include "platform/host/places.h"
#include "platform/host/replay.h"
#include "platform/host/script.h"
#include "platform/host/settings.h"
#include "platform/host/unsent.h"
#include "platform/machine/backend.h"
#include "platform/machine/events.h"
#include "platform/machine/power.h"
#include "platform/machine/quit.h"
#include "platform/os/os.h"
#include "platform/pc.h"
#ifdef QUIN_NET
#include "platform/net/net.h"
#endif

// A quit asked for while the run is being set up (a signal as the settings, the
// directories or a long script are read) has no contact point of the program's
// to be taken at: the process ends here, with the code that quit would end it with.
static void endifquit() {
  if (pc_quitting()) pc_exit(0);
}

// After the program's own line for a fatal error ("Can't open GD file:
// mwall.gd"), which names only the file: where the data set was looked for,
// when it is not there.
static void nodatanote() {
  if (PC_EXITCODE != 1) return;
  std::string why = places_nodata();
  if (!why.empty()) fprintf(stderr, "quintrel: %s\n", why.c_str());
}

int main(int argc, char **argv) {
  os_binary_stdio();
#ifdef QUIN_NET
  // the world table's sender, started by a game of this program (platform/net/net.h)
  if (net_is_sender(argc, argv)) return net_send(argv[2], argv[3]);
  net_install();
#endif
  std::vector<std::string> args;
  std::string err;
  bool help, version;
  if (!pc_parse_options(argc, argv, args, err, help, version)) {
    fprintf(stderr, "quintrel: %s\n", err.c_str());
    return 2;
  }
  if (help) {
    fputs(PC_HELP, stdout);
    return 0;
  }
  if (version) {
    puts(PC_VERSION);
    return 0;
  }
  pc_catch_signals();
  atexit(nodatanote);
  // The backend's rules decide where the saves and the settings are.
  const pc_backend &backend = PC_HEADLESS ? headless_backend() : live_backend();
  places_settle(backend);
  settings_load(backend);
  // --replay: the run as the file recorded it (arguments, seed, saves)
  if (!replay_setup(backend, args, err)) {
    fprintf(stderr, "quintrel: %s\n", err.c_str());
    return 2;
  }
  std::string note;
  if (!pc_check_dirs(err, note)) {
    fprintf(stderr, "quintrel: %s\n", err.c_str());
    return 1;
  }
  if (!note.empty()) fprintf(stderr, "quintrel: %s\n", note.c_str());
  pc_reset();
  host_attach();
  endifquit();
  optscreen_font(FONT);  // the window's options screen speaks in the game's letters
  if (PC_HEADLESS) {
    if (!headless_start(err)) {
      fprintf(stderr, "quintrel: %s\n", err.c_str());
      return 2;
    }
  } else if (!live_start(err)) {
    fprintf(stderr, "quintrel: %s\n", err.c_str());
    return 1;
  } else if (!script_queue(err)) {
    fprintf(stderr, "quintrel: %s\n", err.c_str());
    return 2;
  } else if (!replay_playing()) {
    unsent_send();  // what an earlier run could not send, while this one plays
  }
  // the game's hooks: the `dump` verb, and closing the window as the player's quit
  pc_set_dump_hook(dumpstate);
  pc_set_quit_hook(playerquit);
  // the replay's events, or this run's recording; either way its end is the replay's
  replay_start(args);
  if (PC_HEADLESS) endifquit();  // (a live backend takes it at the program's first contact point)
  std::vector<char *> av;
  for (auto &a : args) av.push_back(&a[0]);
  av.push_back(nullptr);
  if (!PC_HEADLESS) live_run(dosmain, (int)args.size(), av.data());
  dosmain((int)args.size(), av.data());
  pc_exit(0);
}
