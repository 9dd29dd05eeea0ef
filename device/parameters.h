// The parameter table of the simulated KTR520: every value the transmitter keeps, its field
// type and size on the wire, its index for the parameter commands 144/145, the unit sent with
// it, and the checks a write must pass.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace device {

enum class Kind { Float, Unsigned, Enumerated, PackedAscii, Date };

enum class Access {
  Internal,   // no parameter index: reached only through the universal commands
  Read,       // readable by 144, rejected by 145
  ReadWrite,  // readable by 144 and writable by 145
};

// How a written number is bounded.
enum class Limit {
  None,
  Fixed,       // [min, max]
  Bias,        // ±10.001, ±18.001 in degF and degR (of the parameter's unit)
  RjFixed,     // -40..85 degC expressed in the parameter's unit
  DriftAlert,  // 0.099..999.001, 0.179..1798.201 in degF and degR (of PV_Unit)
  RangeLow,    // sensor lower limit .. upper limit - minimum span
  RangeHigh,   // sensor lower limit + minimum span .. upper limit
};

struct Param {
  std::string_view name;
  Kind kind;
  std::uint8_t size;  // bytes for numbers, characters for packed ASCII, 3 for a date
  int index;          // parameter index of commands 144/145, -1 for none
  Access access;
  std::string_view readUnit;   // unit parameter sent with the value by 144
  std::string_view writeUnit;  // unit parameter sent with the value by 145
  std::vector<int> choices;    // accepted values of an enumerated parameter (empty: any)
  Limit limit = Limit::None;
  double min = 0;
  double max = 0;
  bool configuration = false;  // a write changes the configuration (flag and counter)
  bool difference = false;     // a temperature difference (converted without offset)

  // Bytes of the value on the wire.
  std::size_t WireSize() const;
  bool Writable() const { return access == Access::ReadWrite; }
};

// The whole table, in index order (parameters without index last).
std::span<const Param> Parameters();
const Param* FindParam(std::string_view name);
const Param* FindParamByIndex(int index);

// The sensor types the transmitter knows, with their base limits (degC for temperature types,
// ohm for 1 and 2, mV for 129).
struct SensorType {
  int code;
  double lower;
  double upper;
  double span;
};
std::span<const SensorType> SensorTypes();
const SensorType* FindSensorType(int code);
bool IsTemperatureType(int code);
bool IsOhmType(int code);  // 1, 2
inline constexpr int kMillivoltType = 129;

// HART unit codes the transmitter uses.
inline constexpr int kDegC = 32;
inline constexpr int kDegF = 33;
inline constexpr int kDegR = 34;
inline constexpr int kKelvin = 35;
inline constexpr int kMillivolt = 36;
inline constexpr int kOhm = 37;
inline constexpr int kNoUnit = 251;
inline bool IsTemperatureUnit(int u) { return u >= kDegC && u <= kKelvin; }

// Temperature conversion between the four temperature units; other units are returned as
// they are. `difference` converts a temperature difference (no offset).
double ConvertTemperature(double value, int from, int to, bool difference);

}  // namespace device
