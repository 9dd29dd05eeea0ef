// Conversion of stored temperature values between the four temperature units, and the base
// limits of each sensor type.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

#include "frame/sensor_groups.h"

namespace ktr {

enum class TemperatureMode {
  kAbsolute,    // a temperature
  kDifference,  // a temperature difference (bias, span)
};

namespace detail {

// The formula in double precision, for two different temperature units.
inline double ConvertFormula(double v, std::int32_t from, std::int32_t to, TemperatureMode mode) {
  const bool abs = mode == TemperatureMode::kAbsolute;
  switch (from * 100 + to) {
    case kUnitDegC * 100 + kUnitDegF:
      return abs ? v * 1.8 + 32 : v * 1.8;
    case kUnitDegC * 100 + kUnitDegR:
      return abs ? (v + 273.15) * 1.8 : v * 1.8;
    case kUnitDegC * 100 + kUnitKelvin:
      return abs ? v + 273.15 : v;
    case kUnitDegF * 100 + kUnitDegC:
      return abs ? (v - 32) / 1.8 : v / 1.8;
    case kUnitDegF * 100 + kUnitDegR:
      return abs ? v + 459.67 : v;
    case kUnitDegF * 100 + kUnitKelvin:
      return abs ? (v - 32) / 1.8 + 273.15 : v / 1.8;
    case kUnitDegR * 100 + kUnitDegC:
      return abs ? (v - 491.67) / 1.8 : v / 1.8;
    case kUnitDegR * 100 + kUnitDegF:
      return abs ? v - 459.67 : v;
    case kUnitDegR * 100 + kUnitKelvin:
      return v / 1.8;
    case kUnitKelvin * 100 + kUnitDegC:
      return abs ? v - 273.15 : v;
    case kUnitKelvin * 100 + kUnitDegF:
      return abs ? (v - 273.15) * 1.8 + 32 : v * 1.8;
    case kUnitKelvin * 100 + kUnitDegR:
      return v * 1.8;
    default:
      return v;
  }
}

// Rounds to two decimal places, half-way cases away from zero, on the 32-bit float value.
// A value whose hundredths do not fit a 32-bit integer (or that is not finite) cannot carry
// more than two decimals in a float anyway and is returned as it is.
inline float RoundToHundredths(float x) {
  const float y = x * 100.0f;
  const double shifted = x >= 0 ? y + 0.5 : y - 0.5;
  if (!(std::fabs(shifted) < 2147483648.0)) return x;
  const auto k = static_cast<std::int32_t>(shifted);  // truncates towards zero
  return static_cast<float>(k / 100.0);
}

}  // namespace detail

// The value converted from one temperature unit to another and rounded to two decimals;
// unchanged (and not rounded) when the units are equal or either is not a temperature unit.
inline float ConvertTemperature(float value, std::int32_t from, std::int32_t to,
                                TemperatureMode mode) {
  if (from == to || !IsTemperatureUnit(from) || !IsTemperatureUnit(to)) return value;
  const auto x = static_cast<float>(detail::ConvertFormula(value, from, to, mode));
  return detail::RoundToHundredths(x);
}

// Base limits of a sensor type: in degC for the temperature types, in Ohm for the resistance
// transmitters, in mV for the millivolt input.
struct SensorRange {
  std::int32_t type;
  float lower;
  float upper;
  float minSpan;
};

inline constexpr SensorRange kSensorRanges[] = {
    {1, 10, 400, 10},      {2, 10, 2000, 10},     {3, -200, 850, 10},    {12, -200, 850, 10},
    {13, -200, 850, 10},   {14, -200, 250, 10},   {15, -200, 250, 10},   {22, -200, 649, 10},
    {42, -100, 700, 10},   {63, -70, 270, 10},    {72, -60, 250, 10},    {74, -60, 150, 10},
    {81, -100, 260, 10},   {129, -20, 100, 5},    {131, 0, 1820, 50},    {132, 0, 2320, 50},
    {133, 0, 2495, 50},    {134, -270, 1000, 50}, {136, -210, 1200, 50}, {137, -270, 1372, 50},
    {138, -270, 1300, 50}, {139, -50, 1768, 50},  {140, -50, 1768, 50},  {141, -270, 400, 50},
    {142, -200, 900, 50},  {143, -200, 600, 50},  {240, -270, 250, 1},   {241, -200, 1100, 10},
    {242, -200, 850, 10},  {243, -200, 200, 10},  {244, -200, 200, 10},
};

// The limits of a type outside the table.
inline constexpr SensorRange kUnknownSensorRange{0, -270, 2495, 10};

inline constexpr SensorRange SensorRangeOf(std::int64_t type) {
  for (const auto& r : kSensorRanges) {
    if (r.type == type) return r;
  }
  return kUnknownSensorRange;
}

}  // namespace ktr
