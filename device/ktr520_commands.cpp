// The simulated transmitter's command handlers: universal commands and parameters by index.
#include <algorithm>
#include <cmath>

#include "device/ktr520.h"
#include "device/ktr520_values.h"

namespace device {

// ------------------------------------------------------------------ universal commands

Bytes Ktr520::Field(const Param& p) const { return values_.find(p.name)->second; }

// Looks the unit parameter up through Need, so an unknown name raises DeviceError instead of
// reading past the end of values_, and returns the unit code's wire bytes as stored.
Bytes Ktr520::UnitOf(std::string_view unitName) const {
  return values_.find(Need(unitName).name)->second;
}

// Builds the identity reply: the fixed byte 254, six one-byte identity values in the order listed,
// one byte holding the hardware revision in its upper five bits and the signaling code in its
// lower three, the flags, then the device_id bytes. For example, hardware revision 1 with
// signaling code 0 gives 0x08.
Ktr520::Reply Ktr520::Identity() const {
  Reply r;
  r.data.push_back(254);
  for (const char* n : {"manufacturer_id", "device_type", "request_preambles", "universal_revision",
                        "transmitter_revision", "software_revision"}) {
    r.data.push_back(static_cast<std::uint8_t>(Int(n)));
  }
  r.data.push_back(static_cast<std::uint8_t>((Int("hardware_revision") << 3) |
                                             (Int("physical_signaling_code") & 0x07)));
  r.data.push_back(static_cast<std::uint8_t>(Int("device_flags")));
  const Bytes& id = values_.find("device_id")->second;
  r.data.insert(r.data.end(), id.begin(), id.end());
  return r;
}

// The reply is the PV unit code followed at once by the stored PV bytes.
Ktr520::Reply Ktr520::ReadPv() const {
  Reply r;
  r.data = UnitOf("PV_Unit");
  const Bytes pv = Field(Need("Out_Value"));
  r.data.insert(r.data.end(), pv.begin(), pv.end());
  return r;
}

// Loop current first, then percent of range, each in its stored wire form.
Ktr520::Reply Ktr520::ReadCurrentAndPercent() const {
  Reply r;
  for (const char* n : {"Out_Value_4_20", "Out_Value_Percent"}) {
    const Bytes b = Field(Need(n));
    r.data.insert(r.data.end(), b.begin(), b.end());
  }
  return r;
}

// Starts with the loop current, then appends unit and value for the PV, the reference junction,
// sensor 0 and sensor 1, in that order.
Ktr520::Reply Ktr520::ReadDynamicVariables() const {
  Reply r;
  r.data = Field(Need("Out_Value_4_20"));
  const std::pair<const char*, const char*> vars[] = {{"PV_Unit", "Out_Value"},
                                                      {"rj_unit", "RJ_Value"},
                                                      {"unit_0", "Value_0"},
                                                      {"Unit_1", "Value_1"}};
  for (const auto& [unit, value] : vars) {
    const Bytes u = UnitOf(unit);
    const Bytes v = Field(Need(value));
    r.data.insert(r.data.end(), u.begin(), u.end());
    r.data.insert(r.data.end(), v.begin(), v.end());
  }
  return r;
}

// Checks run in a fixed order: a missing byte is reported before write protection, and protection
// before the 0 to 15 range. A successful write echoes the address and marks the configuration
// changed.
Ktr520::Reply Ktr520::WritePollingAddress(const Bytes& data) {
  if (data.empty()) return {kTooFewBytes, {}};
  if (Int("write_protect") != 0) return {kWriteProtected, {}};
  if (data[0] > 15) return {kInvalidSelection, {}};
  Put("polling_address", data[0]);
  ConfigurationChanged();
  return {kSuccess, {data[0]}};
}

// Sensor serial number, then the PV unit, then upper limit, lower limit and minimum span.
Ktr520::Reply Ktr520::ReadSensorInfo() const {
  Reply r;
  r.data = values_.find("sensor_serial_number")->second;
  const Bytes u = UnitOf("PV_Unit");
  r.data.insert(r.data.end(), u.begin(), u.end());
  for (const char* n : {"sensor_upper_limit", "sensor_lower_limit", "sensor_minimum_span"}) {
    const Bytes b = Field(Need(n));
    r.data.insert(r.data.end(), b.begin(), b.end());
  }
  return r;
}

Ktr520::Reply Ktr520::ReadOutputInfo() const {
  Reply r;
  // alarm selection: high (0) or low (1) failure current
  r.data.push_back(Int("Error_Mode") == 1 ? 0 : 1);
  // These three bytes are the raw stored codes, truncated to one byte.
  r.data.push_back(static_cast<std::uint8_t>(Int("input_transfer_function")));
  r.data.push_back(static_cast<std::uint8_t>(Int("PV_Unit")));
  for (const char* n : {"Out_Range_High", "Out_Range_Low", "Out_Damping"}) {
    const Bytes b = Field(Need(n));
    r.data.insert(r.data.end(), b.begin(), b.end());
  }
  r.data.push_back(static_cast<std::uint8_t>(Int("write_protect")));
  r.data.push_back(static_cast<std::uint8_t>(Int("private_label_distributor")));
  return r;  // 17 bytes, as universal revision 5 has them
}

// The command chooses which text fields are written, and the request must hold at least the sum of
// their wire sizes. The data is split into consecutive slices of those sizes, each stored as
// given, and bytes beyond the total are ignored. The reply echoes the stored bytes.
Ktr520::Reply Ktr520::WriteTexts(std::uint8_t command, const Bytes& data) {
  std::vector<const char*> fields;
  if (command == 17) fields = {"message"};
  if (command == 18) fields = {"tag", "descriptor", "date"};
  if (command == 19) fields = {"final_assembly_number"};
  std::size_t need = 0;
  for (const char* f : fields) need += Need(f).WireSize();
  if (data.size() < need) return {kTooFewBytes, {}};
  // A short request is reported before write protection.
  if (Int("write_protect") != 0) return {kWriteProtected, {}};
  std::size_t at = 0;
  Reply r;
  for (const char* f : fields) {
    const std::size_t n = Need(f).WireSize();
    values_[f].assign(data.begin() + static_cast<long>(at),
                      data.begin() + static_cast<long>(at + n));
    r.data.insert(r.data.end(), values_[f].begin(), values_[f].end());
    at += n;
  }
  ConfigurationChanged();
  return r;
}

// Only clears the flag. It does not go through ConfigurationChanged, so static_revision is left as
// it was, and the reply carries no data.
Ktr520::Reply Ktr520::ResetConfigurationChanged() {
  if (Int("write_protect") != 0) return {kWriteProtected, {}};
  Put("Configuration_Changed", 0);
  return {};
}

// Accepts 5 to 20 preambles. A value above 20 is checked first, then one below 5, and the stored
// count is echoed.
Ktr520::Reply Ktr520::WriteResponsePreambles(const Bytes& data) {
  if (data.empty()) return {kTooFewBytes, {}};
  if (Int("write_protect") != 0) return {kWriteProtected, {}};
  if (data[0] > 20) return {kTooLarge, {}};
  if (data[0] < 5) return {kTooSmall, {}};
  Put("response_preambles", data[0]);
  ConfigurationChanged();
  return {kSuccess, {data[0]}};
}

// Only selector 0 is answered. The reply concatenates the stored channel, device status and status
// information bytes.
Ktr520::Reply Ktr520::ReadDiagnostic(const Bytes& data) const {
  if (data.empty()) return {kTooFewBytes, {}};
  if (data[0] != 0) return {kInvalidSelection, {}};
  Reply r;
  for (const char* n :
       {"channel_command231", "DeviceStatus_command231", "StatusInformation_command231"}) {
    const Bytes b = values_.find(n)->second;
    r.data.insert(r.data.end(), b.begin(), b.end());
  }
  return r;
}

// ------------------------------------------------------------------ parameters by index

Ktr520::Reply Ktr520::ReadParameter(const Bytes& data) {
  // The reply is the index byte, the code of the parameter's read unit, then the value's wire
  // bytes.
  if (data.empty()) return {kTooFewBytes, {}};
  const Param* p = FindParamByIndex(data[0]);
  if (!p) return {kInvalidSelection, {}};
  Reply r;
  r.data.push_back(data[0]);
  const Bytes u = UnitOf(p->readUnit);
  r.data.insert(r.data.end(), u.begin(), u.end());
  const Bytes v = Field(*p);
  r.data.insert(r.data.end(), v.begin(), v.end());
  return r;
}

// The request is laid out as index byte, unit byte, then exactly WireSize value bytes. Checks run
// as selection, writability, length, protection, value, so each failure has one fixed code.
Ktr520::Reply Ktr520::WriteParameter(const Bytes& data) {
  if (data.empty()) return {kTooFewBytes, {}};
  const Param* p = FindParamByIndex(data[0]);
  if (!p) return {kInvalidSelection, {}};
  if (!p->Writable()) return {kAccessRestricted, {}};
  if (data.size() < 2 + p->WireSize()) return {kTooFewBytes, {}};
  // KeyCode_Edit is exempt so the key can still be entered while the transmitter is protected.
  if (Int("write_protect") != 0 && p->name != "KeyCode_Edit") return {kWriteProtected, {}};
  const int unit = data[1];
  Bytes value(data.begin() + 2, data.begin() + 2 + static_cast<long>(p->WireSize()));
  // A temperature given in another temperature unit than the transmitter's is converted.
  const bool ownUnit = p->writeUnit != "nul_unit" && p->writeUnit != p->name;
  if (p->kind == Kind::Float && ownUnit) {
    const int mine = Int(p->writeUnit);
    if (unit != mine && IsTemperatureUnit(unit) && IsTemperatureUnit(mine)) {
      const float f = hart::BitsFloat(hart::ReadUnsigned(value.data(), 4));
      value = EncodeNumber(*p, ConvertTemperature(f, unit, mine, p->difference));
    }
  }
  // A nonzero code rejects the write before anything is stored.
  if (const std::uint8_t code = CheckValue(*p, value)) return {code, {}};
  ApplyWrite(*p, value, unit);
  Reply r;
  r.data.push_back(data[0]);
  // Unit and value are read after ApplyWrite, so the reply shows the stored result, such as a new
  // PV unit code.
  const Bytes u = UnitOf(p->writeUnit);
  r.data.insert(r.data.end(), u.begin(), u.end());
  const Bytes v = Field(*p);
  r.data.insert(r.data.end(), v.begin(), v.end());
  return r;
}

// Texts and dates pass unchecked. Numbers must first be among the listed choices when there are
// any, then suit the sensor type for the two sensor units, and Function_Mode 1 needs Channels to
// be nonzero; only then are the limits applied.
std::uint8_t Ktr520::CheckValue(const Param& p, const Bytes& value) const {
  if (p.kind == Kind::PackedAscii || p.kind == Kind::Date) return kSuccess;
  const double v = DecodeNumber(p, value);
  if (!p.choices.empty() &&
      std::find(p.choices.begin(), p.choices.end(), static_cast<int>(v)) == p.choices.end()) {
    return kInvalidValue;
  }
  if (p.name == "unit_0" || p.name == "Unit_1") {
    if (!SuitsSensor(Int(p.name == "unit_0" ? "Sensortype_0" : "Sensortype_1"),
                     static_cast<int>(v))) {
      return kInvalidValue;
    }
  }
  if (p.name == "Function_Mode" && v == 1 && Int("Channels") == 0) return kInvalidValue;
  double lo = p.min, hi = p.max;
  switch (p.limit) {
    case Limit::None:
      return kSuccess;
    case Limit::Fixed:
      break;
    // The bias range is ±10.001, widened to ±18.001 (10 × 1.8) when the read unit is degF or degR.
    case Limit::Bias: {
      const int u = Int(p.readUnit);
      hi = (u == kDegF || u == kDegR) ? 18.001 : 10.001;
      lo = -hi;
      break;
    }
    // The reference junction range of -40 to 85 degC is expressed in the parameter's current unit.
    case Limit::RjFixed: {
      const int u = Int(p.readUnit);
      lo = ConvertTemperature(-40, kDegC, u, false);
      hi = ConvertTemperature(85, kDegC, u, false);
      break;
    }
    // 0.099 to 999.001 on the Celsius scale, or 0.179 to 1798.201 on the Fahrenheit scale.
    case Limit::DriftAlert: {
      const int u = Int("PV_Unit");
      const bool fahrenheit = u == kDegF || u == kDegR;
      lo = fahrenheit ? 0.179 : 0.099;
      hi = fahrenheit ? 1798.201 : 999.001;
      break;
    }
    // The low end must leave room for the minimum span. For example, with sensor limits -200 to
    // 850 and span 10, it may be -200 to 840.
    case Limit::RangeLow:
      lo = Num("sensor_lower_limit");
      hi = Num("sensor_upper_limit") - Num("sensor_minimum_span");
      break;
    case Limit::RangeHigh:
      lo = Num("sensor_lower_limit") + Num("sensor_minimum_span");
      hi = Num("sensor_upper_limit");
      break;
  }
  // Every comparison with NaN is false, so without this check a NaN would pass both limits.
  // Limit::None returns earlier and lets NaN through.
  if (std::isnan(v)) return kInvalidValue;
  // limits are compared as the transmitter stores numbers: in single precision
  if (v < static_cast<float>(lo)) return kTooSmall;
  if (v > static_cast<float>(hi)) return kTooLarge;
  return kSuccess;
}

// Preset and KeyCode_Edit return before the configuration flag is touched. Unit writes go through
// ChangeUnit so stored values are converted, and a sensor type write refits that sensor's unit
// using the request's unit byte.
void Ktr520::ApplyWrite(const Param& p, const Bytes& value, int unit) {
  const std::string name(p.name);
  if (name == "Preset") {
    // Any value other than 162 is accepted but has no effect.
    if (DecodeNumber(p, value) == kPresetCode) RestoreFactoryConfiguration();
    return;
  }
  if (name == "KeyCode_Edit") {
    values_[name] = value;
    // 738 clears write protection, and any other key sets it.
    Put("write_protect", DecodeNumber(p, value) == kUnlockCode ? 0 : 1);
    return;
  }
  if (name == "PV_Unit") {
    const int u = static_cast<int>(DecodeNumber(p, value));
    ChangeUnit("PV_Unit", u);
    // the units of the sensors that make up the PV follow it
    const int mode = Int("PV_Mode");
    // PV_Mode 32 keeps sensor 0's unit from following, and PV_Mode 0 keeps sensor 1's. A sensor
    // also keeps its unit when the new one does not suit its type.
    if (mode != 32 && SuitsSensor(Int("Sensortype_0"), u)) ChangeUnit("unit_0", u);
    if (mode != 0 && SuitsSensor(Int("Sensortype_1"), u)) ChangeUnit("Unit_1", u);
    if (IsTemperatureUnit(u)) ChangeUnit("rj_unit", u);
  } else if (name == "unit_0" || name == "Unit_1") {
    ChangeUnit(name, static_cast<int>(DecodeNumber(p, value)));
  } else if (name == "Sensortype_0" || name == "Sensortype_1") {
    values_[name] = value;
    FitSensorUnit(name == "Sensortype_0" ? 0 : 1, unit);
  } else {
    values_[name] = value;
  }
  if (p.configuration) ConfigurationChanged();
}

// Changing to the unit already set does nothing. Otherwise every float whose read unit is this one
// is converted from the old unit to the new, Temperature_Threshold is converted too when the PV
// unit changes, and the new code is stored last.
void Ktr520::ChangeUnit(std::string_view unitName, int unit) {
  const int old = Int(unitName);
  if (old == unit) return;
  for (const auto& q : Parameters()) {
    if (q.kind == Kind::Float && q.readUnit == unitName) {
      Put(q.name, ConvertTemperature(Num(q.name), old, unit, q.difference));
    }
  }
  if (unitName == "PV_Unit") {
    Put("Temperature_Threshold",
        ConvertTemperature(Num("Temperature_Threshold"), old, unit, false));
  }
  Put(unitName, unit);
}

// A requested unit that suits the sensor type is taken. Otherwise the current unit is kept if it
// suits, and failing that the type's default unit is set: mV, ohm or degC.
void Ktr520::FitSensorUnit(int sensor, int requestedUnit) {
  const char* unitName = sensor == 0 ? "unit_0" : "Unit_1";
  const int type = Int(sensor == 0 ? "Sensortype_0" : "Sensortype_1");
  if (SuitsSensor(type, requestedUnit)) {
    ChangeUnit(unitName, requestedUnit);
  } else if (!SuitsSensor(type, Int(unitName))) {
    ChangeUnit(unitName, UnitForSensor(type));
  }
}

// static_revision wraps at 16 bits, so 65535 becomes 0.
void Ktr520::ConfigurationChanged() {
  Put("Configuration_Changed", 1);
  Put("static_revision", (Int("static_revision") + 1) & 0xFFFF);
}

}  // namespace device
