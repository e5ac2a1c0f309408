// The operating system's seam on Windows (the MinGW-w64 build, cmake/mingw64.cmake).
//
// Paths come and go as UTF-8 with '/', as everywhere in the host, and are
// turned into UTF-16 for every call here (the W functions), so a folder named
// データ works whatever the system's code page. The rest of the program opens
// its files with fopen on the same UTF-8 names: the application manifest
// (platform/win/quintrel.manifest.in) makes UTF-8 the process's code page, which
// fopen's names go through.
//
// What POSIX has and Windows has not, or not the same way, and so is not
// pretended here: a file's mode and owner (a new file gets the permissions
// its folder hands down, as every new file does there; the read-only
// attribute is the one "mode" honoured), the terminal's signals (the
// console's events stand for them), advisory locks on a folder (a named
// mutex, os_lockfile). Links (symbolic links and junctions, rare there) are
// followed where the seam says so, through the system's own final name.
#include "platform/os/os.h"

#include <windows.h>
#include <shlobj.h>
#include <fcntl.h>
#include <io.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwctype>
#include <string>

// ---- names -----------------------------------------------------------------------------
static std::wstring wide(const std::string &s) {
  if (s.empty()) return std::wstring();
  int n = MultiByteToWideChar(CP_UTF8, 0, s.data(), (int)s.size(), nullptr, 0);
  std::wstring w((size_t)n, L'\0');
  MultiByteToWideChar(CP_UTF8, 0, s.data(), (int)s.size(), &w[0], n);
  for (auto &c : w)
    if (c == L'/') c = L'\\';
  return w;
}

static std::string narrow(const wchar_t *w, int len = -1) {
  if (len < 0) len = (int)wcslen(w);
  if (len == 0) return std::string();
  int n = WideCharToMultiByte(CP_UTF8, 0, w, len, nullptr, 0, nullptr, nullptr);
  std::string s((size_t)n, '\0');
  WideCharToMultiByte(CP_UTF8, 0, w, len, &s[0], n, nullptr, nullptr);
  return s;
}

// A name the system gave, as the host writes them: '/' between the parts,
// without the \\?\ that turns off the system's own reading of names.
static std::string hostpath(const wchar_t *w) {
  std::wstring s = w;
  if (s.compare(0, 8, L"\\\\?\\UNC\\") == 0) s = L"\\\\" + s.substr(8);
  else if (s.compare(0, 4, L"\\\\?\\") == 0) s = s.substr(4);
  std::string p = narrow(s.c_str(), (int)s.size());
  for (auto &c : p)
    if (c == '\\') c = '/';
  return p;
}

// ---- the last failure, in words -----------------------------------------------------------
// In the same words as the POSIX build's for the failures a player meets, so a
// message reads the same on both systems; the system's own text for the rest.
static thread_local DWORD LASTERR;

static DWORD fail(DWORD e = GetLastError()) { return LASTERR = e; }

static std::string words(DWORD e) {
  switch (e) {
    case ERROR_FILE_NOT_FOUND: case ERROR_PATH_NOT_FOUND: case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH: case ERROR_BAD_NET_NAME: return "No such file or directory";
    case ERROR_ACCESS_DENIED: return "Permission denied";
    case ERROR_WRITE_PROTECT: return "Read-only file system";
    case ERROR_DISK_FULL: case ERROR_HANDLE_DISK_FULL: return "No space left on device";
    case ERROR_FILE_EXISTS: case ERROR_ALREADY_EXISTS: return "File exists";
    case ERROR_DIRECTORY: return "Not a directory";
    case ERROR_FILENAME_EXCED_RANGE: return "File name too long";
    case ERROR_INVALID_NAME: case ERROR_BAD_PATHNAME: return "Invalid file name";
    case ERROR_SHARING_VIOLATION: case ERROR_LOCK_VIOLATION: return "in use by another program";
    case ERROR_NOT_READY: return "the drive is not ready";
    default: break;
  }
  wchar_t *msg = nullptr;
  DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                           nullptr, e, 0, (LPWSTR)&msg, 0, nullptr);
  std::string s = n && msg ? narrow(msg, (int)n) : std::string();
  if (msg) LocalFree(msg);
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r' || s.back() == ' ' || s.back() == '.')) s.pop_back();
  return s.empty() ? "system error " + std::to_string(e) : s;
}

std::string os_lasterror() { return words(LASTERR); }

