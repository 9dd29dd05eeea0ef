// What a method asks of the host before it runs: a transmitter to act on, a confirmation.
#pragma once

#include <string>

#include "engine/engine.h"

namespace engine {

// The component's menus offer the method only while `__QZV__OnlineMode` is 1: it acts on the
// transmitter and does nothing offline.
bool NeedsDevice(Engine& engine, const std::string& method);

// The method resets or overwrites the transmitter's configuration (Method_Preset, the device
// reset): it should run only once the user confirmed it. The component marks no method so;
// this is the host's list.
bool ResetsConfiguration(const std::string& method);

}  // namespace engine
