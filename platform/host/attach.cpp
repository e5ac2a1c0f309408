// The host's side of the machine's events: what the script's and the live
// input's host verbs do once they reach the machine.
#include "platform/host/features.h"

#include <cstdio>
#include <string>

#include "platform/host/gamepad.h"
#include "platform/host/replay.h"
#include "platform/host/screenshot.h"
#include "platform/machine/backend.h"
#include "platform/machine/events.h"
#include "platform/machine/quit.h"
#include "platform/os/os.h"

static void hostevent(const pc_event &e) {
  switch (e.kind) {
    case EV_SHOT: {
      png_write_screen(e.file.c_str());
      const pc_backend *b = pc_get_backend();
      if (b && b->windowshot) b->windowshot((e.file + ".window.png").c_str());
      break;
    }
    case EV_SNAP: screenshot_take(); break;
    case EV_PAD: pad_axis(e.a, e.b); break;
    case EV_PADBUTTON: pad_button(e.a, e.b != 0); break;
    default: break;
  }
}

void host_attach() {
  pad_install();
  pc_set_host_hooks({hostevent, replay_seen});  // the result and --record follow every event
}

static void onquit() { pc_request_quit(0); }
void pc_catch_signals() { os_catch_quit(onquit); }
