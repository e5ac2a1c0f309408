// The columns of a row of the 320 x 200 screen that changed: [x0, x1), none
// when x1 <= x0. What the live window's hand-over says of each row, and what
// its picture makes again.
#pragma once
#include <cstdint>
#include <cstring>

struct row_span {
  uint16_t x0 = 0, x1 = 0;
};

inline bool span_any(row_span s) { return s.x1 > s.x0; }
// The span that holds both.
inline row_span span_join(row_span a, row_span b) {
  if (!span_any(a)) return b;
  if (!span_any(b)) return a;
  return row_span{a.x0 < b.x0 ? a.x0 : b.x0, a.x1 > b.x1 ? a.x1 : b.x1};
}
// From the first to the last of the n bytes in which a and b differ.
inline row_span span_diff(const uint8_t *a, const uint8_t *b, int n) {
  if (!memcmp(a, b, (size_t)n)) return row_span{};
  int x0 = 0, x1 = n;
  while (a[x0] == b[x0]) x0++;
  while (a[x1 - 1] == b[x1 - 1]) x1--;
  return row_span{(uint16_t)x0, (uint16_t)x1};
}
// The whole row.
inline row_span span_all() { return row_span{0, 320}; }
