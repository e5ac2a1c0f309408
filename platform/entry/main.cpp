// The host's entry point: takes the platform's own options, sets up the
// machine and a backend, and starts the DOS program with the rest.
#include <cstdio>
#include <string>
#include <vector>

#include "game/quin.h"
#include "platform/headless/headless.h"
#include "platform/host/features.h"
#include "platform/host/live.h"
#include "platform/host/options.h"
#include "platform/host/places.h"
#include "platform/host/script.h"
#include "platform/host/settings.h"
#include "platform/machine/events.h"
#include "platform/machine/power.h"
#include "platform/os/os.h"
#include "platform/pc.h"

int main(int argc, char **argv) {
  os_binary_stdio();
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
  // The backend's rules decide where the saves and the settings are.
  const pc_backend &backend = PC_HEADLESS ? headless_backend() : live_backend();
  places_settle(backend);
  settings_load(backend);
  std::string note;
  if (!pc_check_dirs(err, note)) {
    fprintf(stderr, "quintrel: %s\n", err.c_str());
    return 1;
  }
  if (!note.empty()) fprintf(stderr, "quintrel: %s\n", note.c_str());
  pc_catch_signals();
  pc_reset();
  host_attach();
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
  }
  // the game's hooks: the `dump` verb, and closing the window as the player's quit
  pc_set_dump_hook(dumpstate);
  pc_set_quit_hook(playerquit);
  std::vector<char *> av;
  for (auto &a : args) av.push_back(&a[0]);
  av.push_back(nullptr);
  if (!PC_HEADLESS) live_run(dosmain, (int)args.size(), av.data());
  dosmain((int)args.size(), av.data());
  pc_exit(0);
}
