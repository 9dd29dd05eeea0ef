// Sensor units by PV mode and sensor type, unit texts copied from the unit code table, and
// constant units that follow a unit variable.
#include "sensors/sensor_fixture.h"

namespace sensortest {
namespace {

using Units = std::vector<std::int32_t>;
// The list any sensor unit offers for a type outside the special ones; per the SensorUnits rows,
// type 129 gives {36} and types 1 and 2 give {37}.
const Units kTemperatureUnits{32, 33, 34, 35};

struct SensorUnitCase {
  std::int32_t pvMode;
  // Built through Variant(double), so 129.5 and 1e300 reach the engine exactly as written.
  double type0;  // compared as a number: fractions and huge values are in no group
  double type1;
  bool unit0Editable;
  Units unit0Items;
  bool unit1Editable;
  Units unit1Items;
};

class SensorUnits : public SensorTest, public ::testing::WithParamInterface<SensorUnitCase> {};

// unit_0 and Unit_1 differ in case; the names are used exactly as the engine knows them.
TEST_P(SensorUnits, EditableAndFilledOnlyForTheSensorOutsideThePv) {
  const auto& c = GetParam();
  Set({{"PV_Mode", I(c.pvMode)},
       {"Sensortype_0", Variant(c.type0)},
       {"Sensortype_1", Variant(c.type1)}});
  EXPECT_EQ(Writable("unit_0"), c.unit0Editable);
  EXPECT_EQ(Items("unit_0"), c.unit0Items);
  EXPECT_EQ(Writable("Unit_1"), c.unit1Editable);
  EXPECT_EQ(Items("Unit_1"), c.unit1Items);
}

// Each unit's list follows only its own sensor's type. In {32, 240, 129}, for instance, sensor 2's
// type 129 has no effect and unit_0 gets the temperature units because 240 is in no special group.
// Types 137, 240 and 272 all land in that default group. Modes 4 and 64 make both units read-only
// with empty lists.
INSTANTIATE_TEST_SUITE_P(Cases, SensorUnits,
                         ::testing::Values(
                             // PV = SV1: sensor 2's unit is free, by its type
                             SensorUnitCase{0, 12, 12, false, {}, true, kTemperatureUnits},
                             SensorUnitCase{0, 12, 129, false, {}, true, {36}},
                             SensorUnitCase{0, 12, 1, false, {}, true, {37}},
                             SensorUnitCase{0, 12, 2, false, {}, true, {37}},
                             SensorUnitCase{0, 129, 137, false, {}, true, kTemperatureUnits},
                             SensorUnitCase{0, 12, 272, false, {}, true, kTemperatureUnits},
                             // a value that is no type code counts as "every other type"
                             SensorUnitCase{0, 12, 129.5, false, {}, true, kTemperatureUnits},
                             SensorUnitCase{0, 12, 1e300, false, {}, true, kTemperatureUnits},
                             // PV = SV2: the mirror image
                             SensorUnitCase{32, 12, 12, true, kTemperatureUnits, false, {}},
                             SensorUnitCase{32, 129, 12, true, {36}, false, {}},
                             SensorUnitCase{32, 2, 12, true, {37}, false, {}},
                             SensorUnitCase{32, 240, 129, true, kTemperatureUnits, false, {}},
                             SensorUnitCase{32, 2.5, 12, true, kTemperatureUnits, false, {}},
                             // both sensors in the PV: neither
                             SensorUnitCase{4, 12, 12, false, {}, false, {}},
                             SensorUnitCase{64, 129, 1, false, {}, false, {}}));

TEST_F(SensorTest, WriteLockMakesTheFreeSensorUnitReadOnlyButKeepsItsItems) {
  // PV mode 32 frees unit_0, and type 12 fills it with kTemperatureUnits before the lock is set.
  Set({{"PV_Mode", I(32)}, {"Sensortype_0", I(12)}});
  Set({{"__QZVsingleStorage_write_protect_offline", I(1)}});
  // The lock changes writability only; the item list computed from the type is still returned in
  // full.
  EXPECT_FALSE(Writable("unit_0"));
  EXPECT_EQ(Items("unit_0"), kTemperatureUnits);
}

TEST_F(SensorTest, PvUnitAlwaysOffersAllSixUnits) {
  // Modes 0, 32 and 4 cover sensor 1, sensor 2 and both sensors in the PV, yet PV_Unit's list
  // stays the same under each.
  for (std::int32_t mode : {0, 32, 4}) {
    Set({{"PV_Mode", I(mode)}});
    EXPECT_EQ(Items("PV_Unit"), (Units{32, 33, 34, 35, 36, 37}));
  }
  // The default, 37, is the last of the six items.
  EXPECT_EQ(Describe("PV_Unit")->typeInfo->defaultValue, 37);
}

// Unit item texts are read from the unit code table at every call, never kept.
TEST_F(SensorTest, UnitTextsAreCopiedFromTheUnitCodeTableAtEveryCall) {
  // Type 12 under mode 0 fills Unit_1 with kTemperatureUnits, so the non-empty assertion below
  // holds for it.
  Set({{"PV_Mode", I(0)}, {"Sensortype_1", I(12)}});
  auto table = Describe("units_code");
  for (const std::string name : {"PV_Unit", "Unit_1", "rj_unit", "nul_unit"}) {
    auto v = Describe(name);
    ASSERT_FALSE(v->typeInfo->enumItems.empty()) << name;
    for (const auto& item : v->typeInfo->enumItems) {
      // Every item value must exist in the table; ASSERT_NE stops the test before original is
      // dereferenced.
      const auto* original = table->typeInfo->FindEnum(item->value);
      ASSERT_NE(original, nullptr) << name << " " << item->value;
      EXPECT_EQ(item->description, original->description) << name << " " << item->value;
    }
  }

  // A different table gives different texts.
  auto replacement = std::make_shared<engine::VariableObj>(nullptr, nullptr);
  // The replacement table holds only 32 to 37 and 251, with texts made from the code, such as
  // "unit 33".
  for (std::int32_t code : {32, 33, 34, 35, 36, 37, 251}) {
    auto item = std::make_shared<engine::EnumItemObj>(nullptr);
    item->value = code;
    item->description = "unit " + std::to_string(code);
    replacement->typeInfo->AddEnumItem(code, item);
  }
  // Describing after the override must pick up the new texts, which shows the old ones were not
  // kept from the first pass.
  E().OverrideVariable("units_code", replacement);
  auto pvUnit = Describe("PV_Unit");
  // The indexes assume items come in ascending code order. Unit_1's second item is 33 because its
  // list is kTemperatureUnits, and nul_unit's first item is 251.
  ASSERT_EQ(pvUnit->typeInfo->enumItems.size(), 6u);
  EXPECT_EQ(pvUnit->typeInfo->enumItems[0]->description, "unit 32");
  EXPECT_EQ(pvUnit->typeInfo->enumItems[5]->description, "unit 37");
  EXPECT_EQ(Describe("Unit_1")->typeInfo->enumItems[1]->description, "unit 33");
  EXPECT_EQ(Describe("nul_unit")->typeInfo->enumItems[0]->description, "unit 251");
}

TEST_F(SensorTest, TransferFunctionTextIsCopiedFromItsTable) {
  auto table = Describe("transfer_function_code");
  auto v = Describe("input_transfer_function");
  // The transfer function offers exactly one item, value 0. The table lookup is asserted non-null
  // before its text is read.
  ASSERT_EQ(v->typeInfo->enumItems.size(), 1u);
  EXPECT_EQ(v->typeInfo->enumItems[0]->value, 0);
  ASSERT_NE(table->typeInfo->FindEnum(0), nullptr);
  EXPECT_EQ(v->typeInfo->enumItems[0]->description, table->typeInfo->FindEnum(0)->description);
}

// Each variable whose constant unit follows a unit variable, with that unit variable.
struct Follower {
  // The variable whose constant unit is checked.
  const char* name;
  // The unit variable it takes that unit from.
  const char* unitVariable;
};
// 22 rows: eight follow unit_0, eight follow Unit_1 and six follow PV_Unit.
const Follower kFollowers[] = {
    {"min_sensor_0_range_local", "unit_0"},
    {"max_sensor_0_range_local", "unit_0"},
    {"sensor_0_min_span_local", "unit_0"},
    {"RJ_Fixed_Value_0", "unit_0"},
    {"Bias_0", "unit_0"},
    {"Max_Indicator_0", "unit_0"},
    {"Min_Indicator_0", "unit_0"},
    {"Value_0", "unit_0"},
    {"min_sensor_1_range_local", "Unit_1"},
    {"max_sensor_1_range_local", "Unit_1"},
    {"sensor_1_min_span_local", "Unit_1"},
    {"RJ_Fixed_Value_1", "Unit_1"},
    {"Bias_1", "Unit_1"},
    {"Max_Indicator_1", "Unit_1"},
    {"Min_Indicator_1", "Unit_1"},
    {"Value_1", "Unit_1"},
    {"Out_Value", "PV_Unit"},
    {"sensor_minimum_span", "PV_Unit"},
    {"sensor_lower_limit", "PV_Unit"},
    {"sensor_upper_limit", "PV_Unit"},
    {"Out_Range_Low", "PV_Unit"},
    {"Out_Range_High", "PV_Unit"},
};

TEST_F(SensorTest, ConstantUnitFollowsItsOwnUnitVariableInsideAndOutside32To37) {
  const char* kUnitVariables[] = {"unit_0", "Unit_1", "PV_Unit"};
  // Codes inside 32 to 37 and outside it (0, 31, 38, 251, -32) are tried, and each is compared
  // with UnitTextOf(code).
  for (std::int32_t code : {32, 33, 34, 35, 36, 37, 0, 31, 38, 251, -32}) {
    // The other unit variables hold a different valid unit, so a wrong source shows.
    for (const char* u : kUnitVariables) E().SetValue(u, I(code == 35 ? 32 : 35));
    for (const Follower& f : kFollowers) {
      // Only the followed variable gets the code; it is put back to the filler right after, so the
      // next row starts from the same state.
      E().SetValue(f.unitVariable, I(code));
      EXPECT_EQ(Unit(f.name), UnitTextOf(code)) << f.name << " with " << code;
      E().SetValue(f.unitVariable, I(code == 35 ? 32 : 35));
    }
  }
}

TEST_F(SensorTest, AFollowedUnitOutside32To37IsClearedNotKept) {
  // Turning recording on first makes the engine calls made while Bias_0 is described appear in the
  // log.
  E().Recording().on = true;
  Set({{"unit_0", I(99)}});
  Describe("Bias_0");
  std::vector<std::string> unitCalls;
  for (const auto& line : E().Recording().log) {
    // rfind with position 0 only matches at the start, so this keeps just the lines that begin
    // with the SetConstantUnit call.
    if (line.rfind("Variable.SetConstantUnit", 0) == 0) unitCalls.push_back(line);
  }
  // Exactly one call, with an empty text: unit 99 clears the constant unit rather than leaving an
  // earlier one in place.
  EXPECT_EQ(unitCalls, (std::vector<std::string>{"Variable.SetConstantUnit(\"\")"}));
}

}  // namespace
}  // namespace sensortest
