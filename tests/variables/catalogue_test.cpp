// The variable catalogue as the engine sees it: registration order, validity kinds, routing of
// exact names only, and a description for every variable.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "support/fixture.h"

namespace {

using host::Ptr;

// Registration order of the 178 variables.
const std::vector<std::string> kOrder = {"__QZV__InterfaceVersion",
                                         "unique_device_type_code",
                                         "rosemount_model_code",
                                         "rosemount_analytical_model_code",
                                         "kayray_model_code",
                                         "micro_motion_model_code",
                                         "units_code",
                                         "transfer_function_code",
                                         "material_code",
                                         "alarm_selection_code",
                                         "write_protect_code",
                                         "company_identification_code",
                                         "burst_mode_control_code",
                                         "physical_signaling_codes",
                                         "flag_assignment",
                                         "operating_mode_code",
                                         "analog_output_numbers_code",
                                         "response_code",
                                         "comm_status",
                                         "device_status",
                                         "manufacturer_id",
                                         "device_type",
                                         "request_preambles",
                                         "universal_revision",
                                         "transmitter_revision",
                                         "software_revision",
                                         "hardware_revision",
                                         "physical_signaling_code",
                                         "device_flags",
                                         "device_id",
                                         "polling_address",
                                         "tag",
                                         "message",
                                         "descriptor",
                                         "date",
                                         "write_protect",
                                         "private_label_distributor",
                                         "final_assembly_number",
                                         "response_preambles",
                                         "channel_command231",
                                         "DeviceStatus_command231",
                                         "StatusInformation_command231",
                                         "variable_array_index_read",
                                         "variable_array_index_write",
                                         "dummy_unit",
                                         "loc_pv_value",
                                         "loc_pv_analog_value",
                                         "loc_alarm_code",
                                         "loc_percent_range",
                                         "loc_transfer_function",
                                         "loc_pv_upper_range_value",
                                         "loc_pv_lower_range_value",
                                         "loc_pv_unit",
                                         "loc_pv_upper_limit",
                                         "loc_pv_lower_limit",
                                         "loc_pv_min_span",
                                         "loc_pv_damping",
                                         "loc_pv_serial_number",
                                         "Out_Value",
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
                                         "Last_Diagnostic1",
                                         "Configuration_Changed",
                                         "Preset",
                                         "KeyCode_Edit",
                                         "__QZVsingleStorage_KeyCode_Edit_offline",
                                         "__QZVsingleStorage_write_protect_offline",
                                         "Device_Release",
                                         "Serial_No",
                                         "Software_Rev",
                                         "Hardware_Rev",
                                         "Certificates",
                                         "RJ_Value",
                                         "Channels",
                                         "QZVsingleStorage__Channels_LOCAL",
                                         "Function_Mode",
                                         "PV_Mode",
                                         "PV_Unit",
                                         "RJ_Max_Indicator",
                                         "RJ_Min_Indicator",
                                         "Extended_Functions",
                                         "Drift_Underusage",
                                         "Drift_Alert_Value",
                                         "Alarm_Ambient_Temp",
                                         "Filter_50_60_Hz",
                                         "Corrosion_Detection",
                                         "Failure_Tolerance",
                                         "Temperature_Threshold",
                                         "Display_Mode",
                                         "Display_PV_Text",
                                         "Decimal_Places",
                                         "Display_Time",
                                         "Sensortype_0",
                                         "min_sensor_0_range_local",
                                         "max_sensor_0_range_local",
                                         "sensor_0_min_span_local",
                                         "Sensor_Connection_0",
                                         "RJ_Mode_0",
                                         "RJ_Fixed_Value_0",
                                         "Two_Wire_Comp_0",
                                         "Bias_0",
                                         "unit_0",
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
                                         "Sensortype_1",
                                         "max_sensor_1_range_local",
                                         "min_sensor_1_range_local",
                                         "sensor_1_min_span_local",
                                         "Sensor_Connection_1",
                                         "RJ_Mode_1",
                                         "RJ_Fixed_Value_1",
                                         "Two_Wire_Comp_1",
                                         "Bias_1",
                                         "Unit_1",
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
                                         "Status_1",
                                         "sensor_serial_number",
                                         "static_revision",
                                         "download_flag",
                                         "sensortype_0_old",
                                         "sensortype_1_old",
                                         "pv_mode_old",
                                         "pv_unit_old",
                                         "unit_0_old",
                                         "unit_1_old",
                                         "function_mode_old",
                                         "backup_KeyCode_Edit",
                                         "__QZVsingleStorage_DownloadActive",
                                         "__QZVsingleStorage_DeviceWasLockedBeforeDownload",
                                         "__QZVsingleStorage_DTMWasLockedBeforeDownload",
                                         "__QZV__abort_process",
                                         "__QZV__INVOKEFUNCTIONID",
                                         "__QZV__OnlineMode",
                                         "__QZV__DynAvailTime",
                                         "__QZV__StaticAvailTime",
                                         "__QZV__RefreshOnConnect",
                                         "loc_ne107"};

// The 49 variables whose validity the component never touches.
const std::set<std::string> kUntouched = {"__QZV__InterfaceVersion",
                                          "unique_device_type_code",
                                          "rosemount_model_code",
                                          "rosemount_analytical_model_code",
                                          "kayray_model_code",
                                          "micro_motion_model_code",
                                          "units_code",
                                          "transfer_function_code",
                                          "material_code",
                                          "alarm_selection_code",
                                          "write_protect_code",
                                          "company_identification_code",
                                          "burst_mode_control_code",
                                          "physical_signaling_codes",
                                          "flag_assignment",
                                          "operating_mode_code",
                                          "analog_output_numbers_code",
                                          "response_code",
                                          "comm_status",
                                          "device_status",
                                          "manufacturer_id",
                                          "device_type",
                                          "request_preambles",
                                          "universal_revision",
                                          "transmitter_revision",
                                          "software_revision",
                                          "hardware_revision",
                                          "physical_signaling_code",
                                          "device_flags",
                                          "device_id",
                                          "polling_address",
                                          "tag",
                                          "message",
                                          "descriptor",
                                          "date",
                                          "write_protect",
                                          "private_label_distributor",
                                          "final_assembly_number",
                                          "response_preambles",
                                          "loc_pv_serial_number",
                                          "__QZVsingleStorage_write_protect_offline",
                                          "Status_1",
                                          "backup_KeyCode_Edit",
                                          "__QZV__abort_process",
                                          "__QZV__OnlineMode",
                                          "__QZV__DynAvailTime",
                                          "__QZV__StaticAvailTime",
                                          "__QZV__RefreshOnConnect",
                                          "loc_ne107"};

// Fixture that reaches the component's data model directly beside the engine, so tests can call
// the model's Compute entry points with the engine's kernel and model objects and compare them
// with what the engine reports.
class VariableCatalogue : public testsupport::EngineTest {
 protected:
  // Data model of the component loaded in SetUp; ComputeVarValidity and ComputeVarAttrs are called
  // on it directly.
  host::IDDDataModel& M() { return component_->model(); }

