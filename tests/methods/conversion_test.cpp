// Unit conversion: the conversion routine, the conversion methods' snapshot handling and the
// fitting of sensor ranges, PV limits and output range.
#include <cmath>
#include <limits>

#include "methods/method_fixture.h"
#include "methods/temperature.h"

namespace methods_test {
namespace {

using ktr::ConvertTemperature;
using ktr::TemperatureMode;
using Values = std::map<std::string, double>;

// Absolute mode converts a reading including the scale offset. Difference mode scales only an
// interval, so 10 degC as a difference becomes 18 degF rather than 50.
constexpr auto kAbs = TemperatureMode::kAbsolute;
constexpr auto kDiff = TemperatureMode::kDifference;

// One conversion row. from and to are unit codes; the named cases in this file tie 32 to degC, 33
// to degF, 34 to Rankine and 35 to Kelvin. expected is compared exactly against the float result.
struct ConvertCase {
  float value;
  int from;
  int to;
  TemperatureMode mode;
  float expected;
};

class ConvertTemperatureTable : public ::testing::TestWithParam<ConvertCase> {};

// This is exact float equality, so a result one unit off in the last place fails; the rounding
// must land on exactly the literal's float.
TEST_P(ConvertTemperatureTable, ConvertsAndRoundsHalfAwayFromZero) {
  const ConvertCase& c = GetParam();
  EXPECT_EQ(ConvertTemperature(c.value, c.from, c.to, c.mode), c.expected)
      << c.value << " " << c.from << "->" << c.to;
}

// Results are rounded to hundredths, half away from zero in both signs: -12.345 becomes -12.35,
// 0.125 becomes 0.13 and -0.125 becomes -0.13. A difference of 0.004 K is 0.004 degC and rounds to
// 0. As differences, 9 degF is 9 Rankine and 5 K, while 5 K stays 5 degC.
INSTANTIATE_TEST_SUITE_P(
    Conversion, ConvertTemperatureTable,
    ::testing::Values(
        // rounding on the float value, half-way cases away from zero
        ConvertCase{-12.345f, 32, 35, kDiff, -12.35f}, ConvertCase{0.125f, 32, 35, kDiff, 0.13f},
        ConvertCase{-0.125f, 32, 35, kDiff, -0.13f}, ConvertCase{0.004f, 35, 32, kDiff, 0.0f},
        // every pair of units, both modes
        ConvertCase{0, 35, 32, kAbs, -273.15f}, ConvertCase{500, 34, 35, kAbs, 277.78f},
        ConvertCase{100, 32, 33, kAbs, 212}, ConvertCase{1.5f, 32, 33, kDiff, 2.7f},
        ConvertCase{10, 32, 33, kDiff, 18}, ConvertCase{0, 32, 34, kAbs, 491.67f},
        ConvertCase{10, 32, 34, kDiff, 18}, ConvertCase{25, 32, 35, kAbs, 298.15f},
        ConvertCase{212, 33, 32, kAbs, 100}, ConvertCase{18, 33, 32, kDiff, 10},
        ConvertCase{0, 33, 34, kAbs, 459.67f}, ConvertCase{9, 33, 34, kDiff, 9},
        ConvertCase{32, 33, 35, kAbs, 273.15f}, ConvertCase{9, 33, 35, kDiff, 5},
        ConvertCase{491.67f, 34, 32, kAbs, 0}, ConvertCase{9, 34, 32, kDiff, 5},
        ConvertCase{459.67f, 34, 33, kAbs, 0}, ConvertCase{9, 34, 33, kDiff, 9},
        ConvertCase{9, 34, 35, kDiff, 5}, ConvertCase{273.15f, 35, 32, kAbs, 0},
        ConvertCase{5, 35, 32, kDiff, 5}, ConvertCase{273.15f, 35, 33, kAbs, 32},
        ConvertCase{5, 35, 33, kDiff, 9}, ConvertCase{100, 35, 34, kAbs, 180},
        // equal units or a unit that is no temperature: unchanged and not rounded
        ConvertCase{12.345f, 32, 32, kAbs, 12.345f}, ConvertCase{12.345f, 32, 37, kAbs, 12.345f},
        ConvertCase{12.345f, 36, 33, kAbs, 12.345f}, ConvertCase{12.345f, 0, 33, kDiff, 12.345f},
        // hundredths beyond a 32-bit integer: nothing to round
        ConvertCase{3.0e9f, 35, 34, kAbs, 5.4e9f}));

// NaN never compares equal, even to itself, so isnan checks that a NaN input comes out as NaN.
TEST(ConvertTemperatureEdge, NotANumberStaysNotANumber) {
  EXPECT_TRUE(
      std::isnan(ConvertTemperature(std::numeric_limits<float>::quiet_NaN(), 32, 33, kAbs)));
}

// ------------------------------------------------------------------ the methods

// A data set whose snapshot matches it: nothing to convert.
const Values kSnapshot{
    {"__QZV__OnlineMode", 0}, {"Function_Mode", 1},     {"PV_Mode", 4},
    {"PV_Unit", 32},          {"Sensortype_0", 12},     {"Sensortype_1", 12},
    {"unit_0", 32},           {"Unit_1", 32},           {"pv_mode_old", 4},
    {"pv_unit_old", 32},      {"sensortype_0_old", 12}, {"sensortype_1_old", 12},
    {"unit_0_old", 32},       {"unit_1_old", 32},       {"function_mode_old", 1},
};

// Every data set starts from kSnapshot, where each *_old value equals its current value. A test
// lists only the values it changes, so the methods see no other difference.
class ConversionTest : public MethodTest {
 protected:
  void Given(const Values& changes) {
    Values all = kSnapshot;
    // Later entries override snapshot values. Names absent from the snapshot, such as Value_0, are
    // added.
    for (const auto& [name, value] : changes) all[name] = value;
    SetAll(all);
  }
  void ExpectFloats(const Values& expected) {
    for (const auto& [name, value] : expected) {
      // Values are read back as floats, so the double literal is narrowed first; otherwise 277.78
      // as a double would not equal the stored float.
      EXPECT_EQ(GetFloat(name), static_cast<float>(value)) << name;
    }
  }
};

// Only unit_0 differs from its snapshot, degC to degF. Absolute values get the offset: Value_0 100
// → 212 and the range -200..850 → -328..1562. Span 10 → 18 and Bias 1.5 → 2.7 are scaled as
// differences. Sensor 2's Value_1 keeps 100.
TEST_F(ConversionTest, Sensor1ValuesFollowItsUnit) {
  Given({{"unit_0_old", 32},
         {"unit_0", 33},
         {"Value_0", 100},
         {"RJ_Fixed_Value_0", 25},
         {"Max_Indicator_0", 50},
         {"Min_Indicator_0", -10},
         {"min_sensor_0_range_local", -200},
         {"max_sensor_0_range_local", 850},
         {"sensor_0_min_span_local", 10},
         {"Bias_0", 1.5},
         {"Value_1", 100}});
  auto run = Run("convert_unit_0_related_values_offline");
  // The whole method run must make exactly one save.
  EXPECT_EQ(run.saves, 1);
  ExpectFloats({{"Value_0", 212},
                {"RJ_Fixed_Value_0", 77},
                {"Max_Indicator_0", 122},
                {"Min_Indicator_0", 14},
                {"min_sensor_0_range_local", -328},
                {"max_sensor_0_range_local", 1562},
                {"sensor_0_min_span_local", 18},
                {"Bias_0", 2.7},
                {"Value_1", 100}});
  EXPECT_EQ(Get("unit_0_old"), 32) << "the snapshot is updated by the sensor-2 conversion";
}

// One named method run. given overlays the snapshot, and expected lists only the values checked
// afterwards; names left out are not checked.
struct ValueCase {
  std::string title;
  std::string method;
  Values given;
  Values expected;
};

class ConversionCases : public ConversionTest, public ::testing::WithParamInterface<ValueCase> {};

TEST_P(ConversionCases, ConvertFromTheSnapshotUnit) {
  const ValueCase& c = GetParam();
  Given(c.given);
  auto run = Run(c.method);
  EXPECT_EQ(run.saves, 1);
  ExpectFloats(c.expected);
}

// The Rankine-to-Kelvin row also expects unit_1_old 35, so the sensor-2 method refreshes its
// snapshot. A target code of 37 leaves values as they are. A sensor-type change resets that
// sensor's max indicator to -9999.9 and min to 9999.9, leaving the other sensor alone. The PV-unit
// method converts output, limits and threshold (37.5 → 99.5) but not RJ_Value. It also writes the
// new PV unit into rj_unit and into the unit of the sensor that PV_Mode 0 selects.
INSTANTIATE_TEST_SUITE_P(
    Conversion, ConversionCases,
    ::testing::Values(
        ValueCase{"KelvinToDegC",
                  "convert_unit_0_related_values_offline",
                  {{"unit_0_old", 35}, {"unit_0", 32}, {"Value_0", 0}},
                  {{"Value_0", -273.15}}},
        ValueCase{"RankineToKelvin",
                  "convert_unit_1_related_values_offline",
                  {{"unit_1_old", 34}, {"Unit_1", 35}, {"Value_1", 500}},
                  {{"Value_1", 277.78}, {"unit_1_old", 35}}},
        ValueCase{"OhmTargetCountsAsDegC",
                  "convert_unit_0_related_values_offline",
                  {{"unit_0", 37}, {"Value_0", 12.345}, {"Bias_0", 0.125}},
                  {{"Value_0", 12.345}, {"Bias_0", 0.125}}},
        ValueCase{
            "Sensor1TypeChangeResetsIndicators",
            "convert_unit_0_related_values_offline",
            {{"Sensortype_0", 137},
             {"Max_Indicator_0", 50},
             {"Min_Indicator_0", -10},
             {"Max_Indicator_1", 60}},
            {{"Max_Indicator_0", -9999.9}, {"Min_Indicator_0", 9999.9}, {"Max_Indicator_1", 60}}},
        ValueCase{"Sensor2TypeChangeResetsIndicators",
                  "convert_unit_1_related_values_offline",
                  {{"Sensortype_1", 137}, {"Max_Indicator_1", 50}, {"Min_Indicator_1", -10}},
                  {{"Max_Indicator_1", -9999.9}, {"Min_Indicator_1", 9999.9}}},
        ValueCase{"PvValuesFollowThePvUnit",
                  "convert_pv_unit_related_values_offline",
                  {{"PV_Unit", 33},
                   {"PV_Mode", 0},
                   {"Out_Value", 100},
                   {"Out_Range_Low", 0},
                   {"Out_Range_High", 100},
                   {"sensor_lower_limit", -200},
                   {"sensor_upper_limit", 850},
                   {"Temperature_Threshold", 37.5},
                   {"sensor_minimum_span", 10},
                   {"RJ_Value", 25}},
                  {{"Out_Value", 212},
                   {"Out_Range_Low", 32},
                   {"Out_Range_High", 212},
                   {"sensor_lower_limit", -328},
                   {"sensor_upper_limit", 1562},
                   {"Temperature_Threshold", 99.5},
                   {"sensor_minimum_span", 18},
                   {"RJ_Value", 25},
                   {"rj_unit", 33},
                   {"unit_0", 33},
                   {"Unit_1", 32}}},
        ValueCase{"PvUnitOhmWritesBackUnchanged",
                  "convert_pv_unit_related_values_offline",
                  {{"PV_Unit", 37}, {"Out_Value", 12.345}, {"sensor_minimum_span", 0.125}},
                  {{"Out_Value", 12.345},
                   {"sensor_minimum_span", 0.125},
                   {"rj_unit", 37},
                   {"unit_0", 37},
                   {"Unit_1", 37}}},
        ValueCase{"FunctionModeChangeKeepsThePvUnit",
                  "convert_pv_unit_related_values_offline",
                  {{"Function_Mode", 0}, {"PV_Mode", 32}, {"Out_Value", 12.345}},
                  {{"Out_Value", 12.345}, {"Unit_1", 32}}},
        ValueCase{
            "RjValuesFollowThePvUnit",
            "convert_rj_values_related_pv_unit_offline",
            {{"PV_Unit", 35}, {"RJ_Value", 25}, {"RJ_Max_Indicator", 30}, {"RJ_Min_Indicator", -5}},
            {{"RJ_Value", 298.15},
             {"RJ_Max_Indicator", 303.15},
             {"RJ_Min_Indicator", 268.15},
             {"rj_unit", 35}}}),
    [](const auto& p) { return p.param.title; });

// The PV-unit method leaves RJ_Value at 25, and the RJ method then converts it from the snapshot
// unit. The value ends as 77, converted exactly once across both runs.
TEST_F(ConversionTest, TheReferenceJunctionValueIsConvertedOncePerPvUnitChange) {
  Given({{"PV_Unit", 33}, {"RJ_Value", 25}});
  Run("convert_pv_unit_related_values_offline");
  Run("convert_rj_values_related_pv_unit_offline");
  ExpectFloats({{"RJ_Value", 77}});
}

// After the sensor-2 method, every *_old value equals its current value except pv_unit_old. That
// one keeps the snapshot 32 while PV_Unit is 33.
TEST_F(ConversionTest, Sensor2ConversionBringsTheSnapshotUpToDateExceptThePvUnit) {
  Given({{"PV_Mode", 0},
         {"Function_Mode", 0},
         {"Sensortype_0", 137},
         {"Sensortype_1", 129},
         {"unit_0", 33},
         {"Unit_1", 36},
         {"PV_Unit", 33}});
  Run("convert_unit_1_related_values_offline");
  for (const auto& [old, value] : Values{{"pv_mode_old", 0},
                                         {"function_mode_old", 0},
                                         {"sensortype_0_old", 137},
                                         {"sensortype_1_old", 129},
                                         {"unit_0_old", 33},
                                         {"unit_1_old", 36},
                                         {"pv_unit_old", 32}}) {
    EXPECT_EQ(Get(old), value) << old;
  }
}

// Each method runs on an unchanged data set, and only the steps recorded during that run are
// inspected. None of those steps may start with any of the four environment write calls.
TEST_F(ConversionTest, WithoutChangeEachMethodOnlySaves) {
  for (const char* method :
       {"convert_unit_0_related_values_offline", "convert_unit_1_related_values_offline",
        "convert_pv_unit_related_values_offline", "convert_rj_values_related_pv_unit_offline",
        "post_edit_set_output_min_max_range_and_span_offline"}) {
    // Restoring the full snapshot and clearing the log stop an earlier method's writes or steps
    // from leaking into this iteration.
    Given({});
    engine_->Recording().log.clear();
    engine_->Recording().on = true;
    auto run = Run(method);
    engine_->Recording().on = false;
    EXPECT_EQ(run.saves, 1) << method;
    for (const auto& s : Steps()) {
      for (const char* write : {"MethodEnvironment.SetInt", "MethodEnvironment.SetLong",
                                "MethodEnvironment.SetFloat", "MethodEnvironment.Assign"}) {
        // rfind at position 0 returns 0 only when the step begins with the write call's name.
        EXPECT_NE(s.rfind(write, 0), 0u) << method << ": " << s;
      }
    }
  }
}

// ------------------------------------------------------------------ range fitting

struct RangeCase {
  // PV_Mode under test, followed by the expected PV lower limit, upper limit and minimum span.
  int pvMode;
  float lower;
  float upper;
  float span;
};

class RangeFitting : public ConversionTest, public ::testing::WithParamInterface<RangeCase> {};

// Sensor type 12 yields local range -200..850 with span 10, and type 137 yields -270..1372 with
// span 50, in every mode. pv_mode_old 8 differs from all tested modes. The starting limits 1, 2
// and 7 reveal which values a mode rewrites. The output range -5000..5000 lies outside every
// expected limit, so it ends clamped to them.
TEST_P(RangeFitting, PvLimitsFollowThePvMode) {
  const RangeCase& c = GetParam();
  Given({{"PV_Mode", c.pvMode},
         {"pv_mode_old", 8},
         {"Sensortype_0", 12},
         {"Sensortype_1", 137},
         {"sensortype_1_old", 137},
         {"sensor_lower_limit", 1},
         {"sensor_upper_limit", 2},
         {"sensor_minimum_span", 7},
         {"Out_Range_Low", -5000},
         {"Out_Range_High", 5000}});
  auto run = Run("post_edit_set_output_min_max_range_and_span_offline");
  EXPECT_EQ(run.saves, 1);
  ExpectFloats({{"min_sensor_0_range_local", -200},
                {"max_sensor_0_range_local", 850},
                {"sensor_0_min_span_local", 10},
                {"min_sensor_1_range_local", -270},
                {"max_sensor_1_range_local", 1372},
                {"sensor_1_min_span_local", 50},
                {"sensor_lower_limit", c.lower},
                {"sensor_upper_limit", c.upper},
                {"sensor_minimum_span", c.span},
                {"Out_Range_Low", c.lower},
                {"Out_Range_High", c.upper}});
}

// Mode 0 takes sensor 1's limits and span, and mode 32 takes sensor 2's. Mode 2 gives ±1572, which
// matches 1372 − (−200). Mode 4 gives -235..1111, the means of the two sensors' bounds. In modes 2
// and 4 the span keeps its given 7.
INSTANTIATE_TEST_SUITE_P(Conversion, RangeFitting,
                         ::testing::Values(RangeCase{0, -200, 850, 10},
                                           RangeCase{2, -1572, 1572, 7},
                                           RangeCase{4, -235, 1111, 7},
                                           RangeCase{32, -270, 1372, 50}));

// Type 99 matches none of the types used above, and the fallback limits -270..2495 with span 10
// are expected. sensortype_0_old 137 makes this run a type change.
TEST_F(ConversionTest, RangeFittingUsesTheFallbackForUnknownTypes) {
  Given({{"PV_Mode", 0}, {"Sensortype_0", 99}, {"sensortype_0_old", 137}});
  Run("post_edit_set_output_min_max_range_and_span_offline");
  ExpectFloats(
      {{"sensor_lower_limit", -270}, {"sensor_upper_limit", 2495}, {"sensor_minimum_span", 10}});
}

// The output range 0..100 lies inside -270..1372, so it is left as given while the limits still
// follow type 137.
TEST_F(ConversionTest, RangeFittingKeepsAnOutputRangeInsideTheLimits) {
  Given({{"PV_Mode", 0}, {"Sensortype_0", 137}, {"Out_Range_Low", 0}, {"Out_Range_High", 100}});
  Run("post_edit_set_output_min_max_range_and_span_offline");
  ExpectFloats({{"sensor_lower_limit", -270},
                {"sensor_upper_limit", 1372},
                {"sensor_minimum_span", 50},
                {"Out_Range_Low", 0},
                {"Out_Range_High", 100}});
}

TEST_F(ConversionTest, RangeFittingGivesTheLimitsInThePvUnitAndLeavesTheRangeInIt) {
  // PV unit degF: the limits computed in degC go into degF; an output range inside them,
  // already in degF, stays as it is; one outside takes the converted limit.
  Given({{"PV_Unit", 33},
         {"pv_unit_old", 33},
         {"PV_Mode", 0},
         {"Sensortype_0", 137},
         {"Out_Range_Low", 32},
         {"Out_Range_High", 4000}});
  // Worked numbers: -270 degC is -454 degF, 1372 degC is 2501.6 degF, and the span of 50 scales to
  // 90. Out_Range_Low 32 lies inside and stays; Out_Range_High 4000 exceeds 2501.6 and is replaced
  // by it.
  Run("post_edit_set_output_min_max_range_and_span_offline");
  ExpectFloats({{"sensor_lower_limit", -454},
                {"sensor_upper_limit", 2501.6},
                {"sensor_minimum_span", 90},
                {"Out_Range_Low", 32},
                {"Out_Range_High", 2501.6}});
}

}  // namespace
}  // namespace methods_test
