// The two icon resources and the picture object they are loaded as.
#pragma once

#include <cstdint>
#include <vector>

#include "host/interfaces.h"

namespace ktr::frame {

inline constexpr int kManufacturerIconId = 100;  // 32 x 32, 24 bits a pixel
inline constexpr int kDeviceIconId = 101;        // 48 x 48, 24 bits a pixel

// Loads an icon resource as a new picture object (reference count 1); nullptr for an
// unknown id.
host::IPicture* LoadIconPicture(int id);

}  // namespace ktr::frame
