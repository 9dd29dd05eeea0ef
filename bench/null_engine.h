// An engine whose every operation does nothing: calls return at once, objects asked for are
// shared do-nothing objects, values read empty. Describing against it measures the
// component's own work with the engine taken away.
#pragma once

#include "host/interfaces.h"

namespace ktrbench {

struct NullEngine {
  host::KernelPtr kernel;
  host::ModelPtr model;
};
NullEngine MakeNullEngine();

}  // namespace ktrbench
