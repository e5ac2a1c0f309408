// Quits the host asks for: a signal, the window destroyed from outside, the
// display lost. The machine takes them at its next contact point.
#pragma once
#include <atomic>

// The host wants the program to end the player's way (the quit hook, as when
// the window is closed). Safe from a signal handler and from any thread; the
// machine takes it at its next contact point as a quit event. A nonzero code
// is the exit code that quit then ends with (6 for a lost display).
void pc_request_quit(int code);
// Called by the machine at each contact point: whether a quit was asked for
// since the last call. A plain load first, so the common answer (nothing
// asked) costs neither a call nor a locked exchange.
extern std::atomic<int> PC_QUIT_ASKED;  // set by pc_request_quit (quit.cpp)
inline bool pc_quit_asked() {
  return PC_QUIT_ASKED.load(std::memory_order_relaxed) != 0 && PC_QUIT_ASKED.exchange(0) != 0;
}
// Whether the host has asked for a quit at all, or the program has begun to
// end (it stays so): a backend's own hold on the machine (a hidden window's
// pause) lets go then.
bool pc_quitting();
// Called by pc_exit as the program begins to end.
void pc_leaving();
// The code asked for with the quit (0 when none): pc_exit ends a quit with it.
int pc_quit_code();
