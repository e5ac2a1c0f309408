// Inside the virtual PC: what its own parts share. Not for the DOS program.
#pragma once
#include <cstdint>
#include <string>

#include "platform/host.h"
#include "platform/pc.h"

// The clock: every contact point brings it up to date and handles what fell due.
extern int64_t NOW;
void pc_contact(const char *what);  // sync time, deliver due events, watchdog
bool pc_live();                      // a real-time backend is attached

// Parts of the machine, each reset by pc_reset.
void heap_reset();
void pit_reset();
int64_t pit_next_irq(int64_t after);  // first IRQ 0 strictly after `after`
void vga_reset();
void vga_setmode(int mode);
int vga_mode();
int64_t vga_next_edge(int64_t after);  // next retrace start or end after `after`
int64_t vga_next_start(int64_t after);  // next retrace start after `after`
void kbd_reset();
void mouse_reset();
void mouse_int33(REGS16 *r);
bool mouse_present();
void bios_install();
void png_write_screen(const char *file);
void mouse_state(int *x, int *y, int *buttons);
void pc_set_irq0_next(int64_t t);
void pc_count_eoi();
const pc_backend *pc_get_backend();
void pc_wait_until(int64_t t);  // waits, delivering what falls due, until the clock reaches t
void pc_install_devices();
void pit_install();
void vga_install();
void bios_set_mouse_vector();
bool pc_vector1c_is_bios();
void mouse_poweron();
// The save directory (--save, else --data) and the host path of a file in it
// as it stands, whatever it is (pc_savefile looks at it itself).
const std::string &savedir();
std::string saveplace(const char *name);
// Replaces the file at path whole, as pc_savefile does in the save directory
// (a link followed, a new file of its own name, the old mode, flushed, renamed
// over it): null when done, else "PATH: REASON". Called by pc_savefile and by
// the settings file's writer.
const char *replace_file(const std::string &path, const void *data, size_t n);
