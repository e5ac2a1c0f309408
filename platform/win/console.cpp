// The game is a windowed (GUI) program, so starting it from the Start menu or
// Explorer opens no console window. Started from a console (cmd, PowerShell,
// a terminal), it joins that console as a console program would: --help,
// --version, the credits and its messages are written there, and Ctrl+C,
// Ctrl+Break and closing the console reach it as the player's quit
// (os_catch_quit), as a terminal's signals do on other systems. A stream the
// parent handed over already (output sent to a file or a pipe) stays as it is.
//
// This runs before main(), as the C library's streams are first set up.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <io.h>

namespace {

bool given(DWORD which) {
  HANDLE h = GetStdHandle(which);
  return h && h != INVALID_HANDLE_VALUE && GetFileType(h) != FILE_TYPE_UNKNOWN;
}

// One stream onto the console, and the system's handle with it, so that
// whatever asks the system for the standard handle finds the same.
void toconsole(FILE *f, DWORD which) {
  if (!freopen("CONOUT$", "w", f)) return;
  setvbuf(f, nullptr, f == stderr ? _IONBF : _IOLBF, BUFSIZ);
  SetStdHandle(which, (HANDLE)_get_osfhandle(_fileno(f)));
}

// The console's own code page, put back as the program ends: the console is
// the player's, and outlives the game.
UINT OLDCP;
void giveback() { SetConsoleOutputCP(OLDCP); }

struct attach {
  attach() {
    bool out = given(STD_OUTPUT_HANDLE), err = given(STD_ERROR_HANDLE);
    if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;  // not started from a console
    if (out && err) return;
    OLDCP = GetConsoleOutputCP();
    if (OLDCP && SetConsoleOutputCP(CP_UTF8)) atexit(giveback);  // the program writes UTF-8
    if (!out) toconsole(stdout, STD_OUTPUT_HANDLE);
    if (!err) toconsole(stderr, STD_ERROR_HANDLE);
  }
} ATTACHED;

}  // namespace
