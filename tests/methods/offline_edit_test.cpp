// One offline edit end to end: describe, edit, run the post-edit methods, describe again.
#include <algorithm>

#include "methods/method_fixture.h"

namespace methods_test {
namespace {

// Collects the enumeration values a description offers, in the engine's order. A description
// without type information gives an empty list rather than failing, so "no enumeration" and "an
// empty enumeration" look the same to the checks below.
std::vector<int> EnumValues(const engine::Ptr<engine::VariableObj>& v) {
  std::vector<int> out;
  if (!v->typeInfo) return out;
  for (const auto& item : v->typeInfo->enumItems) out.push_back(item->value);
  return out;
}

// The same list is expected twice: once as the description's post-edit list and once as the
// methods the edit actually ran. The two checks therefore can't drift apart.
const std::vector<std::string> kSensortype0Actions{
    "post_edit_fit_pv_mode_to_sensortypes_offline",
    "post_edit_set_output_min_max_range_and_span_offline",
    "post_edit_fit_units_to_sensortype_0_offline",
    "convert_unit_0_related_values_offline",
    "convert_unit_1_related_values_offline",
};

// Every *_old copy is set equal to its current value. As a result, Sensortype_0 is the only value
// the post-edit methods see as changed.
TEST_F(MethodTest, OfflineEditOfSensortype0RunsItsFiveMethodsAndChangesTheDescriptions) {
  // An offline data set in degF: sensor 1 a Pt100, sensor 2 the millivolt input, PV the mean.
  SetAll({{"__QZV__OnlineMode", 0},
          {"__QZVsingleStorage_DownloadActive", 0},
          {"__QZVsingleStorage_write_protect_offline", 0},
          {"write_protect", 0},
          {"Channels", 1},
          {"Function_Mode", 1},
          {"PV_Mode", 4},
          {"PV_Unit", 33},
          {"Sensortype_0", 12},
          {"Sensortype_1", 129},
          {"Sensor_Connection_0", 1},
          {"unit_0", 33},
          {"Unit_1", 36},
          {"function_mode_old", 1},
          {"pv_mode_old", 4},
          {"pv_unit_old", 33},
          {"sensortype_0_old", 12},
          {"sensortype_1_old", 129},
          {"unit_0_old", 33},
          {"unit_1_old", 36},
          {"Value_0", 77},
          {"Max_Indicator_0", 100},
          {"Min_Indicator_0", 10},
          {"Value_1", 12.5},
          {"Out_Range_Low", 32},
          {"Out_Range_High", 212}});

  // 1. What the engine shows before the edit.
  auto before = engine_->DescribeVariable("Sensortype_0");
  // This is an ASSERT and not an EXPECT because the next line dereferences postEdit.
  ASSERT_TRUE(before->postEdit);
  EXPECT_EQ(*before->postEdit, kSensortype0Actions);
  EXPECT_TRUE(before->writable);
  // 137 must be offered because it is the value the edit sets. 129, the value Sensortype_1 holds,
  // must not be offered.
  const auto offered = EnumValues(before);
  EXPECT_NE(std::find(offered.begin(), offered.end(), 137), offered.end());
  EXPECT_EQ(std::find(offered.begin(), offered.end(), 129), offered.end());

  // 2. The edit and its post-edit methods, in list order.
  auto run = engine_->EditValue("Sensortype_0", Variant(std::int16_t{137}));
  // All five methods run in list order, and offline none of them sends a command to the device.
  EXPECT_EQ(run.methodsRun, kSensortype0Actions);
  EXPECT_TRUE(run.commands.empty());

  // The results are compared as exact floats because GetFloat narrows the stored double. Each
  // literal therefore needs its f suffix.
  EXPECT_EQ(Get("Sensortype_0"), 137);
  EXPECT_EQ(Get("PV_Mode"), 0) << "a thermocouple and a millivolt input: PV = SV1";
  EXPECT_EQ(Get("PV_Unit"), 33);
  EXPECT_EQ(Get("unit_0"), 33);
  // Worked number: 1372 × 9 / 5 + 32 = 2501.6, the range converted into unit_0's degF.
  EXPECT_EQ(GetFloat("max_sensor_0_range_local"), 2501.6f) << "1372 degC in degF, as unit_0";
  EXPECT_EQ(GetFloat("min_sensor_1_range_local"), -20.0f) << "mV as they are";
  EXPECT_EQ(GetFloat("sensor_lower_limit"), -454.0f);
  EXPECT_EQ(GetFloat("sensor_upper_limit"), 2501.6f);
  EXPECT_EQ(GetFloat("sensor_minimum_span"), 90.0f);
  EXPECT_EQ(GetFloat("Out_Range_Low"), 32.0f);
  EXPECT_EQ(GetFloat("Out_Range_High"), 212.0f);
  EXPECT_EQ(GetFloat("Value_0"), 77.0f);
  // The indicators of sensor 1 come back as the pair max -9999.9 and min 9999.9. Value_0 and
  // sensor 2's Value_1 keep the values set above.
  EXPECT_EQ(GetFloat("Max_Indicator_0"), -9999.9f);
  EXPECT_EQ(GetFloat("Min_Indicator_0"), 9999.9f);
  EXPECT_EQ(GetFloat("Value_1"), 12.5f);
  // The *_old copies now hold the new values, so a later edit is compared against 137 and PV mode
  // 0.
  EXPECT_EQ(Get("sensortype_0_old"), 137);
  EXPECT_EQ(Get("pv_mode_old"), 0);

  // 3. The descriptions follow the new values.
  auto unit0 = engine_->DescribeVariable("unit_0");
  // After the edit, unit_0 offers no choice at all. Unit_1 stays writable but offers only 36, the
  // value it already holds.
  EXPECT_FALSE(unit0->writable) << "sensor 1 takes part in the PV";
  EXPECT_TRUE(EnumValues(unit0).empty());
  auto unit1 = engine_->DescribeVariable("Unit_1");
  EXPECT_TRUE(unit1->writable) << "sensor 2 is free with PV = SV1";
  EXPECT_EQ(EnumValues(unit1), std::vector<int>{36});
  auto type1 = EnumValues(engine_->DescribeVariable("Sensortype_1"));
  // This guards the three-element slice taken on the next line.
  ASSERT_GE(type1.size(), 3u);
  EXPECT_EQ(std::vector<int>(type1.begin(), type1.begin() + 3), (std::vector<int>{129, 1, 2}));
  // The unit is a multi-language text in the "text|lang|text" form, the same form the certificate
  // messages use.
  EXPECT_EQ(engine_->DescribeVariable("max_sensor_0_range_local")->unit,
            "degF|fr|°F|de|°F|kt|.b.degF.e.");
}

}  // namespace
}  // namespace methods_test