// ---- folders -------------------------------------------------------------------------
std::string os_exedir() {
  std::wstring buf(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = GetModuleFileNameW(nullptr, &buf[0], (DWORD)buf.size());
    if (n == 0) return "";
    if (n < buf.size()) {
      buf.resize(n);
      break;
    }
    buf.resize(buf.size() * 2);
  }
  std::string p = hostpath(buf.c_str());
  size_t slash = p.rfind('/');
  if (slash == std::string::npos) return "";
  // a drive's top ("C:/") keeps its slash: "C:" alone is that drive's current folder
  return p.substr(0, slash > 0 && p[slash - 1] == ':' ? slash + 1 : slash);
}

// The player's roaming application data (%APPDATA%, as a rule
// C:\Users\NAME\AppData\Roaming): saves and the settings file share one folder,
// quintrel95, as Windows programs keep theirs (the names do not meet:
// quintrel.cfg beside quintrel.sco, the swap files and screenshots/).
static std::string appdata() {
  PWSTR p = nullptr;
  std::string dir;
  if (SHGetKnownFolderPath(FOLDERID_RoamingAppData, KF_FLAG_DONT_VERIFY, nullptr, &p) == S_OK && p && *p)
    dir = hostpath(p);
  CoTaskMemFree(p);
  if (dir.empty()) {
    const wchar_t *env = _wgetenv(L"APPDATA");
    if (env && *env) dir = hostpath(env);
  }
  if (dir.empty()) return "";
  if (dir.back() != '/') dir += '/';
  return dir + "quintrel95";
}

std::string os_datahome() { return appdata(); }
std::string os_confighome() { return appdata(); }

// ---- what stands where ------------------------------------------------------------------
static bool notfound(DWORD e) {
  return e == ERROR_FILE_NOT_FOUND || e == ERROR_PATH_NOT_FOUND || e == ERROR_INVALID_NAME ||
         e == ERROR_INVALID_DRIVE || e == ERROR_BAD_NETPATH || e == ERROR_BAD_NET_NAME || e == ERROR_DIRECTORY;
}

