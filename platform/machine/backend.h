// What a backend gives the machine: the one place a port starts. A backend
// (platform/<name>/) fills a pc_backend and attaches it; the machine calls
// nothing else of it and never asks which one runs. docs/backends.md says
// what a new backend implements, with each backend's features side by side.
#pragma once
#include <cstdint>
#include <ctime>
#include <string>

// Every entry is called on the program's thread, by the machine, unless it
// says otherwise. REQUIRED entries must be set; the rest may be null, and
// the comment says what null means.
struct pc_backend {
  // REQUIRED. The backend's name ("headless", "sdl", "web"): for messages
  // and the tests, never for a decision.
  const char *name;

  // ---- time
  // REQUIRED. Wait until the machine's clock reaches t (a live backend
  // sleeps; the headless one returns at once and the clock jumps). Called by
  // hlt() and the machine's own waits, each time with the next moment
  // something falls due.
  void (*wait_until)(int64_t t);
  // Real time (PIT periods since the backend was attached, when the
  // machine's clock stands at 0). Null: the backend runs on the virtual clock
  // alone (headless). A backend with it is live: a program that polls a long
  // while without waiting has its clock caught up with real time, and pc_exit
  // waits for the queued sound. Called then, and by the backend's own input.
  int64_t (*now)();
  // REQUIRED. The time of day in seconds since 1970, which the program
  // seeds its random generator with (the headless backend gives --seed).
  // Called once, by timeofday(), unless --seed was given.
  uint32_t (*timeofday)();
  // REQUIRED. The date and time now as the player's calendar has it, for the
  // screenshots' names (the headless backend: --seed's moment moved on by the
  // virtual clock, in UTC, so a replay names its shots alike). Called by the
  // screenshot key.
  void (*calendar)(struct tm *tm);

  // ---- the program's surroundings
  // The host's environment variable name (nullptr when unset). Null: the
  // program sees only what --env gave. Called once, by the Sound Blaster
  // bring-up (BLASTER), after --env.
  const char *(*getenv)(const char *name);
  // Where the player's saves and the settings file go when the command line
  // does not say ("" for none: saves stay beside the data, no settings file
  // is read). Null is "". Called by main() before the machine starts, through
  // places_settle and settings_load.
  std::string (*savehome)();
  std::string (*confighome)();
  // A save file's read and rewrite where the files are a copy of a store
  // that other runs share (the page's, in the browser's storage): hold true
  // takes the store's lock and brings the file at path in from it as it is
  // now; hold false, after the rewrite, waits until the new file is in the
  // store and lets the lock go. Null: the files are the store (a lock on the
  // folder is enough). Called by pc_updatesave inside the folder's lock.
  void (*save_hold)(const char *path, bool hold);

  // ---- input
  // Collect host input into pc_post_live. Called after every wait.
  void (*pump)();
  // The same at every contact point between two waits (port I/O, INT 33h,
  // kbhit), so input reaches a program that polls. Null: input is taken
  // only after waits.
  void (*poll)();
  // Whether every input the run will ever see is already queued (a script):
  // a wait for the player's key with nothing left queued then ends the run
  // with exit code 5 instead of waiting for ever.
  bool scripted;

  // ---- picture
  // Called at every vertical retrace start while mode 13h is on: fb is
  // 320 x 200 indices, dac 768 six-bit values, both valid only for the call.
  // Null: nothing is shown.
  void (*present)(const uint8_t *fb, const uint8_t *dac);
  // Mode switch: 0x13 graphics (open/show the window), 0x03 text (close it).
  // Called by the video BIOS when the program sets a mode. Null: nothing.
  void (*video_mode)(int mode);
  // The text screen changed in text mode (the switch to it, the program's
  // output through pc_print: the credits): cells are 80 x 25 pairs of
  // character and attribute as at B800h:0000, cursor the cell the cursor is
  // on (row * 80 + column); both valid only for the call. Null: not shown.
  void (*text)(const uint8_t *cells, int cursor);
  // Writes what the window shows now as a PNG. Null: there is no window.
  // Called by the `shot` verb beside the screen's own shot.
  void (*windowshot)(const char *file);

  // ---- sound
  // Mixed sound, interleaved stereo 16 bit at rate. Null: silent (no device).
  // Called by the mixer each time it has rendered a batch.
  void (*audio)(const int16_t *stereo, int frames, int rate);
  // Milliseconds of sound still queued. Null: none. Called by pc_exit while
  // it lets the sound play out.
  int (*audio_queued_ms)();
  // Whether the program's sound reaches anyone (a device, a WAV file). Null:
  // nobody hears it. Called by the quit, which lets the farewell tune play
  // out only then.
  bool (*sound_heard)();

  // ---- the end
  // Close the window and the audio device. Called once, by pc_exit, with
  // PC_EXITCODE set; it may end the process itself. Null: nothing to close.
  void (*shutdown)();
};
// Attaches the backend (its REQUIRED entries set). Called by a backend's
// start (headless_start, sdl_start, the page's live_start) before the program
// runs, and by the tests and the benchmark.
void pc_set_backend(const pc_backend &b);
// The backend attached, or null. Called by the host's services that follow
// its rules (the screenshot's name, the sound's end).
const pc_backend *pc_get_backend();
// The code the program is ending with, set by pc_exit before the backend's
// shutdown; the SDL backend, which ends the process itself, exits with it.
extern int PC_EXITCODE;
