// The numbered engine functions that method bodies run through MethodUi.InvokeFunction.
#pragma once

#include <cstdint>

#include "engine/engine.h"

namespace engine {

// Reads the device parameter of the variable named by the argument (text) from the connected
// device with command 144 and leaves the device's value in the data set's offline copy of
// the channel configuration, QZVsingleStorage__Channels_LOCAL. The variable itself keeps its
// value. Fails (status 1) without a device, for an argument that names no readable parameter,
// or when the device answers with a failure.
inline constexpr std::int32_t kReadDeviceParameterFunction = 4002;

// Installs every standard engine function on an engine (every Engine does so when it is
// constructed).
void InstallStandardFunctions(Engine& engine);

}  // namespace engine