// Opened only to look at it (links followed, directories too); never blocks.
static HANDLE lookat(const std::wstring &w) {
  return CreateFileW(w.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                     nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

static os_kind kindof(HANDLE h) {
  if (GetFileType(h) != FILE_TYPE_DISK) return OS_OTHER;  // a console, a pipe, NUL
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(h, &info)) return OS_OTHER;
  return info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY ? OS_DIR : OS_FILE;
}

os_kind os_filekind(const std::string &path) {
  std::wstring w = wide(path);
  if (w.empty()) return fail(ERROR_PATH_NOT_FOUND), OS_NONE;
  HANDLE h = lookat(w);
  if (h != INVALID_HANDLE_VALUE) {
    os_kind k = kindof(h);
    CloseHandle(h);
    return k;
  }
  DWORD e = fail();
  if (notfound(e)) return OS_NONE;
  DWORD a = GetFileAttributesW(w.c_str());
  if (a == INVALID_FILE_ATTRIBUTES) return OS_NONE;
  // there, but not to be opened now (in use without sharing, no right to
  // it): its attributes still tell a folder from a file; what cannot be
  // opened for another reason is no file (a device without its driver)
  if (e == ERROR_ACCESS_DENIED || e == ERROR_SHARING_VIOLATION || e == ERROR_LOCK_VIOLATION)
    return a & FILE_ATTRIBUTE_DIRECTORY ? OS_DIR : OS_FILE;
  return OS_OTHER;
}

bool os_exists(const std::string &path) {
  std::wstring w = wide(path);
  if (w.empty()) return false;
  if (GetFileAttributesW(w.c_str()) != INVALID_FILE_ATTRIBUTES) return true;
  return !notfound(fail());
}

// Where the folders of a path begin: after "C:/", "//server/share/" or "/".
static size_t firstpart(const std::string &p) {
  auto sep = [](char c) { return c == '/' || c == '\\'; };
  if (p.size() >= 2 && sep(p[0]) && sep(p[1])) {
    size_t i = 2, parts = 0;
    while (i < p.size() && parts < 2) {
      if (sep(p[i])) parts++;
      i++;
    }
    return i;
  }
  if (p.size() >= 2 && p[1] == ':') return sep(p.size() > 2 ? p[2] : 0) ? 3 : 2;
  return sep(p[0]) ? 1 : 0;
}

bool os_mkdirs(const std::string &dir) {
  if (dir.empty()) return false;
  for (size_t i = firstpart(dir); i <= dir.size(); i++) {
    if (i < dir.size() && dir[i] != '/' && dir[i] != '\\') continue;
    std::string part = dir.substr(0, i);
    if (part.empty() || part.back() == '/' || part.back() == '\\') continue;
    if (!CreateDirectoryW(wide(part).c_str(), nullptr)) {
      DWORD e = fail();
      // (a folder there already; or one this user may look at but not make, C:/Users)
      if (e != ERROR_ALREADY_EXISTS && os_filekind(part) != OS_DIR) return fail(e), false;
    }
  }
  return os_filekind(dir) == OS_DIR;
}

std::string os_cannotwrite(const std::string &path, bool dir) {
  std::wstring w = wide(path);
  if (dir) {
    // The folder's permissions are its access list, which only making a file
    // there tells for sure: a hidden one that goes as its handle closes.
    static unsigned serial;
    std::wstring probe = w + L"\\.quintrel-probe-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                         std::to_wstring(++serial);
    HANDLE h = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                           FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_HIDDEN | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (h == INVALID_HANDLE_VALUE) return words(fail());
    CloseHandle(h);
    return "";
  }
  DWORD a = GetFileAttributesW(w.c_str());
  if (a == INVALID_FILE_ATTRIBUTES) return words(fail());
  if (a & FILE_ATTRIBUTE_READONLY) return words(fail(ERROR_ACCESS_DENIED)) + " (the file is read-only)";
  HANDLE h = CreateFileW(w.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return words(fail());
  CloseHandle(h);
  return "";
}

// ---- reading and replacing files -----------------------------------------------------------
// A limit in words: "2 KiB", "64 MiB".
static std::string sizeinwords(size_t n) {
  if (n >= (1u << 20) && n % (1u << 20) == 0) return std::to_string(n >> 20) + " MiB";
  return std::to_string(n / 1024) + " KiB";
}

bool os_readsmall(const std::string &file, std::string &text, std::string &err, size_t limit, const char *what) {
  text.clear();
  // (a pipe or a device is opened without waiting for anyone, and refused)
  HANDLE h = CreateFileW(wide(file).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    err = file + ": cannot be read (" + words(fail()) + ")";
    return false;
  }
  bool ok = true;
  LARGE_INTEGER size;
  if (kindof(h) != OS_FILE) err = file + ": not a plain file", ok = false;
  else if (GetFileSizeEx(h, &size) && (unsigned long long)size.QuadPart > limit)
    err = file + ": too long for " + what + " (over " + sizeinwords(limit) + ")", ok = false;
  char buf[4096];
  DWORD n = 0;
  while (ok) {
    if (!ReadFile(h, buf, sizeof buf, &n, nullptr)) {
      err = file + ": cannot be read (" + words(fail()) + ")", ok = false;
    } else if (n == 0) {
      break;
    } else if (text.size() + n > limit) {
      err = file + ": too long for " + what, ok = false;
    } else {
      text.append(buf, n);
    }
  }
  CloseHandle(h);
  return ok;
}

static char WHY[1200];

static const char *failed(const std::string &path, const std::string &what) {
  snprintf(WHY, sizeof WHY, "%s: %s", path.c_str(), what.c_str());
  return WHY;
}

static bool writeall(HANDLE h, const void *data, size_t n) {
  const char *p = (const char *)data;
  while (n) {
    DWORD chunk = n > (1u << 30) ? (1u << 30) : (DWORD)n, w = 0;
    if (!WriteFile(h, p, chunk, &w, nullptr)) return fail(), false;
    if (w == 0) return fail(ERROR_DISK_FULL), false;
    p += w, n -= w;
  }
  return true;
}

// The file a name stands for, links (symbolic links, junctions) followed to
// the end: the name itself when nothing stands there yet, or when it is no link.
static std::wstring resolved(const std::wstring &w) {
  DWORD a = GetFileAttributesW(w.c_str());
  if (a == INVALID_FILE_ATTRIBUTES || !(a & FILE_ATTRIBUTE_REPARSE_POINT)) return w;
  HANDLE h = lookat(w);
  if (h == INVALID_HANDLE_VALUE) return w;  // a dangling link: replaced itself
  std::wstring p(MAX_PATH, L'\0');
  DWORD n = GetFinalPathNameByHandleW(h, &p[0], (DWORD)p.size(), FILE_NAME_NORMALIZED);
  if (n >= p.size()) {
    p.resize(n + 1);
    n = GetFinalPathNameByHandleW(h, &p[0], (DWORD)p.size(), FILE_NAME_NORMALIZED);
  }
  CloseHandle(h);
  if (n == 0 || n >= p.size()) return w;
  p.resize(n);
  return p;  // (\\?\C:\..., which every call here takes)
}

static std::wstring folderof(const std::wstring &w) {
  size_t slash = w.find_last_of(L"\\/");
  if (slash == std::wstring::npos) return L".";
  if (slash == 0 || (slash == 2 && w[1] == L':')) return w.substr(0, slash + 1);
  return w.substr(0, slash);
}

// The temporary names of a replacement: TARGET.new-PID-SERIAL-XXXXX, as on
// every system.
static const wchar_t NEWMARK[] = L".new-";

// A new file beside target under a name nobody else has (CREATE_NEW: never
// one that is there, nor a link planted there).
static HANDLE makenew(const std::wstring &target, std::wstring &name) {
  static unsigned serial;
  for (int tries = 0; tries < 100; tries++) {
    wchar_t suffix[64];
    LARGE_INTEGER t;
    QueryPerformanceCounter(&t);
    swprintf(suffix, 64, L"%ls%lu-%u-%05lx", NEWMARK, GetCurrentProcessId(), ++serial,
             (unsigned long)(t.QuadPart ^ (tries * 7919L)) & 0xFFFFF);
    name = target + suffix;
    HANDLE h = CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h != INVALID_HANDLE_VALUE) return h;
    DWORD e = GetLastError();
    if (e != ERROR_FILE_EXISTS && e != ERROR_ALREADY_EXISTS) return fail(e), h;
  }
  fail(ERROR_FILE_EXISTS);
  return INVALID_HANDLE_VALUE;
}

// The process a name of makenew's for target was made by; 0 when the name is
// not one of them.
static DWORD maker(const std::wstring &base, const wchar_t *name) {
  if (wcsncmp(name, base.c_str(), base.size()) != 0) return 0;
  const wchar_t *p = name + base.size();
  auto digits = [&p](bool hex) {
    const wchar_t *from = p;
    while (hex ? iswxdigit(*p) : iswdigit(*p)) p++;
    return p - from;
  };
  DWORD pid = wcstoul(p, nullptr, 10);
  if (digits(false) == 0 || *p++ != L'-' || digits(false) == 0 || *p++ != L'-' || digits(true) != 5 || *p) return 0;
  return pid;
}

static bool running(DWORD pid) {
  HANDLE h = OpenProcess(SYNCHRONIZE, FALSE, pid);
  if (!h) return GetLastError() != ERROR_INVALID_PARAMETER;  // (no such process; else: someone's, alive)
  bool alive = WaitForSingleObject(h, 0) == WAIT_TIMEOUT;
  CloseHandle(h);
  return alive;
}

// A writer killed between making its new file and the move leaves that file
// behind: the ones of target's whose process is gone are removed.
static void sweep(const std::wstring &target) {
  size_t slash = target.find_last_of(L"\\/");
  std::wstring dir = slash == std::wstring::npos ? L"." : target.substr(0, slash);
  std::wstring base = (slash == std::wstring::npos ? target : target.substr(slash + 1)) + NEWMARK;
  WIN32_FIND_DATAW f;
  HANDLE h = FindFirstFileW((dir + L"\\" + base + L"*").c_str(), &f);
  if (h == INVALID_HANDLE_VALUE) return;
  do {
    DWORD pid = maker(base, f.cFileName);
    if (!pid || pid == GetCurrentProcessId() || running(pid)) continue;
    if (!(f.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)))
      DeleteFileW((dir + L"\\" + f.cFileName).c_str());
  } while (FindNextFileW(h, &f));
  FindClose(h);
}

