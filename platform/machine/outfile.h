// Output files the player names: --audio-out's sound, --record's session, the
// `dump` and `shot` targets and the screenshots. Each is opened without ever
// blocking and refused when what stands at its name is not a regular file;
// every write and the close are checked. An output that fails is one line on
// stderr, "quintrel: cannot write WHAT FILE: REASON", its partial file is
// removed, the rest of the run goes on, and the run then ends with exit code
// PC_EXIT_OUTPUT where it would have ended well.
#pragma once
#include <cstdio>
#include <string>

// The exit code of a run an output of which failed, in place of 0 (the
// player's quit), 3 (--max-ticks) or 5 (a script used up).
constexpr int PC_EXIT_OUTPUT = 7;

// Opens path for writing, binary, made or emptied, unbuffered (a failed write
// is seen at the call that failed, with its reason). what names the output in
// the line: "the sound", "the dump". Null, the line said, when it is refused.
// Called by the WAV writer, the dump and shot verbs, the screenshot key and
// --record as each output starts.
FILE *pc_out_open(const std::string &path, const char *what);
// Whether everything written to f so far reached the file. Called by a writer
// right after its writes; false once they failed: the line said, the file
// removed and f closed (the caller drops it).
bool pc_out_check(FILE *f);
// Fails f with a reason of the writer's own (a PNG it could not make): the
// line, the file removed, f closed.
void pc_out_fail(FILE *f, const std::string &why);
// Closes f, checked; false (the line said, the file removed) when anything
// written to it failed.
bool pc_out_close(FILE *f);
// fn runs as pc_exit ends the program, before it settles the exit code: a
// writer's last block and its close (the mixer's last sound). Called by the
// mixer once.
void pc_out_atend(void (*fn)());
// The exit code of a run that would end with code: PC_EXIT_OUTPUT in place of
// 0, 3 or 5 when an output of this run has failed. Called by pc_exit, and by a
// writer whose output ends after that (in a backend's shutdown), to settle
// PC_EXITCODE anew.
int pc_out_code(int code);
// Called by pc_exit: the writers' last blocks (pc_out_atend), then
// pc_out_code(code). An output still open then is its writer's to close.
int pc_out_finish(int code);
