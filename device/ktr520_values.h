// Reading and writing the simulated transmitter's parameters as wire bytes, shared by its
// state and its command handlers.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "device/parameters.h"
#include "hart/wire.h"

namespace device {

using hart::Bytes;

inline const Param& Need(std::string_view name) {
  const Param* p = FindParam(name);
  if (!p) throw DeviceError("unknown parameter " + std::string(name));
  return *p;
}

// The wire bytes of a number in a parameter's type.
inline Bytes EncodeNumber(const Param& p, double value) {
  Bytes out;
  switch (p.kind) {
    case Kind::Float:
      // Any not-a-number goes out as HART's own pattern, whatever payload the arithmetic left.
      hart::AppendUnsigned(
          out,
          std::isnan(value) ? hart::kNotANumberBits : hart::FloatBits(static_cast<float>(value)),
          4);
      return out;
    case Kind::Unsigned:
    case Kind::Enumerated: {
      const double limit = std::ldexp(1.0, 8 * p.size);
      if (!(value >= 0) || value >= limit || value != std::floor(value)) {
        throw DeviceError(std::string(p.name) + ": " + std::to_string(value) +
                          " does not fit an unsigned of " + std::to_string(p.size) + " bytes");
      }
      hart::AppendUnsigned(out, static_cast<std::uint32_t>(value), p.size);
      return out;
    }
    default:
      throw DeviceError(std::string(p.name) + " is not a number");
  }
}

inline double DecodeNumber(const Param& p, const Bytes& b) {
  if (p.kind == Kind::Float) return hart::BitsFloat(hart::ReadUnsigned(b.data(), 4));
  if (p.kind == Kind::Unsigned || p.kind == Kind::Enumerated) {
    return hart::ReadUnsigned(b.data(), p.size);
  }
  throw DeviceError(std::string(p.name) + " is not a number");
}

// The wire bytes of a text in a packed-ASCII parameter.
inline Bytes EncodeText(const Param& p, std::string_view text) {
  if (p.kind != Kind::PackedAscii) throw DeviceError(std::string(p.name) + " is not a text");
  try {
    return hart::PackAscii(text, p.size);
  } catch (const std::invalid_argument& e) {
    throw DeviceError(std::string(p.name) + ": " + e.what());
  }
}

inline bool SuitsSensor(int type, int unit) {
  if (type == kMillivoltType) return unit == kMillivolt;
  if (IsOhmType(type)) return unit == kOhm;
  return IsTemperatureUnit(unit);
}

inline int UnitForSensor(int type) {
  if (type == kMillivoltType) return kMillivolt;
  if (IsOhmType(type)) return kOhm;
  return kDegC;
}
}  // namespace device
