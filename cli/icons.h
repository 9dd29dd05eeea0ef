// The component's icons as PNG files.
#pragma once

#include <string>
#include <vector>

#include "engine/engine.h"

namespace hartdd {

// Writes the manufacturer and device icons into `folder` (created when missing) as
// "manufacturer-icon.png" and "device-icon.png", encoded by libpng; returns the paths written.
// Raises std::runtime_error on failure.
std::vector<std::string> WriteIcons(engine::Component& component, const std::string& folder);

}  // namespace hartdd
