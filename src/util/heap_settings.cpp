#include "util/heap_settings.hpp"

#if defined(PELLACOR_WITH_MIMALLOC)
#include <mimalloc.h>
#elif __has_include(<malloc.h>)
#include <malloc.h>
#endif

namespace pt {

#if defined(PELLACOR_WITH_MIMALLOC)

void settle_heap() {
  // A scan's walking threads end with the walk: the pages they leave free are given back
  // then, rather than kept for threads that will not come.
  mi_option_enable(mi_option_abandoned_page_decommit);
}

void return_free_memory() noexcept {
  mi_collect(true);
}

#else

void settle_heap() {
  // glibc would give each scan thread a heap of its own, and what a scan frees would
  // stay with the process, scan after scan: a few heaps keep it near what it holds.
#ifdef M_ARENA_MAX
  ::mallopt(M_ARENA_MAX, 4);
#endif
  // A fixed bound: glibc would otherwise raise it to the size of each large block freed
  // (a scan's index reaches several MiB), and later blocks below that would be carved
  // from the heaps, where what outlives a scan pins their pages scan after scan.
#ifdef M_MMAP_THRESHOLD
  ::mallopt(M_MMAP_THRESHOLD, 1024 * 1024);
#endif
}

void return_free_memory() noexcept {
#if defined(__GLIBC__)
  ::malloc_trim(0);
#endif
}

#endif

}  // namespace pt
