/*
 * Reports counting as off and every snapshot as zero blocks and bytes.
 */
#include "bench/live_count.h"

namespace ktrbench {
bool LiveCounted() { return false; }
Live LiveNow() { return {}; }
}  // namespace ktrbench
