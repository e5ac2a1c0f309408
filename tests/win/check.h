// The few means quinwintests needs (GoogleTest is not cross-built): cases
// registered by name, checks that say where and what they found, and one
// closing line of how many passed and failed.
#pragma once
#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

struct wincase {
  const char *name;
  void (*run)();
};
std::vector<wincase> &wincases();
struct winregister {
  winregister(const char *name, void (*run)()) { wincases().push_back({name, run}); }
};
// Counts a failed check of the case that runs, and prints it.
void winfail(const char *file, int line, const std::string &what);

#define WINCASE(name)                                   \
  static void name();                                   \
  static winregister name##_registered(#name, name);    \
  static void name()

// CHECK(cond) << context;  EXPECT_SAME(a, b) << context;
struct winfailure {
  const char *file;
  int line;
  std::ostringstream msg;
  winfailure(const char *f, int l, const std::string &what) : file(f), line(l) { msg << what; }
  ~winfailure() { winfail(file, line, msg.str()); }
  template <class T> winfailure &operator<<(const T &v) {
    msg << " [" << v << "]";
    return *this;
  }
};
template <class A, class B> std::string winshow(const A &a, const B &b) {
  std::ostringstream s;
  s << "\"" << a << "\" is not \"" << b << "\"";
  return s.str();
}
// (the switch keeps an `if` around a check from taking the check's `else`)
#define CHECK(cond)            \
  switch (0)                   \
  case 0:                      \
  default:                     \
    if (cond) {                \
    } else                     \
      winfailure(__FILE__, __LINE__, "not " #cond)
#define EXPECT_SAME(a, b)      \
  switch (0)                   \
  case 0:                      \
  default:                     \
    if ((a) == (b)) {          \
    } else                     \
      winfailure(__FILE__, __LINE__, #a ": " + winshow((a), (b)))
