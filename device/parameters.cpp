/*
 * Builds the transmitter's parameter table once, from small helpers that fill in a Param for each
 * field kind, and answers look-ups by name, by command 144/145 index and by sensor code. The
 * helpers tie fields together: only read-write entries get a write unit and can count as
 * configuration changes, and WithUnits or Difference then override single fields. The sensor-type
 * list gives each code its base limits. ConvertTemperature moves values between the four
 * temperature units through kelvin and drops the offsets for differences.
 */
#include "device/parameters.h"

#include <algorithm>

namespace device {

std::size_t Param::WireSize() const {
  switch (kind) {
    case Kind::Float:
      return 4;
    case Kind::PackedAscii:
      // Packed ASCII puts four characters into three bytes: 12 characters take 9 bytes, 8 take 6,
      // 32 take 24.
      return size / 4u * 3u;
    case Kind::Date:
      return 3;
    default:
      // Unsigned and enumerated entries already hold their byte count in size.
      return size;
  }
}

namespace {

// Short aliases keep the table below one entry per line.
constexpr auto R = Access::Read;
constexpr auto RW = Access::ReadWrite;
constexpr auto In = Access::Internal;
// Name of the unit parameter used when a value has no unit of its own; it is itself an entry of
// the table.
constexpr std::string_view kNul = "nul_unit";

// Unit codes accepted by the unit parameters PV_Unit, unit_0 and Unit_1.
const std::vector<int> kUnitChoices{kDegC, kDegF, kDegR, kKelvin, kMillivolt, kOhm};
const std::vector<int> kOffOn{0, 1};

// Read-only and internal floats get an empty write unit, and only a read-write entry with config
// left true is marked as a configuration change.
Param Flt(std::string_view name, int index, Access access, std::string_view unit = kNul,
          Limit limit = Limit::None, double min = 0, double max = 0, bool config = true) {
  return Param{.name = name,
               .kind = Kind::Float,
               .size = 4,
               .index = index,
               .access = access,
               .readUnit = unit,
               .writeUnit = access == RW ? unit : std::string_view(),
               .choices = {},
               .limit = limit,
               .min = min,
               .max = max,
               .configuration = access == RW && config};
}

// Size defaults to one byte; a value outside choices is rejected unless choices is empty.
Param Enm(std::string_view name, int index, Access access, std::vector<int> choices,
          std::uint8_t size = 1, bool config = true) {
  return Param{.name = name,
               .kind = Kind::Enumerated,
               .size = size,
               .index = index,
               .access = access,
               .readUnit = kNul,
               .writeUnit = access == RW ? kNul : std::string_view(),
               .choices = std::move(choices),
               .configuration = access == RW && config};
}

// Unlike the other helpers, size is required, since unsigned entries here range from 1 to 4 bytes.
Param Uns(std::string_view name, int index, Access access, std::uint8_t size,
          Limit limit = Limit::None, double min = 0, double max = 0, bool config = true) {
  return Param{.name = name,
               .kind = Kind::Unsigned,
               .size = size,
               .index = index,
               .access = access,
               .readUnit = kNul,
               .writeUnit = access == RW ? kNul : std::string_view(),
               .choices = {},
               .limit = limit,
               .min = min,
               .max = max,
               .configuration = access == RW && config};
}

// Every read-write text counts as a configuration change; size holds characters, so WireSize gives
// 3/4 of it in bytes.
Param Txt(std::string_view name, int index, Access access, std::uint8_t chars) {
  return Param{.name = name,
               .kind = Kind::PackedAscii,
               .size = chars,
               .index = index,
               .access = access,
               .readUnit = kNul,
               .writeUnit = access == RW ? kNul : std::string_view(),
               .choices = {},
               .configuration = access == RW};
}

// Unit parameters and parameters sent with another unit than they are read with.
Param WithUnits(Param p, std::string_view readUnit, std::string_view writeUnit) {
  // Overrides what the helper set, so a read-only unit can still name a different write unit, as
  // PV_Unit does with kNul and PV_Unit.
  p.readUnit = readUnit;
  p.writeUnit = writeUnit;
  return p;
}
Param Difference(Param p) {
  // Marks the value for ConvertTemperature with difference set, so a bias of 10 degC becomes 18
  // degF, not 50 degF.
  p.difference = true;
  return p;
}

// Codes in the order of kSensorTypes, used as the choices of both sensor type entries.
std::vector<int> SensorCodes() {
  std::vector<int> codes;
  for (const auto& t : SensorTypes()) codes.push_back(t.code);
  return codes;
}

const std::vector<Param>& Table() {
  // The table is built on the first call only; static local initialization makes that call
  // thread-safe, and later calls return the same vector.
  static const std::vector<Param> table = [] {
    // Computed once here so both Sensortype entries share one list of codes.
    const std::vector<int> sensors = SensorCodes();
    // Entries go by ascending index and end with the index-less (-1) ones, which is the order
    // Parameters() hands out.
    return std::vector<Param>{
        // measured values and status words
        Flt("Out_Value", 0, R, "PV_Unit"),
        Flt("Out_Value_4_20", 1, R),
        Flt("Out_Value_Percent", 2, R),
        Flt("Value_0", 3, R, "unit_0"),
        Uns("Status_0", 4, R, 1),
        Flt("Value_1", 5, R, "Unit_1"),
        Uns("Status_1", 6, R, 1),
        Flt("RJ_Value", 7, R, "rj_unit"),
        // operating mode, output and safety
        Enm("Channels", 16, R, kOffOn),
        Enm("Function_Mode", 17, RW, kOffOn),
        Enm("PV_Mode", 18, RW, {0, 2, 4, 8, 16, 32, 64}),
        WithUnits(Enm("PV_Unit", 19, RW, kUnitChoices), kNul, "PV_Unit"),
        Flt("Out_Range_Low", 20, RW, "PV_Unit", Limit::RangeLow),
        Flt("Out_Range_High", 21, RW, "PV_Unit", Limit::RangeHigh),
        Enm("Out_Mode", 22, RW, kOffOn),
        Flt("Out_Damping", 23, RW, kNul, Limit::Fixed, 0, 60),
        Enm("Error_Mode", 24, RW, kOffOn),
        Flt("Trim_4mA", 25, RW, kNul, Limit::Fixed, -0.15, 0.15),
        Flt("Trim_20mA", 26, RW, kNul, Limit::Fixed, -0.15, 0.15),
        Flt("Hi_Alarm_Output", 27, RW, kNul, Limit::Fixed, 21.6, 23),
        Enm("Out_Of_Range_Alarm", 28, RW, kOffOn),
        Enm("Extended_Functions", 32, RW, {0, 1, 2}),
        Flt("Drift_Alert_Value", 33, RW, kNul, Limit::DriftAlert),
        Enm("Alarm_Ambient_Temp", 34, RW, kOffOn),
        Enm("Filter_50_60_Hz", 35, RW, kOffOn),
        Enm("Corrosion_Detection", 36, RW, kOffOn),
        Enm("Failure_Tolerance", 37, RW, {0, 1, 2}),
        Flt("Temperature_Threshold", 38, RW),
        Enm("Drift_Underusage", 39, RW, kOffOn),
        // sensor 1
        WithUnits(Enm("Sensortype_0", 48, RW, sensors), kNul, "unit_0"),
        Enm("Sensor_Connection_0", 49, RW, {0, 1, 2}),
        Enm("RJ_Mode_0", 50, RW, {1, 3}),
        Flt("RJ_Fixed_Value_0", 51, RW, "unit_0", Limit::RjFixed),
        Flt("Two_Wire_Comp_0", 52, RW, kNul, Limit::Fixed, 0, 30),
        Difference(Flt("Bias_0", 53, RW, "unit_0", Limit::Bias)),
        WithUnits(Enm("unit_0", 54, RW, kUnitChoices), "unit_0", "unit_0"),
        Txt("SV1_Serial_No", 55, RW, 12),
        Flt("SV1_Coeff_x0", 56, RW),
        Flt("SV1_Coeff_x1", 57, RW),
        Flt("SV1_Coeff_x2", 58, RW),
        Flt("SV1_Coeff_x3", 59, RW),
        Flt("SV1_Coeff_x4", 60, RW),
        // sensor 2
        WithUnits(Enm("Sensortype_1", 64, RW, sensors), kNul, "Unit_1"),
        Enm("Sensor_Connection_1", 65, RW, kOffOn),
        Enm("RJ_Mode_1", 66, RW, {1, 3}),
        Flt("RJ_Fixed_Value_1", 67, RW, "Unit_1", Limit::RjFixed),
        Flt("Two_Wire_Comp_1", 68, RW, kNul, Limit::Fixed, 0, 30),
        Difference(Flt("Bias_1", 69, RW, "Unit_1", Limit::Bias)),
        WithUnits(Enm("Unit_1", 70, RW, kUnitChoices), "Unit_1", "Unit_1"),
        Txt("SV2_Serial_No", 71, RW, 12),
        Flt("SV2_Coeff_x0", 72, RW),
        Flt("SV2_Coeff_x1", 73, RW),
        Flt("SV2_Coeff_x2", 74, RW),
        Flt("SV2_Coeff_x3", 75, RW),
        Flt("SV2_Coeff_x4", 76, RW),
        // local display
        Uns("Display_Mode", 80, RW, 1),
        Txt("Display_PV_Text", 81, RW, 8),
        Enm("Decimal_Places", 82, RW, {0, 1, 2}),
        Enm("Display_Time", 83, RW, {0, 1, 2, 3}),
        // Callendar-Van Dusen coefficients
        Flt("SV1_CalVanDusen_A", 96, RW),
        Flt("SV1_CalVanDusen_B", 97, RW),
        Flt("SV1_CalVanDusen_C", 98, RW),
        Flt("SV1_CalVanDusen_R0", 99, RW, kNul, Limit::Fixed, 90, 110),
        Flt("SV2_CalVanDusen_A", 100, RW),
        Flt("SV2_CalVanDusen_B", 101, RW),
        Flt("SV2_CalVanDusen_C", 102, RW),
        Flt("SV2_CalVanDusen_R0", 103, RW, kNul, Limit::Fixed, 90, 110),
        // drag indicators: a write resets them, it is no configuration change
        Flt("Max_Indicator_0", 128, RW, "unit_0", Limit::None, 0, 0, false),
        Flt("Min_Indicator_0", 129, RW, "unit_0", Limit::None, 0, 0, false),
        Flt("Max_Indicator_1", 130, RW, "Unit_1", Limit::None, 0, 0, false),
        Flt("Min_Indicator_1", 131, RW, "Unit_1", Limit::None, 0, 0, false),
        Flt("RJ_Max_Indicator", 132, R, "rj_unit"),
        Flt("RJ_Min_Indicator", 133, R, "rj_unit"),
        // diagnostics, preset, key code, loop test
        Enm("Last_Diagnostic1", 145, RW, {0}, 2, false),
        Enm("Configuration_Changed", 146, RW, kOffOn, 1, false),
        Uns("static_revision", 147, R, 2),
        Param{.name = "Preset",
              .kind = Kind::Unsigned,
              .size = 2,
              .index = 149,
              .access = RW,
              .readUnit = kNul,
              .writeUnit = kNul,
              .choices = {0, 162}},
        Uns("KeyCode_Edit", 150, RW, 2, Limit::Fixed, 0, 9990, false),
        Enm("Loop_Test", 151, RW, kOffOn, 1, false),
        Flt("Loop_Test_Value", 152, RW, kNul, Limit::Fixed, 3.58, 21.7, false),
        // identification and HART settings
        Txt("Device_Release", 162, R, 8),
        Txt("Serial_No", 164, R, 12),
        Txt("Software_Rev", 166, R, 12),
        Txt("Hardware_Rev", 167, R, 12),
        Uns("Certificates", 169, R, 4),
        Uns("response_preambles", 170, RW, 1, Limit::Fixed, 5, 20),
        Uns("polling_address", 171, R, 1),
        Uns("download_flag", 247, RW, 1, Limit::None, 0, 0, false),
        // reached through the universal commands only
        Enm("manufacturer_id", -1, In, {}),
        Enm("device_type", -1, In, {}),
        Uns("request_preambles", -1, In, 1),
        Uns("universal_revision", -1, In, 1),
        Uns("transmitter_revision", -1, In, 1),
        Uns("software_revision", -1, In, 1),
        Uns("hardware_revision", -1, In, 1),
        Enm("physical_signaling_code", -1, In, {}),
        Uns("device_flags", -1, In, 1),
        Uns("device_id", -1, In, 3),
        Txt("tag", -1, In, 8),
        Txt("message", -1, In, 32),
        Txt("descriptor", -1, In, 16),
        Param{.name = "date",
              .kind = Kind::Date,
              .size = 3,
              .index = -1,
              .access = In,
              .readUnit = kNul,
              .writeUnit = {},
              .choices = {}},
        Enm("write_protect", -1, In, {}),
        Enm("private_label_distributor", -1, In, {}),
        Uns("final_assembly_number", -1, In, 3),
        Uns("sensor_serial_number", -1, In, 3),
        Flt("sensor_lower_limit", -1, In, "PV_Unit"),
        Flt("sensor_upper_limit", -1, In, "PV_Unit"),
        Difference(Flt("sensor_minimum_span", -1, In, "PV_Unit")),
        Enm("input_transfer_function", -1, In, {}),
        Enm("rj_unit", -1, In, {}),
        Enm("nul_unit", -1, In, {}),
        Uns("channel_command231", -1, In, 1),
        Enm("DeviceStatus_command231", -1, In, {}),
        Enm("StatusInformation_command231", -1, In, {}, 2),
    };
  }();
  // References and spans into the table stay valid for the program's lifetime, since the vector is
  // never changed after it is built.
  return table;
}

// Each row is code, lower limit, upper limit, span, in the field order of SensorType.
const SensorType kSensorTypes[] = {
    {1, 10, 400, 10},      {2, 10, 2000, 10},     {3, -200, 850, 10},    {12, -200, 850, 10},
    {13, -200, 850, 10},   {14, -200, 250, 10},   {15, -200, 250, 10},   {22, -200, 649, 10},
    {42, -100, 700, 10},   {63, -70, 270, 10},    {72, -60, 250, 10},    {74, -60, 150, 10},
    {81, -100, 260, 10},   {129, -20, 100, 5},    {131, 0, 1820, 50},    {132, 0, 2320, 50},
    {133, 0, 2495, 50},    {134, -270, 1000, 50}, {136, -210, 1200, 50}, {137, -270, 1372, 50},
    {138, -270, 1300, 50}, {139, -50, 1768, 50},  {140, -50, 1768, 50},  {141, -270, 400, 50},
    {142, -200, 900, 50},  {143, -200, 600, 50},  {240, -270, 250, 1},   {241, -200, 1100, 10},
    {242, -200, 850, 10},  {243, -200, 200, 10},  {244, -200, 200, 10},
};

}  // namespace

// A view onto the static vector; nothing is copied.
std::span<const Param> Parameters() { return Table(); }

// Linear search by exact name; the first match wins and an unknown name gives nullptr.
const Param* FindParam(std::string_view name) {
  for (const auto& p : Table()) {
    if (p.name == name) return &p;
  }
  return nullptr;
}

const Param* FindParamByIndex(int index) {
  // Index-less entries hold -1, so a negative index never finds them; without this check
  // FindParamByIndex(-1) would return manufacturer_id.
  if (index < 0) return nullptr;
  for (const auto& p : Table()) {
    if (p.index == index) return &p;
  }
  return nullptr;
}

// The array converts to a span whose length is the array's row count.
std::span<const SensorType> SensorTypes() { return kSensorTypes; }

// nullptr for a code missing from kSensorTypes.
const SensorType* FindSensorType(int code) {
  for (const auto& t : kSensorTypes) {
    if (t.code == code) return &t;
  }
  return nullptr;
}

// Ohm types are 1 and 2 only; both are in kSensorTypes with ohm limits.
bool IsOhmType(int code) { return code == 1 || code == 2; }

bool IsTemperatureType(int code) {
  // A code counts as temperature only if it is known and neither ohm nor millivolt: 3 and 131 do,
  // 1, 129 and an unknown 99 do not.
  return FindSensorType(code) != nullptr && !IsOhmType(code) && code != kMillivoltType;
}

double ConvertTemperature(double value, int from, int to, bool difference) {
  // Equal units, or either unit outside degC..kelvin (mV, ohm, kNoUnit), give the value back
  // unchanged.
  if (from == to || !IsTemperatureUnit(from) || !IsTemperatureUnit(to)) return value;
  // to kelvin (or a kelvin difference)
  double k = value;
  // First to kelvin: 25 degC gives 298.15, 212 degF gives (212 - 32) / 1.8 + 273.15 = 373.15, and
  // a difference of 18 degF gives 10.
  switch (from) {
    case kDegC:
      k = difference ? value : value + 273.15;
      break;
    case kDegF:
      k = difference ? value / 1.8 : (value - 32) / 1.8 + 273.15;
      break;
    case kDegR:
      // Rankine and kelvin share their zero, so dividing by 1.8 serves both absolute values and
      // differences.
      k = value / 1.8;
      break;
    // kelvin is already the common unit, so k keeps the value.
    default:
      break;
  }
  // Then from kelvin to the target: 373.15 K gives 100 degC, 212 degF or 671.67 degR.
  switch (to) {
    case kDegC:
      return difference ? k : k - 273.15;
    case kDegF:
      return difference ? k * 1.8 : (k - 273.15) * 1.8 + 32;
    case kDegR:
      return k * 1.8;
    default:
      // Only kelvin can reach here, since both units were checked to be temperature units.
      return k;
  }
}

}  // namespace device