  // Validity as ComputeVarValidity answers for an object that held `before`.
  bool ValidityFrom(const std::string& name, bool before) {
    // A fresh VariableObj built with null arguments, carrying only the validity flag under test.
    auto v = std::make_shared<engine::VariableObj>(nullptr, nullptr);
    v->valid = before;
    // Converted to the host interface pointer type that the model's entry point takes.
    Ptr<host::Variable> obj = v;
    // Seeded with the nonzero 7, so a result left unwritten would read as true. The expected false
    // for untouched variables held invalid therefore shows that the model really writes result.
    host::VBool result = 7;
    // The call must succeed for every name; a failure status is reported, but ValidityFrom still
    // returns whatever result holds.
    EXPECT_EQ(M().ComputeVarValidity(E().KernelObject(), E().ModelObject(), name, obj, &result),
              host::S_OK);
    // Any nonzero VBool counts as valid, so -1 and 7 both give true.
    return result != 0;
  }

  // The engine operations of one attribute computation on a fresh object.
  std::vector<std::string> AttrsLog(const std::string& name) {
    // The log is cleared and recording is on only around DescribeVariable, so the result holds
    // that one computation and nothing from SetUp or from earlier calls in the same test.
    E().Recording().log.clear();
    E().Recording().on = true;
    E().DescribeVariable(name);
    // Recording is switched off before the log is copied out, so later engine calls in the test do
    // not add to it.
    E().Recording().on = false;
    return E().Recording().log;
  }
};

// Items() also lists kinds other than variables. Filtering on kVariableKind leaves the variables
// in registration order, which must equal kOrder exactly, position included.
TEST_F(VariableCatalogue, RegistersTheVariablesInOrder) {
  std::vector<std::string> variables;
  // Items() is the engine's list as filled by Register in SetUp.
  for (const auto& item : E().Items()) {
    if (item.kind == host::kVariableKind) variables.push_back(item.name);
  }
  EXPECT_EQ(variables, kOrder);
  // The sizes pin the lists themselves, so an edit to kOrder or kUntouched that drops or adds a
  // name fails here. A repeated name in the set would also shrink its size.
  ASSERT_EQ(kOrder.size(), 178u);
  EXPECT_EQ(kUntouched.size(), 49u);
}

// For every variable, an object held valid stays valid. An object held invalid becomes valid
// unless the variable is in kUntouched, where the incoming false is passed back.
TEST_F(VariableCatalogue, ValidityIsSetOrLeftAsTheEngineHoldsIt) {
  for (const auto& name : kOrder) {
    // SCOPED_TRACE attaches the variable's name to every failure in this iteration, since all 178
    // are checked in one loop.
    SCOPED_TRACE(name);
    const bool untouched = kUntouched.count(name) > 0;
    EXPECT_TRUE(ValidityFrom(name, true));
    // Example: tag is untouched, so ValidityFrom("tag", false) is false; Out_Value is not, so it
    // gives true.
    EXPECT_EQ(ValidityFrom(name, false), !untouched);
  }
}

// For each variable, an untouched one must log no SetValid call of any kind. Every other one must
// log exactly one, with the argument -1, as its first Variable operation.
TEST_F(VariableCatalogue, AttributeProcedureSetsValidityFirstOrNotAtAll) {
  for (const auto& name : kOrder) {
    SCOPED_TRACE(name);
    const auto log = AttrsLog(name);
    // setValid counts only the exact line with -1, while anyValid counts any SetValid prefix. A
    // SetValid(0) or a second call therefore shows up as a mismatch between them.
    const auto setValid = std::count(log.begin(), log.end(), "Variable.SetValid(-1)");
    const auto anyValid = std::count_if(log.begin(), log.end(), [](const std::string& line) {
      // rfind with position 0 matches only at the start of the line, so it works as a starts-with
      // test.
      return line.rfind("Variable.SetValid(", 0) == 0;
    });
    if (kUntouched.count(name)) {
      // An untouched variable leaves validity as the engine holds it, so its log has no SetValid
      // at all.
      EXPECT_EQ(anyValid, 0);
    } else {
      // With anyValid also 1, the single SetValid call is the one with -1.
      EXPECT_EQ(setValid, 1);
      EXPECT_EQ(anyValid, 1);
      ASSERT_FALSE(log.empty());
      // The first operation on the variable itself is SetValid.
      const auto first = std::find_if(log.begin(), log.end(), [](const std::string& line) {
        // Only lines prefixed with "Variable." are operations on the variable. Other engine
        // operations logged before them are skipped, so SetValid need not be the first line
        // overall.
        return line.rfind("Variable.", 0) == 0;
      });
      // The variable must log at least one Variable operation, since its SetValid is one.
      ASSERT_NE(first, log.end());
      EXPECT_EQ(*first, "Variable.SetValid(-1)");
    }
  }
}

// With an empty data set every variable gets a type description, and ComputeVarType gives
// what ComputeVarAttrs gives.
TEST_F(VariableCatalogue, EveryVariableIsDescribed) {
  // Type code, label and the set class-flag indices are compared between the two computations for
  // each variable.
  for (const auto& name : kOrder) {
    SCOPED_TRACE(name);
    auto attrs = E().DescribeVariable(name);
    // DescribeVariableType is the type-only computation that the full attribute set is checked
    // against.
    auto type = E().DescribeVariableType(name);
    // ASSERT returns from the test on a null typeInfo, so the pointer is never dereferenced below.
    ASSERT_TRUE(attrs->typeInfo);
    // Only has_value is checked: any type code will do, as long as one is described.
    EXPECT_TRUE(attrs->typeInfo->typeCode.has_value());
    EXPECT_EQ(attrs->typeInfo->typeCode, type->typeInfo->typeCode);
    EXPECT_EQ(attrs->label, type->label);
    // SetIndices compares which flags are set rather than the flag objects themselves.
    EXPECT_EQ(attrs->classFlags->SetIndices(), type->classFlags->SetIndices());
    // Only the number of enum items is compared; their values and texts could differ without
    // failing here.
    EXPECT_EQ(attrs->typeInfo->enumItems.size(), type->typeInfo->enumItems.size());
  }
}

// A name differing from a registered one by case, by a leading or trailing space, or an empty name
// must not be routed. The model still returns the same object, sets no type code and leaves
// validity false.
TEST_F(VariableCatalogue, OnlyExactNamesAreRouted) {
  // Of this list, only channel_command231 is registered. Every other entry is a near miss of it,
  // of tag or of units_code.
  for (const std::string name :
       {"channel_command231", "Channel_command231", "CHANNEL_COMMAND231", "channel_command231 ",
        " channel_command231", "", "Tag", "tag ", "units_Code"}) {
    SCOPED_TRACE(name);
    // registered uses an exact, case-sensitive match against kOrder, the same rule the model must
    // follow.
    const bool registered = std::find(kOrder.begin(), kOrder.end(), name) != kOrder.end();
    auto v = std::make_shared<engine::VariableObj>(nullptr, nullptr);
    // Starting invalid makes routing visible: only a matched name turns valid to true.
    v->valid = false;
    // result starts null, so comparing it with obj below shows that the model wrote it.
    Ptr<host::Variable> obj = v, result;
    // S_OK is expected even for unknown names; an unmatched name is not an error.
    ASSERT_EQ(M().ComputeVarAttrs(E().KernelObject(), E().ModelObject(), name, obj, &result),
              host::S_OK);
    // The output pointer is the object passed in, not a new one, whether or not the name matched.
    EXPECT_EQ(result, obj);
    // A type code is present only when attributes were computed for a matched name.
    EXPECT_EQ(v->typeInfo->typeCode.has_value(), registered);
    EXPECT_EQ(v->valid, registered);
    // ComputeVarValidity must route the same names, so it also leaves an unmatched name's false
    // validity unchanged.
    EXPECT_EQ(ValidityFrom(name, false), registered);
  }
}

}  // namespace
