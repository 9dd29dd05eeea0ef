// The C++ allocations alive in this process, counted exactly when the program is linked with
// live_count_on.cpp (which replaces the global operator new and delete; allocator caches make
// the C library's heap statistics drift by a few KiB, these counts do not). Linked with
// live_count_off.cpp instead, nothing is counted, so valgrind can watch the allocations itself.
#pragma once

namespace ktrbench {

struct Live {
  long blocks = 0;
  long bytes = 0;
};
bool LiveCounted();
Live LiveNow();

}  // namespace ktrbench
