// The screenshot key (PrintScreen; the script's `screenshot` verb): the
// screen as the DAC shows it, 320 x 200 scaled x3 with sharp pixels, as a PNG
// in screenshots/ under the save directory, named by date and time.
#pragma once
#include <cstdint>
#include <string>

// Called when an EV_SNAP event reaches the machine. Prints one line naming
// the file; a directory that cannot be made or a file that cannot be written
// is one warning line on stderr, and the game goes on (a file not written is
// an output that failed: platform/machine/outfile.h). Returns the file, ""
// when none was written.
std::string screenshot_take();
// The `shot` verb: the screen as it is, 320 x 200, as a PNG at file; a file
// that cannot be written is one line on stderr, as for every output.
void png_write_screen(const char *file);
// A w x h RGB picture as a PNG at file, one of the player's outputs (what
// names it in the line when it fails: "the shot"). False when it was not
// written. Called by the two above, and fit for a backend's window shots.
bool shot_write_rgb(const std::string &file, const uint8_t *rgb, int w, int h, const char *what);
