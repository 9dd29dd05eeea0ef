// Why an edit met a write lock, and the way out: the data set's write protection offline, the
// transmitter's online, each released with its key code.
#pragma once

#include <string>

#include "engine/engine.h"

namespace hartdd {

// When `name` is read-only only because of a write lock, the sentence that names the lock and
// how to release it (for the data set `file`, online for the transmitter at `address`); ""
// when no lock is in the way.
std::string WayPastLock(engine::Engine& e, const std::string& name, const std::string& file,
                        const std::string& address);

}  // namespace hartdd
