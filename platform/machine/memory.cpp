// Real-mode memory and the far heap over conventional memory.
#include <map>

#include "platform/pc.h"
#include "platform/machine/machine.h"

uint8_t MEM[PC_MEMSIZE];

// Allocated blocks, linear start -> length in bytes (rounded to paragraphs).
static std::map<uint32_t, uint32_t> HEAP;

void heap_reset() { HEAP.clear(); }

uint8_t *farmalloc(uint32_t bytes) {
  if (bytes == 0) bytes = 1;
  uint32_t need = (bytes + 15) & ~15u;
  uint32_t at = PC_HEAPLO;
  for (auto &b : HEAP) {
    if (b.first >= at && b.first - at >= need) break;
    at = b.first + b.second;
  }
  if (at > PC_HEAPHI || PC_HEAPHI - at < need) return nullptr;
  HEAP[at] = need;
  return MEM + at;
}

void farfree(uint8_t *p) {
  if (!p) return;
  HEAP.erase(FP_LINEAR(p));
}

uint32_t farcoreleft() {
  uint32_t at = PC_HEAPLO, best = 0;
  for (auto &b : HEAP) {
    if (b.first > at && b.first - at > best) best = b.first - at;
    at = b.first + b.second;
  }
  if (PC_HEAPHI > at && PC_HEAPHI - at > best) best = PC_HEAPHI - at;
  return best;
}
