// Refresh relations: after a trigger variable (right list) has been changed the engine re-reads
// the variables of the left list. The lists are constant; no live value enters a relation.
#include <string>
#include <string_view>

#include "commands/rows.h"
#include "frame/catalogue.h"

namespace ktr {

namespace {

using Names = commands::FixedList<std::string_view, 30>;

// One relation per row: name is the item name it is registered and routed under, left holds the
// variables the engine re-reads, and right is the single trigger variable. left holds at most 30
// names, and preset_relation already uses all 30, so one more name there makes the constant table
// fail to compile.
struct RelationRow {
  std::string_view name;
  Names left;              // re-read, in this order
  std::string_view right;  // the trigger
};

// A row's position is the relation's index. NamesOf copies the names in this order, registration
// follows it, and DescribeRelation reads the row at the index found for a name. Appending a row
// registers and describes a new relation with no other change.
constexpr RelationRow kRelations[] = {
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
    // A preset re-reads the whole configuration.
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
    // Named after the mode, but it ties the loop test to its value.
    {"PV_Mode_refresh", {"Loop_Test"}, "Loop_Test_Value"},
};

// Built at compile time. The catalogue's span refers to this array, and its static storage
// outlives every lookup.
constexpr auto kRelationNames = commands::NamesOf<kRelations>();

// Rebuilds both sides of the engine relation from the row at index. Nothing is read from the
// device, so every call gives the same result.
void DescribeRelation(std::size_t index, const Context& ctx, host::Relation& relation) {
  const RelationRow& row = kRelations[index];
  // A fresh list is installed before it is filled, so describing the same relation again does not
  // append to the entries from an earlier call.
  relation.SetLeft(ctx.model.CreateRefList());
  for (std::string_view name : row.left.view()) {
    relation.Left()->Add(NewRef(ctx, name, host::kVariableKind));
  }
  relation.SetRight(ctx.model.CreateRefList());
  // The right side always holds exactly one reference: the row's trigger.
  relation.Right()->Add(NewRef(ctx, row.right, host::kVariableKind));
}

}  // namespace

// Created once, on the first call, as a function-local static. It pairs the names with
// DescribeRelation, so the position the router finds and the row index agree.
const ItemCatalogue<host::Relation>& Relations() {
  static const ItemCatalogue<host::Relation> catalogue{kRelationNames, DescribeRelation};
  return catalogue;
}

}  // namespace ktr
