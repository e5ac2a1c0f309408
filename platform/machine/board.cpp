// The board: the machine at power-on, every part reset and the devices in
// their slots (the machine's own and the sound card's).
#include <cstring>

#include "platform/machine/machine.h"
#include "platform/sound/sound.h"

void pc_reset() {
  ports_reset();
  clock_reset();
  events_reset();
  STATS = pc_stats{};
  HAVE_BACKEND = false;
  BACKEND = pc_backend{};
  memset(MEM, 0, sizeof MEM);
  heap_reset();
  pit_reset();
  vga_reset();
  clock_poweron();
  STATS.video_mode = vga_mode();
  kbd_reset();
  mouse_poweron();
  bios_install();
  pc_install_devices();
}

// The devices on the board: the timer, the VGA and the sound card's. The
// host's own (the gamepad's mapping) come with host_attach.
void pc_install_devices() {
  pit_install();
  vga_install();
  sound_devices_install();
}
