// Shared set-up of the sensor, output and calibration variable tests: the engine over the built
// component with an empty (offline, unlocked) data set, and short readers of a description.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "support/fixture.h"

namespace sensortest {

using host::Variant;

// The argument is fixed to std::int32_t so the Variant is built from an integer. Variant(double),
// as used in the connection cases, gives a floating value instead, and
// ConstantLimitsKeepTheirNumberType compares those types.
inline Variant I(std::int32_t v) { return Variant(v); }

// The sensor-type lists the enumerations are built from.
inline const std::vector<std::int32_t> kRtd{241, 12, 22, 42, 242, 13,  14,
                                            15,  72, 63, 74, 81,  243, 244};
// The order is kept as written rather than sorted (142 comes before 138), because Join preserves
// order and item lists are compared in order.
inline const std::vector<std::int32_t> kTc{131, 132, 133, 134, 136, 137,
                                           142, 138, 139, 140, 141, 143};

// Concatenates the parts in argument order and keeps duplicates; an empty list gives an empty
// vector.
inline std::vector<std::int32_t> Join(std::initializer_list<std::vector<std::int32_t>> parts) {
  std::vector<std::int32_t> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}
// 14 + 12 + 2 = 28 codes, kRtd first, then kTc, then 240 and 3. kRtd and kTc are defined above in
// this header, which orders their initialization before this one.
inline const std::vector<std::int32_t> kTemperature = Join({kRtd, kTc, {240, 3}});

// Constant-unit texts of the six unit codes.
inline std::string UnitTextOf(std::int32_t code) {
  // Only codes 32 to 37 have a text. The strings are compared verbatim, separators included.
  switch (code) {
    case 32:
      return "degC|fr|°C|de|°C|kt|.b.degC.e.";
    case 33:
      return "degF|fr|°F|de|°F|kt|.b.degF.e.";
    case 34:
      return "degR|fr|°R|de|°R|kt|.b.degR.e.";
    case 35:
      return "Kelvin|de|Kelvin|kt|.b.Kelvin.e.";
    case 36:
      return "mV|kt|.b.mV.e.";
    case 37:
      return "ohm|de|Ohm|kt|.b.ohm.e.";
    // Any other code, such as 0 or 251 from the range cases, gives an empty string.
    default:
      return "";
  }
}

// Every variable of the sensor channel, output and calibration catalogues.
inline const std::vector<std::string> kSensorChannelVariables{"Channels",
                                                              "Function_Mode",
                                                              "PV_Mode",
                                                              "PV_Unit",
                                                              "Sensortype_0",
                                                              "min_sensor_0_range_local",
                                                              "max_sensor_0_range_local",
                                                              "sensor_0_min_span_local",
                                                              "Sensor_Connection_0",
                                                              "RJ_Mode_0",
                                                              "RJ_Fixed_Value_0",
                                                              "Two_Wire_Comp_0",
                                                              "unit_0",
                                                              "Sensortype_1",
                                                              "max_sensor_1_range_local",
                                                              "min_sensor_1_range_local",
                                                              "sensor_1_min_span_local",
                                                              "Sensor_Connection_1",
                                                              "RJ_Mode_1",
                                                              "RJ_Fixed_Value_1",
                                                              "Two_Wire_Comp_1",
                                                              "Unit_1"};
// The catalogues are what NoOtherVariableCarriesAnActionList iterates, so a variable left out of
// them escapes that check.
inline const std::vector<std::string> kOutputVariables{"Out_Value",
                                                       "Out_Value_4_20",
                                                       "Out_Value_Percent",
                                                       "sensor_minimum_span",
                                                       "sensor_lower_limit",
                                                       "sensor_upper_limit",
                                                       "Out_Range_Low",
                                                       "Out_Range_High",
                                                       "Out_Mode",
                                                       "Out_Damping",
                                                       "Error_Mode",
                                                       "Hi_Alarm_Output",
                                                       "Out_Of_Range_Alarm",
                                                       "Loop_Test",
                                                       "Loop_Test_Value",
                                                       "Trim_4mA",
                                                       "Trim_20mA",
                                                       "input_transfer_function",
                                                       "nul_unit",
                                                       "rj_unit",
                                                       "Preset",
                                                       "KeyCode_Edit"};
// Holds both sensors' calibration sets, Status_0 and Status_1 included.
inline const std::vector<std::string> kCalibrationVariables{"Bias_0",
                                                            "SV1_Serial_No",
                                                            "SV1_Coeff_x0",
                                                            "SV1_Coeff_x1",
                                                            "SV1_Coeff_x2",
                                                            "SV1_Coeff_x3",
                                                            "SV1_Coeff_x4",
                                                            "SV1_CalVanDusen_A",
                                                            "SV1_CalVanDusen_B",
                                                            "SV1_CalVanDusen_C",
                                                            "SV1_CalVanDusen_R0",
                                                            "Max_Indicator_0",
                                                            "Min_Indicator_0",
                                                            "Value_0",
                                                            "Status_0",
                                                            "Bias_1",
                                                            "SV2_Serial_No",
                                                            "SV2_Coeff_x0",
                                                            "SV2_Coeff_x1",
                                                            "SV2_Coeff_x2",
                                                            "SV2_Coeff_x3",
                                                            "SV2_Coeff_x4",
                                                            "SV2_CalVanDusen_A",
                                                            "SV2_CalVanDusen_B",
                                                            "SV2_CalVanDusen_C",
                                                            "SV2_CalVanDusen_R0",
                                                            "Max_Indicator_1",
                                                            "Min_Indicator_1",
                                                            "Value_1",
                                                            "Status_1"};

// Thin wrappers over the engine returned by E(). Each reader describes the variable anew, so
// values written with Set between calls are reflected.
class SensorTest : public testsupport::EngineTest {
 protected:
  // Values are written in list order through SetValue, so a later entry for the same name
  // overwrites an earlier one.
  void Set(std::initializer_list<std::pair<const char*, Variant>> values) {
    for (const auto& [name, value] : values) E().SetValue(name, value);
  }
  engine::Ptr<engine::VariableObj> Describe(const std::string& name) {
    return E().DescribeVariable(name);
  }
  // Enumeration values in the order the engine received them.
  std::vector<std::int32_t> Items(const std::string& name) {
    std::vector<std::int32_t> values;
    const auto described = Describe(name);  // keeps the items alive through the loop
    // Collects each item's value in the order the engine received the items, duplicates included.
    for (const auto& item : described->typeInfo->enumItems) values.push_back(item->value);
    return values;
  }
  bool Writable(const std::string& name) {
    auto v = Describe(name);
    // A variable that is not readable fails only as a non-fatal expectation; writable is still
    // returned.
    EXPECT_TRUE(v->readable) << name;
    return v->writable;
  }
  std::string Unit(const std::string& name) { return Describe(name)->unit.value_or("<none>"); }
  // Whether describing the variable asked the kernel for that variable's value holder.
  bool Reads(const std::string& name, const std::string& input) {
    // The log is cleared first so only this description's calls are searched, and recording is
    // switched off afterwards so later calls add nothing.
    E().Recording().log.clear();
    E().Recording().on = true;
    Describe(name);
    E().Recording().on = false;
    // For input Function_Mode this is Kernel.GetVariable(ref(Function_Mode,0)). Only an exact
    // match counts, so a read of another variable or with another second argument does not.
    const std::string call = "Kernel.GetVariable(ref(" + input + ",0))";
    for (const auto& line : E().Recording().log) {
      // Returns on the first match, so repeated reads give the same answer.
      if (line == call) return true;
    }
    return false;
  }
};

}  // namespace sensortest