// The whole new contents in a new file, moved over target (durable: the file
// flushed to the disk first, and MOVEFILE_WRITE_THROUGH, so the call returns
// once the move is on the disk too). Returns 0 when done; else the error,
// with the new file gone. made says whether the new file could be made at all.
static DWORD replaceby(const std::wstring &target, const void *data, size_t n, bool durable, bool &made) {
  std::wstring tmp;
  HANDLE h = makenew(target, tmp);
  made = h != INVALID_HANDLE_VALUE;
  if (!made) return LASTERR;
  bool ok = writeall(h, data, n);
  if (ok && durable && !FlushFileBuffers(h)) ok = false, fail();
  CloseHandle(h);
  DWORD how = MOVEFILE_REPLACE_EXISTING | (durable ? MOVEFILE_WRITE_THROUGH : 0);
  if (ok && !MoveFileExW(tmp.c_str(), target.c_str(), how)) ok = false, fail();
  if (!ok) {
    DWORD e = LASTERR;
    DeleteFileW(tmp.c_str());
    return e ? e : ERROR_WRITE_FAULT;
  }
  return 0;
}

// Rewrites target where it stands: for a file that may be written in a
// folder where no new file may be made.
static DWORD inplace(const std::wstring &target, const void *data, size_t n, bool durable) {
  HANDLE h = CreateFileW(target.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return fail();
  DWORD e = 0;
  if (kindof(h) != OS_FILE) e = ERROR_ACCESS_DENIED;
  else if (!writeall(h, data, n)) e = LASTERR;
  else if (!SetEndOfFile(h) || (durable && !FlushFileBuffers(h))) e = fail();
  CloseHandle(h);
  return e;
}

// The old file's mode and owner are not carried over: a file there has no
// mode but its read-only attribute (which refuses the replacement, as a file
// without write permission does elsewhere), and a new file takes the
// permissions its folder hands down.
const char *os_replace_file(const std::string &path, const void *data, size_t n, int how) {
  bool durable = how & OS_DURABLE;
  // OS_FOLLOW: through a link to the file it names; without it the name
  // itself is replaced, a link standing there with it
  std::wstring name = wide(path), target = how & OS_FOLLOW ? resolved(name) : name;
  std::string shown = target == name ? path : hostpath(target.c_str());
  DWORD a = GetFileAttributesW(target.c_str());
  bool link = a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_REPARSE_POINT);
  os_kind k = link && !(how & OS_FOLLOW) ? OS_NONE : os_filekind(hostpath(target.c_str()));
  if (k == OS_DIR) return failed(shown, "a directory is in the way");
  if (k == OS_OTHER) return failed(shown, "not a regular file");
  bool exists = k == OS_FILE;
  // A file the player made read-only is left as it is, even in a writable folder.
  if (exists && (a & FILE_ATTRIBUTE_READONLY))
    return failed(shown, words(fail(ERROR_ACCESS_DENIED)) + " (the file is read-only)");
  sweep(target);
  bool made;
  DWORD err = replaceby(target, data, n, durable, made);
  if (err == 0) return nullptr;
  // No new file in that folder (no right to make one, a full disk): the old
  // one, rewritten in place, still keeps the result.
  if (exists && !made && inplace(target, data, n, durable) == 0) return nullptr;
  return failed(shown, words(err));
}

