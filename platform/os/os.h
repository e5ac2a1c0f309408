// The operating system's seam: the few calls the host needs that differ
// between systems, in one header, with one file for each system (posix.cpp,
// windows.cpp). Everything else of the host is portable C++. Paths are UTF-8 and
// use '/', which every system takes.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>

// The folder the running program lies in ("" when it cannot be told).
// Called by places_settle, to find the data set beside an install.
std::string os_exedir();

// The per-user folders this program keeps its saves and its settings in:
// $XDG_DATA_HOME/quintrel95 (~/.local/share/quintrel95) and
// $XDG_CONFIG_HOME/quintrel95 (~/.config/quintrel95); "" with no home at all.
// Called by the live backends' savehome and confighome.
std::string os_datahome();
std::string os_confighome();

// What stands at a path (links followed): nothing, a plain file, a
// directory, or something else (a FIFO, a device, a socket).
enum os_kind { OS_NONE, OS_FILE, OS_DIR, OS_OTHER };
os_kind os_filekind(const std::string &path);
// Whether something stands at path itself, a link not followed (a dangling
// link counts, and so does a path that cannot be looked at).
bool os_exists(const std::string &path);
// Makes dir and its parents; false when it cannot be made.
bool os_mkdirs(const std::string &dir);
// Whether the program may write at path (a file: change it; a directory:
// make files in it). Empty when it may, else why not.
std::string os_cannotwrite(const std::string &path, bool dir);
// The last failed call's reason, in words.
std::string os_lasterror();

// Reads a plain file of at most limit bytes whole, without ever blocking on
// something else put in its place (a FIFO). False with err ("PATH: REASON")
// when it cannot; too long a file is "too long for WHAT", with the limit.
bool os_readsmall(const std::string &path, std::string &text, std::string &err, size_t limit, const char *what);
// Replaces the file at path whole, so that it is always the old or the new
// whole file: a new file is made beside it under a name of its own
// (TARGET.new-PID-SERIAL-XXXXX, never following a link planted there), given
// the old file's mode, written and renamed over it. OS_FOLLOW: a link at path
// is followed to its target, which is replaced (the link stays); without it
// the link itself is replaced. OS_DURABLE: the new file and the folder are
// flushed to the disk before it returns. Such new files left by a writer
// that was killed (its process gone) are removed first. Where no file can be
// made in that folder, the old one is rewritten in place when it may be
// written. Returns null when done, else "PATH: REASON"; the old file is then
// as it was. Called by pc_savefile (the swap files: neither flag), by
// pc_updatesave (the score file) and by the settings writer (both flags).
enum { OS_FOLLOW = 1, OS_DURABLE = 2 };
const char *os_replace_file(const std::string &path, const void *data, size_t n, int how = OS_FOLLOW | OS_DURABLE);

// Opens an output file the player named (--audio-out, --record, a dump, a
// shot, a screenshot) for writing in binary, made when missing and emptied
// when there, without ever blocking: what is not a regular file at path (a
// directory, a FIFO, a device, a socket) is refused, never opened for long,
// but for the system's null device (/dev/null: the output thrown away); a
// link is followed. Returns the stream, else null with err "PATH: REASON"
// ("not a regular file", "a directory is in the way", the system's words).
// Called by pc_out_open, the one opener of such files.
FILE *os_create(const std::string &path, std::string &err);
// Removes the regular file at path (nothing else: not a device, not what a
// link names); false when there is none or it cannot. Called by pc_out_* for
// an output whose writing failed.
bool os_remove(const std::string &path);

// An advisory lock that programs sharing a folder take round a read and
// rewrite of one of its files, so that two never interleave: waits at most
// timeout_ms for it and returns it, or null when it could not be had in time
// (or the folder cannot be opened, or the system keeps no such locks); the
// caller then goes on without it. The lock is on the folder the file (its
// links followed) lies in, not the file, which a rewrite replaces; it leaves
// nothing on the disk and is let go by os_unlock or when the process ends.
// Called by pc_updatesave round the score file's read and rewrite.
struct os_lock;
os_lock *os_lockfile(const std::string &path, int timeout_ms);
void os_unlock(os_lock *lock);  // null: nothing

// The console's quit signals (POSIX: SIGTERM, SIGINT, SIGHUP as the terminal
// closes, SIGQUIT) call fn, which must be safe in a signal handler; and a
// write to a standard output whose reader is gone (a closed pipe) is a failed
// write, never the end of the process (POSIX: SIGPIPE ignored). Called by
// main() before the backend starts, so a window library leaves them to us.
void os_catch_quit(void (*fn)());
// Standard input and output carry bytes unchanged (no line-end translation).
// Called by main() first of all.
void os_binary_stdio();

// Sleeps ms milliseconds of real time. Called by pc_exit as it lets the
// queued sound play out.
void os_sleep_ms(int ms);
// t as the player's local time, and as UTC.
void os_localtime(time_t t, struct tm *tm);
void os_utctime(time_t t, struct tm *tm);
