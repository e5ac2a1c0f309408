// The video memory's written rows (see sdlvram.h), from the kernel's
// write-protect bits of the pages: a userfaultfd registered for write
// protection with asynchronous faults (the kernel clears a page's bit itself
// at the first write) and PAGEMAP_SCAN, which reports the pages whose bit is
// clear and sets it again in one call.
#include "platform/sdl/sdlvram.h"

#include <cstdint>
#include <cstring>

#include "platform/pc.h"

#ifdef __linux__
#include <fcntl.h>
#include <linux/userfaultfd.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

// What the kernel's headers of 5.11 and 6.7 add, where the system's are older.
#ifndef UFFD_USER_MODE_ONLY
#define UFFD_USER_MODE_ONLY 1
#endif
namespace {
struct page_region {
  uint64_t start, end, categories;
};
struct pm_scan_arg {
  uint64_t size, flags, start, end, walk_end, vec, vec_len, max_pages, category_inverted, category_mask,
      category_anyof_mask, return_mask;
};
const unsigned long PAGEMAPSCAN = _IOWR('f', 16, pm_scan_arg);
const uint64_t PM_SCAN_WP_MATCHING = 1, PM_SCAN_CHECK_WPASYNC = 2, PAGE_IS_WRITTEN = 2;
const uint64_t FEATURE_WP_UNPOPULATED = 1u << 13, FEATURE_WP_ASYNC = 1u << 15;
}  // namespace

static const uint32_t BASE = 0xA0000, SPAN = 0x10000, PAGE = 4096;
static int UFFD = -1, PAGEMAP = -1;
static bool TRIED, FRESH = true;

static bool track() {
  TRIED = true;
  uint8_t *lo = MEM + BASE;
  if ((uintptr_t)lo % PAGE || sysconf(_SC_PAGESIZE) != (long)PAGE) return false;
#ifdef __NR_userfaultfd
  // only the program's own faults would come to a reader; with asynchronous
  // write protection nothing comes at all
  UFFD = (int)syscall(__NR_userfaultfd, O_CLOEXEC | O_NONBLOCK | UFFD_USER_MODE_ONLY);
#endif
  if (UFFD < 0) return false;
  uffdio_api api{};
  api.api = UFFD_API;
  api.features = FEATURE_WP_ASYNC | FEATURE_WP_UNPOPULATED;
  uffdio_register reg{};
  reg.range.start = (uintptr_t)lo;
  reg.range.len = SPAN;
  reg.mode = UFFDIO_REGISTER_MODE_WP;
  madvise(lo, SPAN, MADV_NOHUGEPAGE);  // a huge page would be one record for all of it
  if (ioctl(UFFD, UFFDIO_API, &api) != 0 || ioctl(UFFD, UFFDIO_REGISTER, &reg) != 0 ||
      (PAGEMAP = open("/proc/self/pagemap", O_RDONLY | O_CLOEXEC)) < 0) {
    close(UFFD);
    UFFD = -1;
    return false;
  }
  return true;
}

// The pages written since the last scan, protected again; false when the
// kernel could not say.
static bool scan(bool pages[SPAN / PAGE]) {
  page_region v[SPAN / PAGE];
  pm_scan_arg a{};
  a.size = sizeof a;
  a.flags = PM_SCAN_WP_MATCHING | PM_SCAN_CHECK_WPASYNC;
  a.start = (uintptr_t)(MEM + BASE);
  a.end = a.start + SPAN;
  a.vec = (uintptr_t)v;
  a.vec_len = SPAN / PAGE;
  a.category_mask = a.return_mask = PAGE_IS_WRITTEN;
  long n = ioctl(PAGEMAP, PAGEMAPSCAN, &a);
  if (n < 0 || a.walk_end != a.end) return false;
  memset(pages, 0, SPAN / PAGE);
  for (long i = 0; i < n; i++)
    for (uint64_t p = v[i].start; p < v[i].end; p += PAGE) pages[(p - a.start) / PAGE] = true;
  return true;
}

bool vram_written(bool rows[200]) {
  if (!TRIED) track();
  bool pages[SPAN / PAGE];
  bool kept = UFFD >= 0 && scan(pages) && !FRESH;
  FRESH = false;
  if (!kept) {
    for (int y = 0; y < 200; y++) rows[y] = true;
    return false;
  }
  memset(rows, 0, 200);
  for (uint32_t p = 0; p < 64000 / PAGE + 1; p++)
    if (pages[p])
      for (uint32_t y = p * PAGE / 320; y <= (p * PAGE + PAGE - 1) / 320 && y < 200; y++) rows[y] = true;
  return true;
}

void vram_reset() { FRESH = true; }

#else

bool vram_written(bool rows[200]) {
  for (int y = 0; y < 200; y++) rows[y] = true;
  return false;
}
void vram_reset() {}

#endif
