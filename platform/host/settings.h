// The player's settings file: plain "name = value" lines with # comments,
// read at every start, written with every setting the first time; the
// command line overrides it for one run.
#pragma once
#include <string>
#include <vector>

#include "platform/machine/backend.h"

// The settings' command-line options (--fullscreen, --scaling MODE, ...,
// --config FILE, --no-config), called by pc_parse_options for each argument
// it does not know: the number of arguments taken (0: not ours; -1: a bad
// value, with a message in err). Each sets its PCOPT field and marks it given.
int settings_option(int argc, char **argv, int i, std::string &err);

// Applies the lines of a settings file (named file in the warnings) to PCOPT,
// except what the command line gave. An unknown name or a bad value adds one
// warning "FILE:LINE: ..." and keeps the default. A name given on more than
// one line is read from the last of them, with a warning naming them all. A
// UTF-8 byte-order mark at the start is no part of the first line.
void settings_parse(const std::string &file, const std::string &text, std::vector<std::string> &warnings);
// The whole file as first written: every setting with its comment and its
// value as PCOPT holds it now.
std::string settings_text();
// text with its "name = value" line set to value: the last line of the name,
// the one the read takes (the name's other lines go), or a line appended when
// there is none, ended as the file's lines are; the other lines, comments,
// line ends ("\n" or "\r\n") and a byte-order mark as they were.
std::string settings_replace(const std::string &text, const std::string &name, const std::string &value);
// Writes text to file through a temporary file beside it and a rename, so a
// reader never sees half a file. False with a reason in err.
bool settings_write(const std::string &file, const std::string &text, std::string &err);
// Reads at most limit bytes of a regular file; false with one reason for a
// directory, a device, an unreadable file, a longer file or one that is not text.
bool settings_read(const std::string &file, std::string &text, std::string &err, size_t limit = 65536);

// Called by main() once the options are read, with the backend it is about
// to start: the file of this run (--config FILE; else, without --no-config,
// quintrel.cfg in the backend's config folder, written first when missing)
// into PCOPT; warnings go to stderr, one line each. A backend with no config
// folder (headless) reads none unless --config names one.
void settings_load(const pc_backend &b);
// Called by the live backend at exit: the window's size kept in the file
// read at start (none when no file was read).
void settings_keep_window(int w, int h);

// ---- the options screen's list (platform/host/optscreen.h)
// The settings it lists, in the file's order, by their index in the table:
// every setting but the window's size, whose steps the table gives.
std::vector<int> settings_listed();
const char *settings_name(int i);
// Its value as the file writes it.
std::string settings_show(int i);
// One step of setting i up (dir 1) or down (-1) in PCOPT: through its values
// (round at the ends) or by its step within its range. A button set to one
// another button of its kind holds takes the other's place: the other gets
// the first's old value. False when nothing changed.
bool settings_step(int i, int dir);
// Its steps as a page's control shows them: "a|b|c" for its values, or
// "LO..HI/STEP" for a number.
std::string settings_steps(int i);
// Sets the named setting in PCOPT from a value as the file writes it; false
// (nothing changed) for an unknown name or a bad value.
bool settings_set(const std::string &name, const std::string &value);
// The settings file of this run ("" when none: --no-config, no config folder).
const std::string &settings_file();
// The named settings' values written into the run's file, the other lines as
// they were, atomically (settings_write). True with nothing to do when the run
// reads no file; false with the file and the reason in err.
bool settings_save(const std::vector<std::string> &names, std::string &err);
