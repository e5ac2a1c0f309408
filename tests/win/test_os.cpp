// The OS seam on Windows (platform/os/windows.cpp): names in UTF-8 reach the
// system as the same UTF-16 names, what stands at a path, folders made, the
// table replaced whole or refused, small files read, the streams binary, the
// per-user folder, the program's own folder, the calendar.
//
// Every case works in a scratch folder of its own under the system's
// temporary folder, whose name itself is not ASCII.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include "platform/os/os.h"
#include "tests/win/check.h"

namespace {

std::string utf8(const std::wstring &w) {
  int n = WideCharToMultiByte(CP_UTF8, 0, w.c_str(), (int)w.size(), nullptr, 0, nullptr, nullptr);
  std::string s((size_t)n, '\0');
  WideCharToMultiByte(CP_UTF8, 0, w.c_str(), (int)w.size(), &s[0], n, nullptr, nullptr);
  return s;
}

std::string slashes(std::string s) {
  for (auto &c : s)
    if (c == '\\') c = '/';
  return s;
}

// A new folder for one case: its name in UTF-16 and in the host's UTF-8 with '/'.
struct scratch {
  std::wstring w;
  std::string u;
  HANDLE pipeserver = INVALID_HANDLE_VALUE;
  ~scratch() {
    if (pipeserver != INVALID_HANDLE_VALUE) CloseHandle(pipeserver);
  }
  // A named pipe of the case's (a FIFO's kin), as the host names it.
  std::string pipe() {
    std::wstring name = L"\\\\.\\pipe\\quinwin-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                        std::to_wstring((uintptr_t)this);
    if (pipeserver == INVALID_HANDLE_VALUE)
      pipeserver = CreateNamedPipeW(name.c_str(), PIPE_ACCESS_DUPLEX, PIPE_TYPE_BYTE, PIPE_UNLIMITED_INSTANCES,
                                    4096, 4096, 0, nullptr);
    return slashes(utf8(name));
  }
  explicit scratch(const wchar_t *name) {
    wchar_t tmp[MAX_PATH];
    GetTempPathW(MAX_PATH, tmp);
    static unsigned serial;
    w = std::wstring(tmp) + L"quinwin-試験-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
        std::to_wstring(++serial) + L"-" + name;
    CreateDirectoryW(w.c_str(), nullptr);
    u = slashes(utf8(w));
  }
};

void putw(const std::wstring &path, const std::string &bytes, bool readonly = false) {
  HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  DWORD n = 0;
  WriteFile(h, bytes.data(), (DWORD)bytes.size(), &n, nullptr);
  CloseHandle(h);
  if (readonly) SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY);
}

// The file's bytes as the system reads them by its UTF-16 name ("(none)" when it cannot).
std::string getw(const std::wstring &path) {
  HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return "(none)";
  std::string s;
  char buf[4096];
  DWORD n;
  while (ReadFile(h, buf, sizeof buf, &n, nullptr) && n) s.append(buf, n);
  CloseHandle(h);
  return s;
}

// The names in a folder, but . and ..
std::vector<std::wstring> names(const std::wstring &dir) {
  std::vector<std::wstring> v;
  WIN32_FIND_DATAW f;
  HANDLE h = FindFirstFileW((dir + L"\\*").c_str(), &f);
  if (h == INVALID_HANDLE_VALUE) return v;
  do {
    std::wstring n = f.cFileName;
    if (n != L"." && n != L"..") v.push_back(n);
  } while (FindNextFileW(h, &f));
  FindClose(h);
  return v;
}