// ---- output files, locks ------------------------------------------------------------------
// The system's null device: NUL, in any folder and with any extension.
static bool nulldevice(const std::string &path) {
  size_t slash = path.find_last_of("/\\:");
  std::string base = path.substr(slash == std::string::npos ? 0 : slash + 1);
  base = base.substr(0, base.find('.'));
  return base.size() == 3 && (base[0] | 32) == 'n' && (base[1] | 32) == 'u' && (base[2] | 32) == 'l';
}

FILE *os_create(const std::string &path, std::string &err) {
  auto refuse = [&](const std::string &why) {
    err = path + ": " + why;
    return nullptr;
  };
  bool null = nulldevice(path);
  os_kind k = os_filekind(path);
  if (k == OS_DIR) return refuse("a directory is in the way");
  if (k == OS_OTHER && !null) return refuse("not a regular file");
  // (opened as it is, then emptied: a pipe or a device put there meanwhile is refused unwritten)
  HANDLE h = CreateFileW(wide(path).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                         OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return refuse(words(fail()));
  std::string why;
  os_kind got = kindof(h);
  if (got == OS_OTHER && !null) why = "not a regular file";
  else if (got == OS_DIR) why = "a directory is in the way";
  else if (got == OS_FILE && !SetEndOfFile(h)) why = words(fail());
  int fd = why.empty() ? _open_osfhandle((intptr_t)h, _O_WRONLY | _O_BINARY) : -1;
  if (fd < 0) {
    CloseHandle(h);
    return refuse(why.empty() ? "cannot be opened" : why);
  }
  FILE *f = _fdopen(fd, "wb");
  if (!f) {
    _close(fd);
    return refuse("cannot be opened");
  }
  return f;
}

bool os_remove(const std::string &path) {
  std::wstring w = wide(path);
  DWORD a = GetFileAttributesW(w.c_str());
  if (a == INVALID_FILE_ATTRIBUTES || (a & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))) return false;
  if (os_filekind(path) != OS_FILE) return false;  // a device
  return DeleteFileW(w.c_str()) != 0 || (fail(), false);
}

