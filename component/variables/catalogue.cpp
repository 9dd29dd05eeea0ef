// Variable catalogue: the registration order of the 178 variables, and the routing of each
// position to its row.
#include "frame/catalogue.h"

#include <array>
#include <vector>

#include "variables/variable_row.h"

namespace ktr {

namespace {

// Registration and routing order. This table is the only place that fixes it.
constexpr std::array<std::string_view, 178> kNames{
    // HART universal and common-practice variables
    "__QZV__InterfaceVersion", "unique_device_type_code", "rosemount_model_code",
    "rosemount_analytical_model_code", "kayray_model_code", "micro_motion_model_code", "units_code",
    "transfer_function_code", "material_code", "alarm_selection_code", "write_protect_code",
    "company_identification_code", "burst_mode_control_code", "physical_signaling_codes",
    "flag_assignment", "operating_mode_code", "analog_output_numbers_code", "response_code",
    "comm_status", "device_status", "manufacturer_id", "device_type", "request_preambles",
    "universal_revision", "transmitter_revision", "software_revision", "hardware_revision",
    "physical_signaling_code", "device_flags", "device_id", "polling_address", "tag", "message",
    "descriptor", "date", "write_protect", "private_label_distributor", "final_assembly_number",
    "response_preambles", "channel_command231", "DeviceStatus_command231",
    "StatusInformation_command231", "variable_array_index_read", "variable_array_index_write",
    "dummy_unit",
    // local copies of the primary variable
    "loc_pv_value", "loc_pv_analog_value", "loc_alarm_code", "loc_percent_range",
    "loc_transfer_function", "loc_pv_upper_range_value", "loc_pv_lower_range_value", "loc_pv_unit",
    "loc_pv_upper_limit", "loc_pv_lower_limit", "loc_pv_min_span", "loc_pv_damping",
    "loc_pv_serial_number",
    // output, alarm and loop
    "Out_Value", "Out_Value_4_20", "Out_Value_Percent", "sensor_minimum_span", "sensor_lower_limit",
    "sensor_upper_limit", "Out_Range_Low", "Out_Range_High", "Out_Mode", "Out_Damping",
    "Error_Mode", "Hi_Alarm_Output", "Out_Of_Range_Alarm", "Loop_Test", "Loop_Test_Value",
    "Trim_4mA", "Trim_20mA", "input_transfer_function", "nul_unit", "rj_unit",
    // diagnostics
    "Last_Diagnostic1", "Configuration_Changed",
    // output
    "Preset", "KeyCode_Edit",
    // storage
    "__QZVsingleStorage_KeyCode_Edit_offline", "__QZVsingleStorage_write_protect_offline",
    // identification and reference junction
    "Device_Release", "Serial_No", "Software_Rev", "Hardware_Rev", "Certificates", "RJ_Value",
    // channels
    "Channels", "QZVsingleStorage__Channels_LOCAL", "Function_Mode", "PV_Mode", "PV_Unit",
    // display and diagnostic options
    "RJ_Max_Indicator", "RJ_Min_Indicator", "Extended_Functions", "Drift_Underusage",
    "Drift_Alert_Value", "Alarm_Ambient_Temp", "Filter_50_60_Hz", "Corrosion_Detection",
    "Failure_Tolerance", "Temperature_Threshold", "Display_Mode", "Display_PV_Text",
    "Decimal_Places", "Display_Time",
    // sensor 1
    "Sensortype_0", "min_sensor_0_range_local", "max_sensor_0_range_local",
    "sensor_0_min_span_local", "Sensor_Connection_0", "RJ_Mode_0", "RJ_Fixed_Value_0",
    "Two_Wire_Comp_0", "Bias_0", "unit_0", "SV1_Serial_No", "SV1_Coeff_x0", "SV1_Coeff_x1",
    "SV1_Coeff_x2", "SV1_Coeff_x3", "SV1_Coeff_x4", "SV1_CalVanDusen_A", "SV1_CalVanDusen_B",
    "SV1_CalVanDusen_C", "SV1_CalVanDusen_R0", "Max_Indicator_0", "Min_Indicator_0", "Value_0",
    "Status_0",
    // sensor 2
    "Sensortype_1", "max_sensor_1_range_local", "min_sensor_1_range_local",
    "sensor_1_min_span_local", "Sensor_Connection_1", "RJ_Mode_1", "RJ_Fixed_Value_1",
    "Two_Wire_Comp_1", "Bias_1", "Unit_1", "SV2_Serial_No", "SV2_Coeff_x0", "SV2_Coeff_x1",
    "SV2_Coeff_x2", "SV2_Coeff_x3", "SV2_Coeff_x4", "SV2_CalVanDusen_A", "SV2_CalVanDusen_B",
    "SV2_CalVanDusen_C", "SV2_CalVanDusen_R0", "Max_Indicator_1", "Min_Indicator_1", "Value_1",
    "Status_1",
    // local, storage and control
    "sensor_serial_number", "static_revision", "download_flag", "sensortype_0_old",
    "sensortype_1_old", "pv_mode_old", "pv_unit_old", "unit_0_old", "unit_1_old",
    "function_mode_old", "backup_KeyCode_Edit", "__QZVsingleStorage_DownloadActive",
    "__QZVsingleStorage_DeviceWasLockedBeforeDownload",
    "__QZVsingleStorage_DTMWasLockedBeforeDownload", "__QZV__abort_process",
    "__QZV__INVOKEFUNCTIONID", "__QZV__OnlineMode", "__QZV__DynAvailTime", "__QZV__StaticAvailTime",
    "__QZV__RefreshOnConnect", "loc_ne107"};

// The row of each position, found by name among the rows of every area; a position whose
// row is not written yet maps to nothing.
const std::vector<const vars::VariableRow*>& RowsByPosition() {
  // The routing is built once, on the first call, as a function-local static. Every later call of
  // Attrs or Validity reuses it.
  static const std::vector<const vars::VariableRow*> rows = [] {
    // Each of the 178 positions starts out null. A name that no area row carries stays null, and
    // the Attrs and Validity hooks then do nothing for it.
    std::vector<const vars::VariableRow*> byPosition(kNames.size(), nullptr);
    // Each area function's result is copied into area, but row below binds to elements of the
    // area's own static array. The stored pointers therefore outlive this loop.
    for (auto area : {vars::UniversalRows(), vars::LocalRows(), vars::DisplayRows(),
                      vars::SensorChannelRows(), vars::OutputRows(), vars::CalibrationRows()}) {
      for (const vars::VariableRow& row : area) {
        // There is no break, so a row is matched against every position. If a name occurred twice
        // in kNames, both positions would get the row.
        for (std::size_t i = 0; i < kNames.size(); ++i) {
          // Assignment overwrites. When two areas carry a row with the same name, the later area
          // in the list wins, for example CalibrationRows over UniversalRows.
          if (kNames[i] == row.name) byPosition[i] = &row;
        }
      }
    }
    return byPosition;
  }();
  // The same vector is returned on every call; callers only read it.
  return rows;
}

// A position's attributes come from its row. The at call throws std::out_of_range for an index of
// 178 or more, and a null row leaves obj untouched.
void Attrs(std::size_t index, const Context& ctx, host::Variable& obj) {
  if (const vars::VariableRow* row = RowsByPosition().at(index)) vars::ApplyRow(*row, ctx, obj);
}

// The context is not needed here: validity depends only on the row. Bounds checking and the null
// case behave as in Attrs.
void Validity(std::size_t index, const Context&, host::Variable& obj) {
  if (const vars::VariableRow* row = RowsByPosition().at(index)) vars::ApplyValidity(*row, obj);
}

}  // namespace

// The catalogue pairs the name order with the two hooks. Each hook takes a position into kNames,
// so reordering kNames re-routes positions without any row changing.
const VariableCatalogue& Variables() {
  // The catalogue is built once and shared by every caller.
  static const VariableCatalogue catalogue{kNames, Attrs, Validity};
  return catalogue;
}

}  // namespace ktr
