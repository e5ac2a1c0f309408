// quinwintests: the Windows side of the OS seam under test (tests/win/run
// runs it under Wine), and two helpers the run needs from inside Windows.
//
//   quinwintests                 runs every case; the last line is "N passed, M failed"
//   quinwintests exedir          prints os_exedir() and whether data/ stands beside it
//   quinwintests ctrl-c READY PROGRAM ARGS...
//                                starts PROGRAM on a console of this one's, waits until
//                                the file READY is there, presses Ctrl+C on the console
//                                and returns PROGRAM's exit code
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "platform/os/os.h"
#include "tests/win/check.h"

std::vector<wincase> &wincases() {
  static std::vector<wincase> all;
  return all;
}

static int FAILED;  // checks failed in the case that runs
void winfail(const char *file, int line, const std::string &what) {
  fprintf(stdout, "  %s:%d: %s\n", file, line, what.c_str());
  FAILED++;
}

static std::wstring widen(const char *s) {
  int n = MultiByteToWideChar(CP_UTF8, 0, s, -1, nullptr, 0);
  std::wstring w(n > 0 ? n - 1 : 0, L'\0');
  if (n > 1) MultiByteToWideChar(CP_UTF8, 0, s, -1, &w[0], n);
  return w;
}

// One argument as the program's command line must quote it.
static std::wstring quoted(const std::wstring &a) {
  if (!a.empty() && a.find_first_of(L" \t\"") == std::wstring::npos) return a;
  std::wstring q = L"\"";
  size_t slashes = 0;
  for (wchar_t c : a) {
    if (c == L'\\') {
      slashes++;
      continue;
    }
    q.append(c == L'"' ? slashes * 2 + 1 : slashes, L'\\');
    slashes = 0;
    q += c;
  }
  q.append(slashes * 2, L'\\');
  return q + L"\"";
}

// The launcher itself stays: the event is the program's.
static BOOL WINAPI keepgoing(DWORD) { return TRUE; }

// (Ctrl+Break and the console closed go to the same handler; Wine sends
// neither from a program.)
static int ctrlc(int argc, char **argv) {
  if (argc < 4) return fprintf(stderr, "usage: quinwintests ctrl-c READY PROGRAM ARGS...\n"), 2;
  std::wstring ready = widen(argv[2]), line;
  for (int i = 3; i < argc; i++) line += (line.empty() ? L"" : L" ") + quoted(widen(argv[i]));
  // A console of this launcher's own, which the program joins (the game
  // attaches to its parent's): the console Wine gives a program started
  // from a shell whose output goes to files has no events to send.
  // The program's output goes where this one's went (the files the test reads).
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  HANDLE *std[] = {&si.hStdInput, &si.hStdOutput, &si.hStdError};
  DWORD which[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
  for (int i = 0; i < 3; i++) {
    *std[i] = GetStdHandle(which[i]);
    SetHandleInformation(*std[i], HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
  }
  FreeConsole();
  if (!AllocConsole()) return fprintf(stderr, "quinwintests: no console (error %lu)\n", GetLastError()), 2;
  SetConsoleCtrlHandler(keepgoing, TRUE);
  PROCESS_INFORMATION pi{};
  if (!CreateProcessW(nullptr, &line[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &si, &pi))
    return fprintf(stderr, "quinwintests: cannot start %s (error %lu)\n", argv[3], GetLastError()), 2;
  // The program says it has come where the event is meant to find it.
  while (GetFileAttributesW(ready.c_str()) == INVALID_FILE_ATTRIBUTES) {
    if (WaitForSingleObject(pi.hProcess, 20) == WAIT_OBJECT_0) {
      fprintf(stderr, "quinwintests: %s ended before it was ready\n", argv[3]);
      return 2;
    }
  }
  // (to every program on the console, as the keys are: this one keeps going)
  if (!GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0)) {
    fprintf(stderr, "quinwintests: Ctrl+C was not sent (error %lu)\n", GetLastError());
    TerminateProcess(pi.hProcess, 2);
  }
  WaitForSingleObject(pi.hProcess, INFINITE);
  DWORD code = 2;
  GetExitCodeProcess(pi.hProcess, &code);
  return (int)code;
}

int main(int argc, char **argv) {
  os_binary_stdio();
  if (argc >= 2 && !strcmp(argv[1], "exedir")) {
    std::string dir = os_exedir();
    printf("%s\n%s\n", dir.c_str(), os_filekind(dir + "/data") == OS_DIR ? "data beside" : "no data");
    return 0;
  }
  if (argc >= 2 && !strcmp(argv[1], "ctrl-c")) return ctrlc(argc, argv);
  int passed = 0, failed = 0;
  for (auto &c : wincases()) {
    FAILED = 0;
    c.run();
    printf("%s %s\n", FAILED ? "FAILED" : "ok    ", c.name);
    (FAILED ? failed : passed)++;
  }
  printf("quinwintests: %d passed, %d failed\n", passed, failed);
  return failed ? 1 : 0;
}