// Windows locks no folder, and a lock on the file would stay with the old
// one the replacement moves away: the lock is a named mutex for the folder's
// full path (the final one, links followed; case folded, as the system
// compares names), which keeps apart the programs of this session on this
// machine, where two copies of the game meet. The system lets it go when the
// process ends (the next owner finds it abandoned, and owns it).
struct os_lock {
  HANDLE mutex;
};

os_lock *os_lockfile(const std::string &path, int timeout_ms) {
  std::wstring dir = folderof(resolved(wide(path)));
  HANDLE h = lookat(dir);
  if (h == INVALID_HANDLE_VALUE) return nullptr;
  std::wstring full(MAX_PATH, L'\0');
  DWORD n = GetFinalPathNameByHandleW(h, &full[0], (DWORD)full.size(), FILE_NAME_NORMALIZED);
  if (n >= full.size()) {
    full.resize(n + 1);
    n = GetFinalPathNameByHandleW(h, &full[0], (DWORD)full.size(), FILE_NAME_NORMALIZED);
  }
  CloseHandle(h);
  if (n == 0 || n >= full.size()) return nullptr;
  full.resize(n);
  CharUpperBuffW(&full[0], n);
  uint64_t hash = 1469598103934665603ull;  // FNV-1a of the name's UTF-16 units
  for (wchar_t c : full) hash = (hash ^ (uint16_t)c) * 1099511628211ull;
  wchar_t name[64];
  swprintf(name, 64, L"Local\\quintrel95-lock-%016llx", (unsigned long long)hash);
  HANDLE m = CreateMutexW(nullptr, FALSE, name);
  if (!m) return nullptr;
  DWORD got = WaitForSingleObject(m, timeout_ms < 0 ? 0 : (DWORD)timeout_ms);
  if (got == WAIT_OBJECT_0 || got == WAIT_ABANDONED) return new os_lock{m};
  CloseHandle(m);
  return nullptr;
}

void os_unlock(os_lock *l) {
  if (!l) return;
  ReleaseMutex(l->mutex);  // (by the thread that took it, as pc_updatesave does)
  CloseHandle(l->mutex);
  delete l;
}

// ---- the console, the streams, time --------------------------------------------------------
static void (*QUITFN)();

// Ctrl+C, Ctrl+Break, the console closed, the player logging off, the system
// shutting down. The handler runs on a thread of its own; for the last three
// the process ends as it returns (or a few seconds later in any case), so it
// waits there while the quit path writes the table and ends the process.
static BOOL WINAPI onconsole(DWORD event) {
  if (QUITFN) QUITFN();
  if (event == CTRL_CLOSE_EVENT || event == CTRL_LOGOFF_EVENT || event == CTRL_SHUTDOWN_EVENT) Sleep(INFINITE);
  return TRUE;
}

static void onsignal(int s) {
  signal(s, onsignal);  // (the C library puts back the default before it calls)
  if (QUITFN) QUITFN();
}

// (No SIGPIPE there: a write to a pipe whose reader is gone fails, and the
// game goes on.)
void os_catch_quit(void (*fn)()) {
  QUITFN = fn;
  // The C library's signals too, so that a window library that installs its
  // own where it finds none (SDL does) leaves them to us; the console's
  // handler, added after the C library's, is the one the console calls.
  for (int s : {SIGINT, SIGTERM, SIGBREAK}) signal(s, onsignal);
  SetConsoleCtrlHandler(onconsole, TRUE);
}

// The C library's streams and every file it opens are binary: no "\r\n" for
// "\n" in the dumps, the scripts, the output (and byte for byte the same
// files as on every other system).
void os_binary_stdio() {
  _fmode = _O_BINARY;
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
}

void os_sleep_ms(int ms) { Sleep(ms > 0 ? (DWORD)ms : 0); }

void os_localtime(time_t t, struct tm *tm) { localtime_s(tm, &t); }
void os_utctime(time_t t, struct tm *tm) { gmtime_s(tm, &t); }
