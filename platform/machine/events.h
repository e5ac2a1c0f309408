// Input events and the hooks they reach: what the backends' input, the
// script loader, the entry point and the tests give the machine.
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "platform/machine/clock.h"

// EV_SNAP: the host's screenshot key; EV_PAD: a gamepad axis (a: pad_axisname
// index, b: -32768..32767); EV_PADBUTTON: a gamepad button (a: pad_buttonname
// index, b: 1 down, 0 up). See platform/host/gamepad.h. EV_SHOT, EV_SNAP,
// EV_PAD and EV_PADBUTTON are the host's: the machine hands them to the host
// hook (pc_set_host_hook) and does nothing else with them.
enum pc_evkind { EV_KEY, EV_MOUSE, EV_DOWN, EV_UP, EV_QUIT, EV_SHOT, EV_DUMP, EV_SNAP, EV_PAD, EV_PADBUTTON };
struct pc_event {
  int64_t tick;      // script tick (5 ms) at which it reaches the program
  pc_evkind kind;
  int a = 0, b = 0;  // key: ascii, scan; mouse: x, y; down/up: bits
  std::string file;  // shot / dump target
  int64_t held = -1;  // a live release held for a poll: the tick it goes in at once one has read the press
};
// Queue an event: it is applied at the first 5 ms boundary at or after its
// tick, never in the middle of one, so a logged session replays exactly.
// Called by the live backends' pump for each host event (on the program's
// thread), and by the tests.
void pc_post(const pc_event &e);
// Queues an event a live backend took from the host: one the machine would
// take late goes in at its next boundary, strictly ahead, for one due now
// would reach the program in the middle of what it does between two waits,
// where a headless replay of it would not; a press and a release taken late
// together stay two ticks apart, and a release waits (at most 100 ms) until
// the program has polled the buttons once with the press on, so a quick click
// is never lost. --record keeps each as it reached the program. Called by the
// live backends' pump (the window's and the page's) on the program's thread.
// Returns the tick it is queued at.
int64_t pc_post_live(pc_event e);
// Queues many at once (a whole script), as if posted one by one in their
// order, in O(n log n). Called once by the script loader before the program
// starts.
void pc_post_all(std::vector<pc_event> events);
// The keyboard buffer and the mouse as the devices hold them. pc_key puts a
// key straight into the BIOS buffer, pc_mouse_set the position (640 x 200) and
// buttons; both are called by the machine when it applies an input event, by
// the host's gamepad mapping, and by the tests and the benchmark.
// pc_mouse_present (a driver loaded or not) and pc_keys_clear are called by
// the tests and the benchmark at set-up.
void pc_key(int ascii, int scan);
void pc_mouse_set(int x, int y, int buttons);
void pc_mouse_present(bool yes);
void pc_keys_clear();
// The mouse driver's position (640 x 200) and buttons now. Called by the
// host's gamepad mapping and by the machine as it applies a mouse event.
void mouse_state(int *x, int *y, int *buttons);

// ---- hooks -------------------------------------------------------------------
// Installed by the entry point before the program starts (the program itself
// never sees this file), and by tests. dump: writes the game state as
// name=value lines (the `dump` verb). quit: the player closed the window;
// called at a contact point. It may return, having put the quit off to a
// moment of its own. pc_reset removes both.
void pc_set_dump_hook(void (*fn)(FILE *f));
void pc_set_quit_hook(void (*fn)());
// What the `dump` verb writes, now. Called by the verb and by the browser
// page's read-only hook, at a contact point or while the program waits.
void pc_dump(FILE *f);
// The host's side of the events (platform/host/attach.cpp): host(e) applies
// an event of the host's kinds (EV_SHOT, EV_SNAP, EV_PAD, EV_PADBUTTON);
// seen(e, tick) is told of every event as it reaches the machine, at that
// tick, before it is applied (--record). Either may be null. Set by
// host_attach; pc_reset removes them.
struct pc_hosthooks {
  void (*host)(const pc_event &e);
  void (*seen)(const pc_event &e, int64_t tick);
};
void pc_set_host_hooks(const pc_hosthooks &h);
