// The two status bytes that open every reply body: the first is a command response code, or,
// with its top bit set, a summary of communication errors; the second is the device status.
#pragma once

#include <cstdint>

namespace hart {

// Command response codes (first status byte, top bit clear).
enum ResponseCode : std::uint8_t {
  kSuccess = 0,
  kInvalidSelection = 2,
  kTooLarge = 3,
  kTooSmall = 4,
  kTooFewBytes = 5,
  kWriteProtected = 7,
  kInvalidValue = 9,
  kAccessRestricted = 16,
  kNotImplemented = 64,
};

// Communication errors the field device saw in the request (first status byte, top bit set).
enum CommunicationErrorBit : std::uint8_t {
  kCommunicationError = 0x80,
  kVerticalParityError = 0x40,
  kOverrunError = 0x20,
  kFramingError = 0x10,
  kLongitudinalParityError = 0x08,
  kBufferOverflow = 0x02,
};
// The error bits below the flag.
inline constexpr std::uint8_t kCommunicationErrorMask = 0x7F;

// Device status bits (second status byte).
enum DeviceStatusBit : std::uint8_t {
  kPvOutOfLimits = 0x01,
  kLoopCurrentSaturated = 0x04,
  kLoopCurrentFixed = 0x08,
  kMoreStatus = 0x10,
  kColdStart = 0x20,
  kConfigurationChanged = 0x40,
  kMalfunction = 0x80,
};

}  // namespace hart
