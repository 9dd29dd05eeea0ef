// Which sensor types the two inputs offer, by PV mode, PV unit and the connection of sensor 1.
#include <map>

#include "sensors/sensor_fixture.h"

namespace sensortest {
namespace {

using Types = std::vector<std::int32_t>;

// The full list sensor 1 offers when the PV is sensor 2: every temperature type, then 1, 2 and
// 129, in that order. The order matters because the EXPECT_EQ checks below compare the whole
// vector element by element.
const Types kAllTypes = Join({kTemperature, {1, 2, 129}});

// One row gives the PV_Mode and PV_Unit written before Sensortype_0's items are read, and the
// exact item list expected back.
struct Sensor1Case {
  std::int32_t pvMode;
  std::int32_t pvUnit;
  Types expected;
};

class Sensor1Types : public SensorTest, public ::testing::WithParamInterface<Sensor1Case> {};

// Only the two PV inputs are written; every other input keeps the fixture's starting value for
// each case.
TEST_P(Sensor1Types, FollowPvModeAndPvUnit) {
  const auto& c = GetParam();
  Set({{"PV_Mode", I(c.pvMode)}, {"PV_Unit", I(c.pvUnit)}});
  EXPECT_EQ(Items("Sensortype_0"), c.expected);
}

// Read across the rows: with sensor 1 in the PV, unit 36 narrows the list to {129} and unit 37
// narrows it to {1, 2}. Every other unit tried (32, 35, 0, 251) leaves the temperature types.
// Under mode 32 the unit has no effect at all.
INSTANTIATE_TEST_SUITE_P(Cases, Sensor1Types,
                         ::testing::Values(
                             // sensor 1 takes part in the PV: the PV unit decides
                             Sensor1Case{0, 36, {129}}, Sensor1Case{2, 36, {129}},
                             Sensor1Case{64, 37, {1, 2}}, Sensor1Case{0, 32, kTemperature},
                             Sensor1Case{16, 35, kTemperature}, Sensor1Case{4, 0, kTemperature},
                             Sensor1Case{8, 251, kTemperature},
                             // PV = SV2: every type, whatever the unit
                             Sensor1Case{32, 36, kAllTypes}, Sensor1Case{32, 37, kAllTypes},
                             Sensor1Case{32, 33, kAllTypes}));

struct Sensor2Case {
  std::int32_t pvMode;
  std::int32_t connection0;
  std::int32_t pvUnit;
  Types expected;
};

class Sensor2Types : public SensorTest, public ::testing::WithParamInterface<Sensor2Case> {};

// Unlike sensor 1, sensor 2's list also depends on how sensor 1 is connected, so all three inputs
// are written before the items are read.
TEST_P(Sensor2Types, FollowPvModeConnectionOfSensor1AndPvUnit) {
  const auto& c = GetParam();
  Set({{"PV_Mode", I(c.pvMode)},
       {"Sensor_Connection_0", I(c.connection0)},
       {"PV_Unit", I(c.pvUnit)}});
  EXPECT_EQ(Items("Sensortype_1"), c.expected);
}

// Both lists put 129 first, ahead of 1 and 2 or the thermocouples, so sensor 2's expected order
// differs from kAllTypes.
const Types kMvAndTc = Join({{129}, kTc});
const Types kMvOhmAndTemperature = Join({{129, 1, 2}, kTemperature});

// Read across the rows: sensor 1 in connection 2 always drops 1, 2 and the non-thermocouple
// temperature types from sensor 2. With sensor 2 in the PV, the PV unit then narrows that further.
// For example, mode 8 with unit 37 leaves nothing, because the 1 and 2 that unit 37 would keep are
// already gone. Mode 32 with unit 0 or 31 is also empty, while without connection 2 those modes
// fall back to kTemperature.
INSTANTIATE_TEST_SUITE_P(
    Cases, Sensor2Types,
    ::testing::Values(
        // PV = SV1, sensor 1 in 4-wire: millivolt and thermocouples, whatever the unit
        Sensor2Case{0, 2, 32, kMvAndTc}, Sensor2Case{0, 2, 36, kMvAndTc},
        Sensor2Case{0, 2, 37, kMvAndTc},
        // PV = SV1, sensor 1 not in 4-wire: everything
        Sensor2Case{0, 1, 37, kMvOhmAndTemperature}, Sensor2Case{0, 0, 36, kMvOhmAndTemperature},
        // sensor 2 in the PV, sensor 1 in 4-wire
        Sensor2Case{8, 2, 32, kTc}, Sensor2Case{2, 2, 33, kTc}, Sensor2Case{4, 2, 34, kTc},
        Sensor2Case{64, 2, 35, kTc}, Sensor2Case{16, 2, 36, {129}}, Sensor2Case{8, 2, 37, {}},
        Sensor2Case{32, 2, 0, {}}, Sensor2Case{32, 2, 31, {}},
        // sensor 2 in the PV, sensor 1 not in 4-wire
        Sensor2Case{2, 1, 36, {129}}, Sensor2Case{4, 0, 37, {1, 2}},
        Sensor2Case{32, 1, 33, kTemperature}, Sensor2Case{64, 3, 0, kTemperature}));

// PV mode 32 is used because it gives sensor 1 every type, so the map collects each text once.
// Because the map is keyed by value, a repeated value would overwrite its entry rather than add
// one.
TEST_F(SensorTest, TypeTextsAreStoredCharacterForCharacterWithEmptyHelp) {
  Set({{"PV_Mode", I(32)}});
  std::map<std::int32_t, std::string> texts;
  const auto sensor1 = Describe("Sensortype_0");
  for (const auto& item : sensor1->typeInfo->enumItems) {
    texts[item->value] = item->description;
    EXPECT_EQ(item->help, "") << item->value;
  }
  // Counts distinct values only, so a duplicated item value would show up here as a smaller count.
  ASSERT_EQ(texts.size(), 31u);
  // The runs of spaces are part of the expected text; the comparison is exact, with no trimming.
  EXPECT_EQ(texts[22], "Pt100  JIS C1604-81  (a=0.003916)");
  EXPECT_EQ(texts[81], "Cu10   Edison (a=0.004271)");
  EXPECT_EQ(texts[143], "Tc Type U (Cu-CuNi) IEC60584");
  EXPECT_EQ(texts[15], "Pt1000 IEC 751 (a=0.00385)");
  EXPECT_EQ(texts[241], "Pt50   GOST (a=0.003911)");
  EXPECT_EQ(texts[129], "-20...100 mV");
  EXPECT_EQ(texts[3], "Callendar Van-Dusen");
  // Sensor 2 offers the same texts.
  Set({{"PV_Mode", I(0)}, {"Sensor_Connection_0", I(0)}});
  // Mode 0 with connection 0 gives sensor 2 its fullest list, kMvOhmAndTemperature, per the
  // Sensor2Types rows.
  const auto sensor2 = Describe("Sensortype_1");
  for (const auto& item : sensor2->typeInfo->enumItems) {
    // operator[] inserts an empty text for a value sensor 1 lacked, so such a value fails here
    // unless its own text is empty too.
    EXPECT_EQ(item->description, texts[item->value]) << item->value;
  }
}

TEST_F(SensorTest, TypeDefaultsIncludeOneOutsideTheEnumeration) {
  EXPECT_EQ(Describe("Sensortype_0")->typeInfo->defaultValue, 244);
  auto sensor2 = Describe("Sensortype_1");
  // 272 is sensor 2's default even though, as the loop checks, no enumeration item has that value.
  EXPECT_EQ(sensor2->typeInfo->defaultValue, 272);
  for (const auto& item : sensor2->typeInfo->enumItems) EXPECT_NE(item->value, 272);
}

// Reads tells whether describing Sensortype_0 consults PV_Unit. Under mode 32 the list does not
// depend on the unit, per the Sensor1Types rows, so the unit is not read.
TEST_F(SensorTest, PvUnitIsNotConsultedForSensor1WhenPvIsSensor2) {
  Set({{"PV_Mode", I(32)}});
  EXPECT_FALSE(Reads("Sensortype_0", "PV_Unit"));
  Set({{"PV_Mode", I(2)}});
  EXPECT_TRUE(Reads("Sensortype_0", "PV_Unit"));
}

TEST_F(SensorTest, PvModeChangeChangesTypeListsAndNotValidity) {
  // Unit 36 is chosen so that mode 0 gives sensor 1 a narrow list ({129}) that is bound to differ
  // from mode 32's full one.
  Set({{"PV_Mode", I(0)}, {"PV_Unit", I(36)}});
  const Types before0 = Items("Sensortype_0"), before1 = Items("Sensortype_1");
  Set({{"PV_Mode", I(32)}});
  EXPECT_NE(Items("Sensortype_0"), before0);
  EXPECT_NE(Items("Sensortype_1"), before1);
  // The lists change with the mode, yet both type variables stay valid afterwards.
  EXPECT_TRUE(E().VariableValidity("Sensortype_0"));
  EXPECT_TRUE(E().VariableValidity("Sensortype_1"));
}

TEST_F(SensorTest, ATextWhereAModeIsExpectedFailsTheDescription) {
  // A string where a mode number is expected makes describing either type throw EngineError,
  // instead of yielding some default list.
  Set({{"PV_Mode", Variant("two")}});
  EXPECT_THROW(Describe("Sensortype_0"), engine::EngineError);
  EXPECT_THROW(Describe("Sensortype_1"), engine::EngineError);
}

}  // namespace
}  // namespace sensortest
