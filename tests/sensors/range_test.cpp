// Minimum and maximum of the variables whose limits follow live values, and the constant
// limits as the engine receives them.
#include "sensors/sensor_fixture.h"

namespace sensortest {
namespace {

struct Limits {
  Variant min;
  Variant max;
};

class RangeTest : public SensorTest {
 protected:
  Limits Range(const std::string& name) {
    auto v = Describe(name);
    const auto min = v->typeInfo->Min();
    const auto max = v->typeInfo->Max();
    EXPECT_TRUE(min && max) << name;
    return {min.value_or(Variant()), max.value_or(Variant())};
  }
};

struct UnitLimitCase {
  std::int32_t unit;
  double min;
  double max;
};

// The reference-junction temperature of -40 to 85 degC, expressed in the sensor's unit.
TEST_F(RangeTest, ColdJunctionLimitsFollowTheSensorsOwnUnit) {
  const UnitLimitCase cases[] = {{35, 233.15, 358.15}, {32, -40, 85}, {33, -40, 185},
                                 {34, 419.67, 644.67}, {36, -40, 85}, {37, -40, 85},
                                 {0, -40, 85},         {251, -40, 85}};
  for (const auto& c : cases) {
    // The other sensor's unit is set apart, so each sensor shows it reads its own.
    Set({{"unit_0", I(c.unit)}, {"Unit_1", I(c.unit == 34 ? 35 : 34)}});
    auto r = Range("RJ_Fixed_Value_0");
    EXPECT_DOUBLE_EQ(r.min.AsDouble(), c.min) << c.unit;
    EXPECT_DOUBLE_EQ(r.max.AsDouble(), c.max) << c.unit;
    Set({{"Unit_1", I(c.unit)}, {"unit_0", I(c.unit == 34 ? 35 : 34)}});
    r = Range("RJ_Fixed_Value_1");
    EXPECT_DOUBLE_EQ(r.min.AsDouble(), c.min) << c.unit;
    EXPECT_DOUBLE_EQ(r.max.AsDouble(), c.max) << c.unit;
  }
}

// An offset of 10 K, or 18 in Fahrenheit-sized degrees, plus one thousandth.
TEST_F(RangeTest, OffsetLimitsFollowTheSensorsOwnUnit) {
  const UnitLimitCase cases[] = {
      {33, -18.001, 18.001}, {34, -18.001, 18.001}, {32, -10.001, 10.001}, {35, -10.001, 10.001},
      {36, -10.001, 10.001}, {37, -10.001, 10.001}, {0, -10.001, 10.001}};
  for (const auto& c : cases) {
    Set({{"unit_0", I(c.unit)}, {"Unit_1", I(c.unit == 33 ? 32 : 33)}});
    auto r = Range("Bias_0");
    EXPECT_DOUBLE_EQ(r.min.AsDouble(), c.min) << c.unit;
    EXPECT_DOUBLE_EQ(r.max.AsDouble(), c.max) << c.unit;
    Set({{"Unit_1", I(c.unit)}, {"unit_0", I(c.unit == 33 ? 32 : 33)}});
    r = Range("Bias_1");
    EXPECT_DOUBLE_EQ(r.min.AsDouble(), c.min) << c.unit;
    EXPECT_DOUBLE_EQ(r.max.AsDouble(), c.max) << c.unit;
  }
}

struct PvRangeCase {
  Variant lower;
  Variant upper;
  Variant span;
  double lowMin, lowMax, highMin, highMax;
};

TEST_F(RangeTest, RangeValueLimitsFollowTheLivePvLimitsAndSpan) {
  const PvRangeCase cases[] = {
      {I(-200), I(850), I(10), -200, 840, -190, 850},
      {Variant(-200.5f), Variant(850.25f), Variant(10.5f), -200.5, 839.75, -190.0, 850.25},
      // limits the data set does not hold yet read as 0
      {Variant(), Variant(), Variant(), 0, 0, 0, 0},
      // a span wider than the limits: passed on as computed, not reordered
      {I(0), I(5), I(10), 0, -5, 10, 5},
  };
  for (const auto& c : cases) {
    Set({{"sensor_lower_limit", c.lower},
         {"sensor_upper_limit", c.upper},
         {"sensor_minimum_span", c.span}});
    auto low = Range("Out_Range_Low");
    auto high = Range("Out_Range_High");
    EXPECT_DOUBLE_EQ(low.min.AsDouble(), c.lowMin);
    EXPECT_DOUBLE_EQ(low.max.AsDouble(), c.lowMax);
    EXPECT_DOUBLE_EQ(high.min.AsDouble(), c.highMin);
    EXPECT_DOUBLE_EQ(high.max.AsDouble(), c.highMax);
  }
}

TEST_F(RangeTest, ATextWhereALimitIsExpectedFailsTheDescription) {
  Set({{"sensor_upper_limit", Variant("850")}});
  EXPECT_THROW(Describe("Out_Range_Low"), engine::EngineError);
}

// Constant limits: 21.6, 3.58, 21.7 and 0.15 go over as doubles, the whole numbers as integers.
TEST_F(RangeTest, ConstantLimitsKeepTheirNumberType) {
  struct Case {
    const char* name;
    Variant min;
    Variant max;
  };
  const Case cases[] = {
      {"Two_Wire_Comp_0", I(0), I(30)},
      {"Two_Wire_Comp_1", I(0), I(30)},
      {"Out_Damping", I(0), I(60)},
      {"Hi_Alarm_Output", Variant(21.6), I(23)},
      {"Loop_Test_Value", Variant(3.58), Variant(21.7)},
      {"Trim_4mA", Variant(-0.15), Variant(0.15)},
      {"Trim_20mA", Variant(-0.15), Variant(0.15)},
      {"KeyCode_Edit", I(0), I(9990)},
      {"SV1_CalVanDusen_R0", I(90), I(110)},
      {"SV2_CalVanDusen_R0", I(90), I(110)},
  };
  for (const auto& c : cases) {
    auto r = Range(c.name);
    EXPECT_EQ(r.min, c.min) << c.name;
    EXPECT_EQ(r.max, c.max) << c.name;
  }
}

TEST_F(RangeTest, VariablesWithoutLimitsSetNone) {
  for (const char* name : {"Out_Value", "sensor_lower_limit", "Value_0", "SV1_Coeff_x0",
                           "Max_Indicator_1", "min_sensor_0_range_local"}) {
    auto v = Describe(name);
    EXPECT_TRUE(v->typeInfo->minValues.empty()) << name;
    EXPECT_TRUE(v->typeInfo->maxValues.empty()) << name;
  }
}

}  // namespace
}  // namespace sensortest
