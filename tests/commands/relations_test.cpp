// Refresh relations: which variables the engine re-reads after a trigger variable changed.
#include <string>
#include <vector>

#include "commands/fixture.h"

namespace {

using ktr_test::EngineTest;
using Strings = std::vector<std::string>;

using RelationsTest = EngineTest;

// One expected relation: its name, the variables in left in the exact order expected, and right,
// the single trigger variable.
struct RelationCase {
  std::string name;
  Strings left;
  std::string right;
};

// The table order matters, because the test compares it with the engine's relation list. Preset
// appears both in the left list of preset_relation and as its trigger, and the relation named
// PV_Mode_refresh is triggered by Loop_Test_Value.
const std::vector<RelationCase> kRelations = {
    {"function_mode_refresh",
     {"PV_Mode", "PV_Unit", "Sensortype_0", "Sensortype_1", "Bias_0", "Bias_1", "unit_0", "Unit_1",
      "Sensor_Connection_1", "Sensor_Connection_0", "sensor_upper_limit", "sensor_lower_limit",
      "Out_Range_Low", "Out_Range_High"},
     "Function_Mode"},
    {"pv_unit_refresh",
     {"Sensortype_0", "Sensortype_1", "unit_0", "Unit_1", "Drift_Alert_Value",
      "Temperature_Threshold", "Sensor_Connection_1", "Sensor_Connection_0", "sensor_upper_limit",
      "sensor_lower_limit", "sensor_minimum_span", "Out_Range_Low", "Out_Range_High", "Bias_0",
      "Bias_1", "RJ_Fixed_Value_0", "RJ_Fixed_Value_1"},
     "PV_Unit"},
    {"sensor0_refresh",
     {"PV_Unit", "unit_0", "Unit_1", "Sensortype_1", "Sensor_Connection_1", "Sensor_Connection_0",
      "sensor_upper_limit", "sensor_lower_limit", "sensor_minimum_span", "Out_Range_Low",
      "Out_Range_High", "RJ_Fixed_Value_0", "Bias_0", "Bias_1"},
     "Sensortype_0"},
    {"unit_0_refresh", {"RJ_Fixed_Value_0", "Bias_0"}, "unit_0"},
    {"Connection_0_refresh",
     {"RJ_Fixed_Value_0", "Bias_0", "Unit_1", "Sensortype_1", "Sensor_Connection_1",
      "sensor_upper_limit", "sensor_lower_limit", "sensor_minimum_span", "Out_Range_Low",
      "Out_Range_High", "Bias_1"},
     "Sensor_Connection_0"},
    {"sensor1_refresh",
     {"PV_Unit", "Sensortype_0", "Sensor_Connection_1", "Sensor_Connection_0", "sensor_upper_limit",
      "sensor_lower_limit", "sensor_minimum_span", "Out_Range_Low", "Out_Range_High",
      "RJ_Fixed_Value_1", "Bias_0", "Bias_1"},
     "Sensortype_1"},
    {"Connection_1_refresh", {"Two_Wire_Comp_1", "Bias_1"}, "Sensor_Connection_1"},
    {"Unit_1_refresh", {"RJ_Fixed_Value_1", "Bias_1"}, "Unit_1"},
    {"Out_Range_Low_refresh",
     {"Out_Range_High", "sensor_upper_limit", "sensor_lower_limit", "sensor_minimum_span"},
     "Out_Range_Low"},
    {"Out_Range_High_refresh",
     {"Out_Range_Low", "sensor_upper_limit", "sensor_lower_limit", "sensor_minimum_span"},
     "Out_Range_High"},
    {"preset_relation",
     {"Function_Mode",
      "PV_Mode",
      "PV_Unit",
      "Drift_Alert_Value",
      "Alarm_Ambient_Temp",
      "Corrosion_Detection",
      "Sensortype_0",
      "Sensor_Connection_0",
      "RJ_Mode_0",
      "RJ_Fixed_Value_0",
      "Two_Wire_Comp_0",
      "Bias_0",
      "unit_0",
      "Sensortype_1",
      "Sensor_Connection_1",
      "RJ_Mode_1",
      "RJ_Fixed_Value_1",
      "Two_Wire_Comp_1",
      "Bias_1",
      "Unit_1",
      "Display_Mode",
      "Decimal_Places",
      "Display_Time",
      "Out_Range_Low",
      "Out_Range_High",
      "Out_Mode",
      "Out_Damping",
      "Error_Mode",
      "Loop_Test_Value",
      "Preset"},
     "Preset"},
    {"RJ_Fixed_Value_0_refresh", {"Bias_0"}, "RJ_Fixed_Value_0"},
    {"KeyCode_Edit_refresh", {"write_protect"}, "KeyCode_Edit"},
    {"PV_Mode_refresh", {"Loop_Test"}, "Loop_Test_Value"},
};

Strings VariableNames(const engine::Ptr<engine::RefListObj>& list) {
  if (!list) return {"<no list>"};
  Strings out;
  for (const auto& ref : list->refs) {
    out.push_back(!ref ? "<none>" : ref->Kind() == 0 ? ref->Name() : ref->Name() + "@kind");
  }
  return out;
}

TEST_F(RelationsTest, EveryRelationMatchesItsTable) {
  Strings names;
  for (const auto& r : kRelations) {
    SCOPED_TRACE(r.name);
    names.push_back(r.name);
    // Each relation is described on its own; SCOPED_TRACE names the relation in any failure.
    auto rel = E().DescribeRelation(r.name);
    EXPECT_EQ(VariableNames(rel->left), r.left);
    EXPECT_EQ(VariableNames(rel->right), Strings{r.right});
  }
  // The names are gathered in table order, so the engine's list must contain exactly these names
  // in that same order.
  EXPECT_EQ(E().RelationList(), names);
  // Every relation name reports kind 5.
  for (const auto& name : names) EXPECT_EQ(E().KindOf(name), 5) << name;
}

TEST_F(RelationsTest, EachDescriptionReplacesBothLists) {
  // Calls the model's refresh-specifier computation directly, with a relation object created
  // through the host interface, to see what a description does to an object that already exists.
  auto& model = E().component().model();
  host::Ptr<host::Relation> obj = E().ModelObject()->CreateRelation();
  host::Ptr<host::Relation> result;
  // The cast gives access to the engine's lists; if the host object is not an engine relation, the
  // test stops here.
  auto rel = std::dynamic_pointer_cast<engine::RelationObj>(obj);
  ASSERT_TRUE(rel);
  engine::Ptr<engine::RefListObj> firstLeft;
  // The same object is described twice.
  for (int i = 0; i < 2; ++i) {
    ASSERT_EQ(model.ComputeRefreshSpecifier(E().KernelObject(), E().ModelObject(), "unit_0_refresh",
                                            obj, &result),
              host::S_OK);
    // The result is the object that was passed in, not a new one.
    EXPECT_EQ(result, obj);
    EXPECT_EQ(VariableNames(rel->left), (Strings{"RJ_Fixed_Value_0", "Bias_0"}));
    EXPECT_EQ(VariableNames(rel->right), Strings{"unit_0"});
    if (i == 0) firstLeft = rel->left;
  }
  // The contents match after both passes, so only a different pointer shows that the second
  // description installed a new left list instead of refilling the old one.
  EXPECT_NE(rel->left, firstLeft);
}

TEST_F(RelationsTest, NoOtherNameIsARelation) {
  // These are near misses: a different letter case, a variable, a command, and the empty string.
  // None of them yields either list.
  for (const char* name : {"Unit_0_refresh", "unit_0", "read_pv", ""}) {
    auto rel = E().DescribeRelation(name);
    EXPECT_FALSE(rel->left) << name;
    EXPECT_FALSE(rel->right) << name;
  }
}

}  // namespace
