/*
 * Replaces the global new and delete so that each allocation moves two process-wide counters,
 * blocks by one and bytes by the block's usable size, and LiveNow returns them as they stand.
 */
#include <malloc.h>

#include <cstdlib>
#include <new>

#include "bench/live_count.h"

namespace {
long g_blocks = 0;
long g_bytes = 0;
void* Counted(std::size_t n) {
  // A zero-size request still gets a distinct block, as operator new requires.
  void* p = std::malloc(n ? n : 1);
  if (!p) throw std::bad_alloc();
  ++g_blocks;
  // Usable size can exceed the request, but delete subtracts the same usable size, so each freed
  // block cancels exactly.
  g_bytes += static_cast<long>(malloc_usable_size(p));
  return p;
}
void Uncounted(void* p) noexcept {
  if (!p) return;
  --g_blocks;
  g_bytes -= static_cast<long>(malloc_usable_size(p));
  std::free(p);
}
}  // namespace

void* operator new(std::size_t n) { return Counted(n); }
void* operator new[](std::size_t n) { return Counted(n); }
void operator delete(void* p) noexcept { Uncounted(p); }
void operator delete[](void* p) noexcept { Uncounted(p); }
void operator delete(void* p, std::size_t) noexcept { Uncounted(p); }
void operator delete[](void* p, std::size_t) noexcept { Uncounted(p); }

namespace ktrbench {
bool LiveCounted() { return true; }
Live LiveNow() { return {g_blocks, g_bytes}; }
}  // namespace ktrbench
