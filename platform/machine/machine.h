// Inside the virtual PC: what its own parts and its devices (machine/,
// sound/) share. Not for the DOS program, the host or the backends.
#pragma once
#include <cstdint>
#include <string>

#include "platform/machine/backend.h"
#include "platform/machine/clock.h"
#include "platform/machine/device.h"
#include "platform/machine/events.h"
#include "platform/machine/options.h"
#include "platform/machine/power.h"
#include "platform/machine/quit.h"
#include "platform/pc.h"

// ---- the clock (clock.cpp): every contact point brings it up to date and
// handles what fell due
extern int64_t NOW;
void pc_contact(const char *what);  // sync time, deliver due events, watchdog
void pc_contact_port(int port);     // the same for an access to a port (the watchdog names it)
bool pc_live();                      // a real-time backend is attached
void pc_wait_until(int64_t t);  // waits, delivering what falls due, until the clock reaches t
void pc_set_irq0_next(int64_t t);
bool pc_exiting();     // pc_exit has begun (a quit asked for then ends the program at once)
bool pc_sound_busy();  // a clock user still plays something (pc_exit lets it finish)
void clock_reset();
void clock_poweron();   // the first timer interrupt and retrace, once PIT and VGA are reset
void clock_retrace_moved();  // the VGA's retrace timing changed

// ---- the options, and the backend attached (clock.cpp); HAVE_BACKEND false: none
extern pc_backend BACKEND;
extern bool HAVE_BACKEND;

// ---- the event queue (events.cpp)
extern int64_t EVENTS_AT;  // the first queued event's tick as machine time (INT64_MAX: none), kept by events.cpp
int64_t events_next();  // when the first queued event falls due (INT64_MAX: none)
// The latest tick a live backend's event was queued for (INT64_MIN / 2: none):
// a quit the host asks for goes in behind it.
int64_t events_lastlive();
void events_apply_next();  // takes the first queued event and applies it
bool events_empty();
void events_polled();  // the program polled the buttons (INT 33h function 3): a held release may go
void events_reset();

// ---- ports (ports.cpp)
void ports_reset();

// ---- the BIOS (bios.cpp) and the counters it keeps
extern pc_stats STATS;
void bios_install();
void bios_set_mouse_vector();
bool pc_vector1c_is_bios();
void pc_count_eoi();

// ---- the devices, each reset by pc_reset
void heap_reset();
void pit_reset();
void pit_install();
int64_t pit_next_irq(int64_t after);  // first IRQ 0 strictly after `after`
void vga_reset();
void vga_install();
void vga_setmode(int mode);
int vga_mode();
void text_clear();  // the text screen blank, the cursor home: INT 10h's switch to mode 3
int64_t vga_next_edge(int64_t after);  // next retrace start or end after `after`
int64_t vga_next_start(int64_t after);  // next retrace start after `after`
bool vga_retrace_at(int64_t t);  // whether a retrace is in progress at t, worked out afresh (tests)
void kbd_reset();
void mouse_reset();
void mouse_poweron();
void mouse_int33(REGS16 *r);
bool mouse_present();
void pc_install_devices();

// ---- files (runtime.cpp)
// The save directory (--save, else --data) and the host path of a file in it
// as it stands, whatever it is (pc_savefile looks at it itself).
const std::string &savedir();
std::string saveplace(const char *name);
