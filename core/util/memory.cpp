#include "core/util/memory.hpp"

#include <malloc.h>

namespace velmora::util {

void keepFreedMemory() {
#ifdef __GLIBC__
  // A table answer is megabytes (a busy year of bills is about 15 MB). By default each one is
  // taken from fresh pages and given back when sent, so every read pays a page fault per 4 kB,
  // which costs more than writing the answer. Up to the largest heap block glibc allows and
  // 128 MiB kept free, answers reuse the pages of earlier ones.
  constexpr int kLargestHeapBlock = 32 << 20;
  constexpr int kKeptFree = 128 << 20;
  mallopt(M_MMAP_THRESHOLD, kLargestHeapBlock);
  mallopt(M_TRIM_THRESHOLD, kKeptFree);
#endif
}

void useOneHeap() {
#ifdef __GLIBC__
  mallopt(M_ARENA_MAX, 1);
#endif
}

void giveBackFreedMemory() {
#ifdef __GLIBC__
  malloc_trim(0);
#endif
}

}  // namespace velmora::util