bool isdirw(const std::wstring &p) {
  DWORD a = GetFileAttributesW(p.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

// The manifest's code page is what lets fopen take the host's UTF-8 names.
WINCASE(TheProgramsCodePageIsUtf8) { EXPECT_SAME(GetACP(), (UINT)CP_UTF8) << "the manifest's activeCodePage"; }

WINCASE(Utf8NamesAreTheSystemsUtf16Names) {
  scratch s(L"names");
  // made through the seam, seen by the system under the UTF-16 name
  CHECK(os_mkdirs(s.u + "/データ/セーブ"));
  CHECK(isdirw(s.w + L"\\データ\\セーブ"));
  // made by the system, seen through the seam
  CreateDirectoryW((s.w + L"\\ゲーム").c_str(), nullptr);
  EXPECT_SAME(os_filekind(s.u + "/ゲーム"), OS_DIR);
  putw(s.w + L"\\ゲーム\\standard.pd", "palette");
  EXPECT_SAME(os_filekind(s.u + "/ゲーム/standard.pd"), OS_FILE);
  // written through the seam, read by the system; and read as the program reads (fopen)
  std::string table = s.u + "/データ/セーブ/quintrel.sco";
  CHECK(os_replace_file(table, "ten rows", 8) == nullptr);
  EXPECT_SAME(getw(s.w + L"\\データ\\セーブ\\quintrel.sco"), "ten rows");
  FILE *f = fopen(table.c_str(), "rb");
  CHECK(f) << table;
  char buf[16] = {};
  if (f) {
    EXPECT_SAME(fread(buf, 1, sizeof buf, f), (size_t)8);
    fclose(f);
  }
  EXPECT_SAME(std::string(buf), "ten rows");
  std::string text, err;
  CHECK(os_readsmall(s.u + "/ゲーム/standard.pd", text, err, 100, "a test file")) << err;
  EXPECT_SAME(text, "palette");
}

WINCASE(WhatStandsAtAPath) {
  scratch s(L"kinds");
  putw(s.w + L"\\f", "x");
  struct {
    std::string path;
    os_kind kind;
    bool exists;
  } cases[] = {
      {s.u + "/f", OS_FILE, true},
      {s.u, OS_DIR, true},
      {s.u + "/", OS_DIR, true},
      {utf8(s.w) + "\\f", OS_FILE, true},  // the system's own separator
      {s.u + "/nothing", OS_NONE, false},
      {s.u + "/nothing/under", OS_NONE, false},
      {s.u + "/f/under", OS_NONE, false},  // a file is no folder
      {"NUL", OS_OTHER, true},             // a device
      {s.pipe(), OS_OTHER, true},          // a named pipe
      {"C:/", OS_DIR, true},
      {"", OS_NONE, false},
  };
  for (auto &c : cases) {
    EXPECT_SAME(os_filekind(c.path), c.kind) << c.path;
    EXPECT_SAME(os_exists(c.path), c.exists) << c.path;
  }
  // a path not there is said so in the words the game prints after it
  os_filekind(s.u + "/nothing");
  EXPECT_SAME(os_lasterror(), "No such file or directory");
}

WINCASE(FoldersAreMadeWithTheirParentsAndNotOverAFile) {
  scratch s(L"dirs");
  putw(s.w + L"\\f", "x");
  struct {
    std::string dir;
    bool made;
  } cases[] = {
      {s.u + "/a/b/c", true},
      {s.u + "/a/b/c", true},  // there already
      {s.u + "/a/b/c/", true},
      {utf8(s.w) + "\\mixed/seps\\here", true},
      {s.u + "/f", false},
      {s.u + "/f/under", false},
      {"", false},
  };
  for (auto &c : cases) {
    EXPECT_SAME(os_mkdirs(c.dir), c.made) << c.dir;
    if (c.made) {
      EXPECT_SAME(os_filekind(c.dir), OS_DIR) << c.dir;
    }
  }
  CHECK(isdirw(s.w + L"\\mixed\\seps\\here"));
}

// The table is replaced whole or not at all: each case leaves the old file
// or the new one, and never a half-written new file beside it.
WINCASE(TheTableIsReplacedWholeOrRefused) {
  const std::string NEW("new\n\0rows\r\n", 11);  // bytes, no line ends made of them
  struct {
    const char *what;
    const char *old;  // the file there before (null: none)
    bool readonly, folder, missingdir;
    const char *why;  // the refusal's reason, null when it is replaced
  } cases[] = {
      {"no table yet", nullptr, false, false, false, nullptr},
      {"over the old table", "old table", false, false, false, nullptr},
      {"a read-only table", "old table", true, false, false, "Permission denied (the file is read-only)"},
      {"a folder in the way", nullptr, false, true, false, "a directory is in the way"},
      {"in a folder not there", nullptr, false, false, true, "No such file or directory"},
  };
  for (auto &c : cases) {
    scratch s(L"replace");
    std::wstring wt = s.w + (c.missingdir ? L"\\gone" : L"") + L"\\quintrel.sco";
    std::string t = s.u + (c.missingdir ? "/gone" : "") + "/quintrel.sco";
    if (c.old) putw(wt, c.old, c.readonly);
    if (c.folder) CreateDirectoryW(wt.c_str(), nullptr);
    const char *got = os_replace_file(t, NEW.data(), NEW.size());
    if (c.why) {
      EXPECT_SAME(std::string(got ? got : "(replaced)"), t + ": " + c.why) << c.what;
      if (c.old) {
        EXPECT_SAME(getw(wt), c.old) << c.what;
      }
    } else {
      CHECK(got == nullptr) << c.what << (got ? got : "");
      EXPECT_SAME(getw(wt), NEW) << c.what;
    }
    if (c.readonly) {
      CHECK(GetFileAttributesW(wt.c_str()) & FILE_ATTRIBUTE_READONLY) << c.what;
    }
    // nothing left beside it: the table alone (or the folder in its place)
    size_t want = c.missingdir ? 0 : (c.old || c.folder || !c.why) ? 1 : 0;
    EXPECT_SAME(names(s.w).size(), want) << c.what;
    if (c.readonly) SetFileAttributesW(wt.c_str(), FILE_ATTRIBUTE_NORMAL);
  }
  // a device is never written as if it were the table
  const char *dev = os_replace_file("NUL", "x", 1);
  EXPECT_SAME(std::string(dev ? dev : "(replaced)"), "NUL: not a regular file");
}

// A player's editor holding the table open without letting it be replaced:
// the old table stays whole, and the reason is said.
WINCASE(ATableHeldOpenIsKeptWhole) {
  scratch s(L"held");
  std::wstring wt = s.w + L"\\quintrel.sco";
  putw(wt, "old table");
  HANDLE held = CreateFileW(wt.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  const char *got = os_replace_file(s.u + "/quintrel.sco", "new", 3);
  CloseHandle(held);
  CHECK(got != nullptr) << "replaced while held";
  EXPECT_SAME(getw(wt), "old table");
  EXPECT_SAME(names(s.w).size(), (size_t)1);
}

WINCASE(ASmallFileIsReadWholeAndAnythingElseRefused) {
  scratch s(L"read");
  putw(s.w + L"\\ok", "a = 1\r\nb = 2\n");
  putw(s.w + L"\\big", std::string(3000, 'x'));
  std::string text, err;
  CHECK(os_readsmall(s.u + "/ok", text, err, 2048, "a test file")) << err;
  EXPECT_SAME(text, "a = 1\r\nb = 2\n");  // as it is on the disk
  struct {
    std::string path, why;
  } refused[] = {
      {s.u + "/big", s.u + "/big: too long for a test file (over 2 KiB)"},
      {s.u, s.u + ": not a plain file"},
      {"NUL", "NUL: not a plain file"},
      {s.pipe(), s.pipe() + ": not a plain file"},  // and no wait for a writer
      {s.u + "/none", s.u + "/none: cannot be read (No such file or directory)"},
  };
  for (auto &r : refused) {
    err.clear();
    CHECK(!os_readsmall(r.path, text, err, 2048, "a test file")) << r.path;
    EXPECT_SAME(err, r.why);
  }
}

WINCASE(WhatMayBeWritten) {
  scratch s(L"write");
  putw(s.w + L"\\plain", "x");
  putw(s.w + L"\\locked", "x", true);
  EXPECT_SAME(os_cannotwrite(s.u, true), "");
  EXPECT_SAME(names(s.w).size(), (size_t)2);  // the probe is gone again
  EXPECT_SAME(os_cannotwrite(s.u + "/plain", false), "");
  EXPECT_SAME(os_cannotwrite(s.u + "/locked", false), "Permission denied (the file is read-only)");
  EXPECT_SAME(os_cannotwrite(s.u + "/none", false), "No such file or directory");
  EXPECT_SAME(os_cannotwrite(s.u + "/none", true), "No such file or directory");
  SetFileAttributesW((s.w + L"\\locked").c_str(), FILE_ATTRIBUTE_NORMAL);
}

// main() made every stream and file binary: "\n" stays one byte both ways.
WINCASE(FilesAreBinary) {
  scratch s(L"binary");
  std::string p = s.u + "/dump.txt";
  FILE *f = fopen(p.c_str(), "w");
  CHECK(f);
  if (!f) return;
  fputs("a\nb\n", f);
  fclose(f);
  EXPECT_SAME(getw(s.w + L"\\dump.txt"), "a\nb\n");
  putw(s.w + L"\\crlf.txt", "x\r\ny");
  f = fopen((s.u + "/crlf.txt").c_str(), "r");
  char buf[8] = {};
  size_t n = f ? fread(buf, 1, sizeof buf, f) : 0;
  if (f) fclose(f);
  EXPECT_SAME(std::string(buf, n), "x\r\ny");
}

WINCASE(SavesAndSettingsShareTheRoamingAppDataFolder) {
  const char *appdata = getenv("APPDATA");
  CHECK(appdata && *appdata);
  if (!appdata) return;
  std::string want = slashes(appdata) + "/quintrel95";
  EXPECT_SAME(os_datahome(), want);
  EXPECT_SAME(os_confighome(), want);
}

WINCASE(TheProgramsFolderIsItsOwn) {
  std::string dir = os_exedir();
  CHECK(!dir.empty());
  EXPECT_SAME(dir.find('\\'), std::string::npos) << dir;
  EXPECT_SAME(os_filekind(dir + "/quinwintests.exe"), OS_FILE) << dir;
}

WINCASE(TheCalendarInUtcAndLocally) {
  struct {
    time_t t;
    int year, mon, mday, hour, min, sec, wday;
  } cases[] = {
      {0, 1970, 0, 1, 0, 0, 0, 4},
      {951782400, 2000, 1, 29, 0, 0, 0, 2},         // a leap day
      {1798761599, 2026, 11, 31, 23, 59, 59, 4},    // the last second of a year
      {4102444799LL, 2099, 11, 31, 23, 59, 59, 4},  // past 2038
  };
  for (auto &c : cases) {
    struct tm tm {};
    os_utctime(c.t, &tm);
    EXPECT_SAME(tm.tm_year + 1900, c.year) << (long long)c.t;
    EXPECT_SAME(tm.tm_mon, c.mon) << (long long)c.t;
    EXPECT_SAME(tm.tm_mday, c.mday) << (long long)c.t;
    EXPECT_SAME(tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec, c.hour * 3600 + c.min * 60 + c.sec)
        << (long long)c.t;
    EXPECT_SAME(tm.tm_wday, c.wday) << (long long)c.t;
    // the local time is the same moment
    struct tm local {};
    os_localtime(c.t, &local);
    if (c.t > 86400) {
      EXPECT_SAME(mktime(&local), c.t) << (long long)c.t;
    }
  }
}

// The output files the player names (--audio-out, --record, dumps, shots):
// made or emptied and written as bytes; a folder or a device refused, but NUL,
// which throws the output away.
WINCASE(OutputFilesAreMadeOrEmptiedAndOnlyNulOfTheDevices) {
  scratch s(L"create");
  putw(s.w + L"\\old.wav", "a much longer old file");
  CreateDirectoryW((s.w + L"\\folder").c_str(), nullptr);
  struct {
    std::string path, why;  // why: empty when it is made
    bool ondisk;
  } cases[] = {
      {s.u + "/new.wav", "", true},
      {s.u + "/old.wav", "", true},
      {s.u + "/出力.txt", "", true},
      {"NUL", "", false},
      {s.u + "/nul.txt", "", false},  // NUL in any folder, with any extension
      {s.u + "/folder", s.u + "/folder: a directory is in the way", false},
      {s.pipe(), s.pipe() + ": not a regular file", false},
      {s.u + "/gone/new.wav", s.u + "/gone/new.wav: No such file or directory", false},
  };
  for (auto &c : cases) {
    std::string err;
    FILE *f = os_create(c.path, err);
    EXPECT_SAME(err, c.why) << c.path;
    CHECK((f != nullptr) == c.why.empty()) << c.path;
    if (!f) continue;
    EXPECT_SAME(fwrite("x\ny", 1, 3, f), (size_t)3) << c.path;
    EXPECT_SAME(fclose(f), 0) << c.path;
    if (c.ondisk) {
      std::string text;
      EXPECT_SAME(os_readsmall(c.path, text, err, 100, "x") ? text : "(unread)", "x\ny") << c.path;
    }
  }
  EXPECT_SAME(names(s.w).size(), (size_t)4);  // new.wav, old.wav, 出力.txt, folder
}

WINCASE(OnlyAPlainFileIsRemoved) {
  scratch s(L"remove");
  putw(s.w + L"\\f", "x");
  CreateDirectoryW((s.w + L"\\d").c_str(), nullptr);
  struct {
    std::string path;
    bool removed;
  } cases[] = {{s.u + "/f", true}, {s.u + "/f", false}, {s.u + "/d", false}, {"NUL", false}, {"", false}};
  for (auto &c : cases) EXPECT_SAME(os_remove(c.path), c.removed) << c.path;
  CHECK(isdirw(s.w + L"\\d"));
}

// A writer killed between its new file and the move leaves that file: the
// next replacement removes the ones whose process is gone, and nothing else.
WINCASE(ADeadWritersNewFilesAreSweptAway) {
  scratch s(L"sweep");
  std::wstring mine = L"quintrel.sco.new-" + std::to_wstring(GetCurrentProcessId()) + L"-7-0abcd";
  const wchar_t *kept[] = {mine.c_str(), L"quintrel.sco.new-x-1-0abcd", L"quintrel.sco.new-2147483644-1-0abc",
                           L"other.sco.new-2147483644-1-0abcd", L"quintrel.sco.old"};
  for (auto k : kept) putw(s.w + L"\\" + k, "kept");
  putw(s.w + L"\\quintrel.sco.new-2147483644-1-0abcd", "left by a dead writer");
  CHECK(os_replace_file(s.u + "/quintrel.sco", "table", 5) == nullptr);
  auto there = names(s.w);
  EXPECT_SAME(there.size(), (size_t)6);  // the kept ones and the table
  for (auto k : kept) EXPECT_SAME(getw(s.w + L"\\" + k), "kept") << utf8(k);
  EXPECT_SAME(getw(s.w + L"\\quintrel.sco.new-2147483644-1-0abcd"), "(none)");
}

// Two writers of one folder's table take turns: the lock is the folder's,
// whatever the spelling of the name, and another folder's is another lock.
WINCASE(TheFoldersLockKeepsWritersApart) {
  scratch a(L"locka"), b(L"lockb");
  os_lock *held = os_lockfile(a.u + "/quintrel.sco", 0);
  CHECK(held);
  auto other = [](const std::string &path) {  // (a mutex is its thread's: another takes it)
    struct arg {
      std::string path;
      bool got;
    } x{path, false};
    HANDLE t = CreateThread(
        nullptr, 0,
        [](void *p) -> DWORD {
          arg *job = (arg *)p;
          os_lock *l = os_lockfile(job->path, 0);
          job->got = l != nullptr;
          os_unlock(l);
          return 0;
        },
        &x, 0, nullptr);
    WaitForSingleObject(t, INFINITE);
    CloseHandle(t);
    return x.got;
  };
  std::string shouted = utf8(a.w) + "\\QUINTREL.SCO";
  for (auto &c : shouted) c = (char)toupper((unsigned char)c);
  EXPECT_SAME(other(a.u + "/quintrel.sco"), false);
  EXPECT_SAME(other(a.u + "/settings.cfg"), false);  // the folder's, not the file's
  EXPECT_SAME(other(shouted), false);
  EXPECT_SAME(other(b.u + "/quintrel.sco"), true);
  os_unlock(held);
  EXPECT_SAME(other(a.u + "/quintrel.sco"), true);
  os_unlock(nullptr);
}
