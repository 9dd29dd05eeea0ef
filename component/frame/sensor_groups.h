// Groups of sensor-type codes and unit codes that the configuration rules of the two sensor
// inputs test. Each group is written once here and called by name.
#pragma once

#include <cmath>
#include <cstdint>

namespace ktr {

// HART unit codes of the sensor and PV units.
inline constexpr std::int32_t kUnitDegC = 32;
inline constexpr std::int32_t kUnitDegF = 33;
inline constexpr std::int32_t kUnitDegR = 34;
inline constexpr std::int32_t kUnitKelvin = 35;
inline constexpr std::int32_t kUnitMillivolt = 36;
inline constexpr std::int32_t kUnitOhm = 37;

// degC, degF, degR or Kelvin.
constexpr bool IsTemperatureUnit(std::int64_t unit) {
  return unit >= kUnitDegC && unit <= kUnitKelvin;
}

// A sensor-type value as the rules test it: compared as a number, so a fraction or a value
// beyond every code (or NaN) belongs to no group and selects a rule's last branch instead of
// being cut to a neighbouring code or failing the description.
inline constexpr std::int64_t kNoTypeCode = -1;
inline std::int64_t SensorTypeCode(double value) {
  if (!(std::fabs(value) < 1e9) || value != std::trunc(value)) return kNoTypeCode;
  return static_cast<std::int64_t>(value);
}

// Sensor-type codes named by the rules.
inline constexpr std::int32_t kSensorOhm400 = 1;       // "10...400 Ohm"
inline constexpr std::int32_t kSensorPt100 = 12;       // "Pt100  IEC 751 (a=0.00385)"
inline constexpr std::int32_t kSensorMillivolt = 129;  // "-20...100 mV"
inline constexpr std::int32_t kSensorTcTypeK = 137;    // "TC Type K (NiCr-Ni) IEC60584"

// A type that measures a temperature: Callendar-Van Dusen, the resistance thermometers, the
// thermocouples and the polynomial RTD family (whole code ranges, listed or not).
constexpr bool IsTemperatureType(std::int64_t t) {
  return t == 3 || (t >= 12 && t <= 81) || (t >= 131 && t <= 143) || (t >= 240 && t <= 244);
}

// A resistance transmitter measuring in Ohm.
constexpr bool IsOhmType(std::int64_t t) { return t == 1 || t == 2; }

// The millivolt input.
constexpr bool IsMillivoltType(std::int64_t t) { return t == kSensorMillivolt; }

// A type wired as a resistance (2-, 3- or 4-wire): resistance transmitters, Callendar-Van
// Dusen, the resistance thermometers and the polynomial RTD family.
constexpr bool IsResistanceWiredType(std::int64_t t) {
  return t == 1 || t == 2 || t == 3 || (t >= 12 && t <= 81) || (t >= 240 && t <= 244);
}

// A thermocouple (the whole code range, listed or not).
constexpr bool IsThermocoupleType(std::int64_t t) { return t >= 131 && t <= 143; }

// PV modes that name one sensor alone.
inline constexpr std::int32_t kPvModeSensor1 = 0;   // "PV = SV1"
inline constexpr std::int32_t kPvModeSensor2 = 32;  // "PV = SV2"

// Whether the PV takes part of sensor 1 or sensor 2 in a PV mode.
constexpr bool PvUsesSensor1(std::int64_t pvMode) { return pvMode != kPvModeSensor2; }
constexpr bool PvUsesSensor2(std::int64_t pvMode) { return pvMode != kPvModeSensor1; }

}  // namespace ktr
