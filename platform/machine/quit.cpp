// Quits the host asks for: the console's signals, the window destroyed, the
// display lost. Each is taken by the machine at its next contact point and
// goes the player's way out, like closing the window.
#include <atomic>

#include "platform/machine/quit.h"

// Lock-free atomics: safe in a signal handler and from any thread.
std::atomic<int> PC_QUIT_ASKED{0};
static std::atomic<int> QUITCODE{0};
static std::atomic<int> EVER{0};

void pc_request_quit(int code) {
  if (code) QUITCODE.store(code);
  EVER.store(1);
  PC_QUIT_ASKED.store(1);
}

bool pc_quitting() { return EVER.load() != 0; }

void pc_leaving() { EVER.store(1); }

int pc_quit_code() { return QUITCODE.load(); }
