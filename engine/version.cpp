// The engine library's own version; its header engine/version.h is written by the build from
// cmake/version.h.in.
#include "engine/version.h"

namespace engine {

const char* Version() { return HARTDD_VERSION; }
int AbiVersion() { return HARTDD_ENGINE_ABI; }

}  // namespace engine
