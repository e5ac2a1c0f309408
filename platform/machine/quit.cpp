// Quits the host asks for: the console's signals, the window destroyed, the
// display lost. Each is taken by the machine at its next contact point and
// goes the player's way out, like closing the window.
#include <atomic>

#include "platform/machine/quit.h"

// Lock-free atomics: safe in a signal handler and from any thread.
static std::atomic<int> ASKED{0};
static std::atomic<int> QUITCODE{0};
static std::atomic<int> EVER{0};

void pc_request_quit(int code) {
  if (code) QUITCODE.store(code);
  EVER.store(1);
  ASKED.store(1);
}

bool pc_quitting() { return EVER.load() != 0; }

void pc_leaving() { EVER.store(1); }

// Called at every contact point: a plain load first, so the common answer
// (nothing asked) costs no locked exchange.
bool pc_quit_asked() { return ASKED.load(std::memory_order_relaxed) != 0 && ASKED.exchange(0) != 0; }

int pc_quit_code() { return QUITCODE.load(); }
