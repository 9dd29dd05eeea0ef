// Menu catalogue: the 31 menus in registration order, each a label and a table of item rows.
//
// A row names a variable, a submenu, a method or a member of the DTMData collection. It may
// carry a condition (the item is left out when it is false) and a read-only rule (the item
// gets the read-only qualifier when it holds). A group row applies its condition and its
// read-only rule once to all rows it holds. Conditions read the engine's current values at
// the moment of the call; every term of a condition is read and evaluated, in the order it is
// written, before the terms are combined.
#include "frame/catalogue.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include "frame/runtime.h"
#include "frame/sensor_groups.h"

namespace ktr {

namespace {

// ---------------------------------------------------------------- rules

using Rule = bool (*)(const Context&);

// Variables the conditions read.
constexpr char kOnlineMode[] = "__QZV__OnlineMode";
// Read by WriteLocked while online, and by the download list, which lists no item unless this
// reads 0.
constexpr char kWriteProtect[] = "write_protect";
// The data set's own lock, which WriteLocked consults only while offline.
constexpr char kWriteProtectOffline[] = "__QZVsingleStorage_write_protect_offline";
constexpr char kFunctionMode[] = "Function_Mode";
constexpr char kPvMode[] = "PV_Mode";
constexpr char kSensortype0[] = "Sensortype_0";
constexpr char kSensortype1[] = "Sensortype_1";
constexpr char kConnection0[] = "Sensor_Connection_0";
constexpr char kConnection1[] = "Sensor_Connection_1";
constexpr char kRjMode0[] = "RJ_Mode_0";
constexpr char kRjMode1[] = "RJ_Mode_1";
constexpr char kExtendedFunctions[] = "Extended_Functions";
constexpr char kErrorMode[] = "Error_Mode";
// Only the value 0 lets the download list carry the two trim items.
constexpr char kPollingAddress[] = "polling_address";

// The variable equals the constant.
template <const char* kName, int kValue>
bool Is(const Context& ctx) {
  // Reads the engine's current value each time the rule runs, so the same row can give a different
  // answer on the next describe.
  return ValueIs(ctx, kName, kValue);
}

// The sensor type held by the variable belongs to the group.
template <const char* kName, bool (*kInGroup)(std::int64_t)>
bool TypeIn(const Context& ctx) {
  // The stored value is read as a number and mapped to a sensor-type code; the group predicate
  // from sensor_groups decides membership.
  return kInGroup(SensorTypeCode(ReadValue(ctx, kName).AsDouble()));
}

// Needs at least one term, since the array below cannot have zero length.
template <Rule... kTerms>
bool All(const Context& ctx) {
  // Every term runs before the result is combined: there is no short-circuit. So in WriteLocked
  // all four variables are read even when the online test already fails.
  const bool terms[] = {kTerms(ctx)...};  // braced lists evaluate left to right
  // std::identity hands each stored bool straight to the test, so this is true only if every term
  // was true.
  return std::ranges::all_of(terms, std::identity{});
}

template <Rule... kTerms>
bool Any(const Context& ctx) {
  // Like All, every term is evaluated first; the result is true if at least one term was true.
  const bool terms[] = {kTerms(ctx)...};
  return std::ranges::any_of(terms, std::identity{});
}

// Used as a read-only rule, it makes the item read-only unconditionally, as ReadOnly and
// Member("ADDRESSNr", Always) do.
bool Always(const Context&) { return true; }

// Online and Offline test for 1 and 0; any other mode value makes both false, hiding rows gated by
// either.
constexpr Rule Online = Is<kOnlineMode, 1>;
constexpr Rule Offline = Is<kOnlineMode, 0>;
// Function_Mode 1 is the only value that brings in the second sensor's menus, items and download
// settings.
constexpr Rule DualSensor = Is<kFunctionMode, 1>;

// The write-protection condition: the device's lock while online, the data set's lock offline.
constexpr Rule WriteLocked = Any<All<Is<kOnlineMode, 1>, Is<kWriteProtect, 1>>,
                                 All<Is<kOnlineMode, 0>, Is<kWriteProtectOffline, 1>>>;

// Either of the two Extended_Functions values 1 or 2 shows the drift items.
constexpr Rule DriftSettings = Any<Is<kExtendedFunctions, 1>, Is<kExtendedFunctions, 2>>;

// Channel-specific wrappers over TypeIn, so a rule names the sensor-type variable and the group
// once.
template <const char* kType>
constexpr Rule Resistance = TypeIn<kType, IsResistanceWiredType>;
template <const char* kType>
constexpr Rule Thermocouple = TypeIn<kType, IsThermocoupleType>;
template <const char* kType>
constexpr Rule Temperature = TypeIn<kType, IsTemperatureType>;

// ---------------------------------------------------------------- rows

constexpr std::int32_t kMemberKind = -1;  // a member of the DTMData collection
// The collection GetCollection looks up in MemberRef for every Member row.
constexpr std::string_view kMemberCollection = "DTMData";

// One entry in a menu table. An empty group makes it a single item; a non-empty group makes it a
// group row whose name and kind are never read.
struct Row {
  std::string_view name;
  // Decides which reference AddRows builds: kMemberKind goes through MemberRef, every other kind
  // through NewRef.
  std::int32_t kind = host::kVariableKind;
  // Null means the row is always present; it is tested before anything else about the row is read.
  Rule when = nullptr;      // the item is present only while this holds
  // Null means the item is writable unless an enclosing group is read-only.
  Rule readOnly = nullptr;  // the item is read-only while this holds
  // Rows added in place of this one, flattened into the same menu, when the row's condition holds.
  std::span<const Row> group = {};
};

constexpr Row Var(std::string_view name, Rule when = nullptr) {
  return {name, host::kVariableKind, when};
}
// The read-only rule is Always, so the item is read-only whatever the engine values are.
constexpr Row ReadOnly(std::string_view name, Rule when = nullptr) {
  return {name, host::kVariableKind, when, Always};
}
// The rule comes first, so tables read as the lock followed by the item it locks.
constexpr Row LockedBy(Rule readOnly, std::string_view name) {
  return {name, host::kVariableKind, nullptr, readOnly};
}
constexpr Row Submenu(std::string_view name, Rule when = nullptr) {
  return {name, host::kMenuKind, when};
}
// Every method row in the tables is given Online, so methods are never listed offline.
constexpr Row Method(std::string_view name, Rule when) { return {name, host::kMethodKind, when}; }
// Members carry no presence condition; they are always listed.
constexpr Row Member(std::string_view name, Rule readOnly = nullptr) {
  return {name, kMemberKind, nullptr, readOnly};
}
// Name and kind stay empty and zero; AddRows recurses into the rows instead of creating an item.
constexpr Row Group(Rule when, std::span<const Row> rows) { return {{}, 0, when, nullptr, rows}; }
// Always present; its rule marks every row inside read-only when it holds, and a nested rule
// cannot lift that.
constexpr Row LockedGroup(Rule readOnly, std::span<const Row> rows) {
  return {{}, 0, nullptr, readOnly, rows};
}

// A menu's registration name, its label and its top-level rows; an empty label is used for the
// download and upload lists.
struct MenuRow {
  std::string_view name;
  std::string_view label;
  std::span<const Row> items;
};

// ---------------------------------------------------------------- menu contents

constexpr Row kConnectionMenu[] = {
    Member("TAG"),
    Member("ADDRESSNr", Always),
    Var("__QZV__DynAvailTime"),
    Var("__QZV__StaticAvailTime"),
    Var("__QZV__RefreshOnConnect"),
};

constexpr Row kHeader[] = {Var("KeyCode_Edit"), Var("loc_ne107")};
constexpr Row kDtmDiagnosisMenu[] = {Var("loc_ne107")};
// Shared by observe_menu and trend_menu, which therefore always list the same four values.
constexpr Row kDynamicValues[] = {Var("Out_Value"), Var("Value_0"), Var("Value_1"),
                                  Var("RJ_Value")};
constexpr Row kLockUnlockMenu[] = {Var("KeyCode_Edit"), Var("write_protect")};
constexpr Row kResetMenu[] = {Var("Preset")};
constexpr Row kSimulationMenu[] = {Var("Loop_Test"), Var("Loop_Test_Value")};
constexpr Row kDiagnosisMenu[] = {Var("device_status")};

// The offline root below drops Measured_Values and swaps the online service functions for the
// offline ones; Sensor2 appears in either only with DualSensor.
constexpr Row kRootMenuOnline[] = {
    Submenu("Measured_Values"), Submenu("Standard_Setup"),
    Submenu("Sensor1"),         Submenu("Sensor2", DualSensor),
    Submenu("Output_Menu"),     Submenu("Safety_Settings"),
    Submenu("Display"),         Submenu("Diagnosis"),
    Submenu("Identification"),  Submenu("Service_Functions_ONLINE"),
};

constexpr Row kRootMenuOffline[] = {
    Submenu("Standard_Setup"), Submenu("Sensor1"),         Submenu("Sensor2", DualSensor),
    Submenu("Output_Menu"),    Submenu("Safety_Settings"), Submenu("Display"),
    Submenu("Diagnosis"),      Submenu("Identification"),  Submenu("Service_Functions_OFFLINE"),
};

// All six are read-only; Value_1 also needs DualSensor.
constexpr Row kMeasuredValues[] = {
    ReadOnly("Out_Value"), ReadOnly("Out_Value_4_20"),      ReadOnly("Out_Value_Percent"),
    ReadOnly("Value_0"),   ReadOnly("Value_1", DualSensor), ReadOnly("RJ_Value"),
};

// The local channel setting is listed only offline; Temperature_Threshold only while PV_Mode is
// 16.
constexpr Row kStandardSetup[] = {
    Var("QZVsingleStorage__Channels_LOCAL", Offline),
    Var("Function_Mode"),
    Var("PV_Mode", DualSensor),
    Var("Temperature_Threshold", Is<kPvMode, 16>),
    Var("PV_Unit"),
};

// The two sensor inputs: the same items and rules, each channel with its own variables.
struct Channel {
  // These three are C strings pointing at the kSensortype/kConnection/kRjMode arrays, because Is
  // and TypeIn take them as template pointer arguments.
  const char* type;  // the variables its conditions read
  const char* connection;
  const char* rjMode;
  std::string_view value, unit, twoWire, rjFixed, bias, serial, special;
  std::string_view cvdR0, cvdA, cvdB, cvdC;
  // Five polynomial coefficients, indices 0 to 4.
  std::string_view coeff[5];
  // Sensor 1 uses 32, sensor 2 uses 0; tested by the download list's unit group.
  int unitPvMode;  // the PV mode under which the download list carries the channel's unit
};

constexpr Channel kSensor1Channel{
    .type = kSensortype0,
    .connection = kConnection0,
    .rjMode = kRjMode0,
    .value = "Value_0",
    .unit = "unit_0",
    .twoWire = "Two_Wire_Comp_0",
    .rjFixed = "RJ_Fixed_Value_0",
    .bias = "Bias_0",
    .serial = "SV1_Serial_No",
    .special = "special_linearization_1",
    .cvdR0 = "SV1_CalVanDusen_R0",
    .cvdA = "SV1_CalVanDusen_A",
    .cvdB = "SV1_CalVanDusen_B",
    .cvdC = "SV1_CalVanDusen_C",
    .coeff = {"SV1_Coeff_x0", "SV1_Coeff_x1", "SV1_Coeff_x2", "SV1_Coeff_x3", "SV1_Coeff_x4"},
    .unitPvMode = 32};
constexpr Channel kSensor2Channel{
    .type = kSensortype1,
    .connection = kConnection1,
    .rjMode = kRjMode1,
    .value = "Value_1",
    .unit = "Unit_1",
    .twoWire = "Two_Wire_Comp_1",
    .rjFixed = "RJ_Fixed_Value_1",
    .bias = "Bias_1",
    .serial = "SV2_Serial_No",
    .special = "special_linearization_2",
    .cvdR0 = "SV2_CalVanDusen_R0",
    .cvdA = "SV2_CalVanDusen_A",
    .cvdB = "SV2_CalVanDusen_B",
    .cvdC = "SV2_CalVanDusen_C",
    .coeff = {"SV2_Coeff_x0", "SV2_Coeff_x1", "SV2_Coeff_x2", "SV2_Coeff_x3", "SV2_Coeff_x4"},
    .unitPvMode = 0};

// Sensor-type 240 selects the polynomial coefficients; 3 selects the Callendar-Van Dusen
// constants.
template <const Channel& c>
constexpr Rule Polynomial = Is<c.type, 240>;
template <const Channel& c>
constexpr Rule CallendarVanDusen = Is<c.type, 3>;

// One table per channel, instantiated from the Channel constant so both sensors get identical
// rules on their own variables.
template <const Channel& c>
constexpr Row kSensorMenu[] = {
    Var(c.value),
    Var(c.unit),
    Var(c.type),
    Var(c.connection, Resistance<c.type>),
    Var(c.twoWire, All<Resistance<c.type>, Is<c.connection, 0>>),
    Var(c.rjMode, Thermocouple<c.type>),
    Var(c.rjFixed, All<Is<c.rjMode, 3>, Thermocouple<c.type>>),
    Var(c.bias),
    Var(c.serial),
    Submenu(c.special, Any<Polynomial<c>, CallendarVanDusen<c>>),
};

// Each row shows only when the channel's type matches its linearization, so at most one of the two
// sets is ever listed.
template <const Channel& c>
constexpr Row kSpecialLinearization[] = {
    Var(c.cvdR0, CallendarVanDusen<c>), Var(c.cvdA, CallendarVanDusen<c>),
    Var(c.cvdB, CallendarVanDusen<c>),  Var(c.cvdC, CallendarVanDusen<c>),
    Var(c.coeff[0], Polynomial<c>),     Var(c.coeff[1], Polynomial<c>),
    Var(c.coeff[2], Polynomial<c>),     Var(c.coeff[3], Polynomial<c>),
    Var(c.coeff[4], Polynomial<c>),
};

// Sensor 1's table is used directly; sensor 2's is wrapped so that without DualSensor the menu
// lists nothing.
constexpr Row kSensor2[] = {Group(DualSensor, kSensorMenu<kSensor2Channel>)};
constexpr Row kSpecialLinearization2[] = {
    Group(DualSensor, kSpecialLinearization<kSensor2Channel>)};

constexpr Row kOutputMenu[] = {Submenu("Output"), Submenu("hart_output_menu")};

constexpr Row kOutput[] = {
    Var("Out_Range_Low"),      Var("Out_Range_High"),      Var("sensor_lower_limit"),
    Var("sensor_upper_limit"), Var("sensor_minimum_span"), Var("Out_Mode"),
    Var("Out_Damping"),
};

// response_preambles becomes read-only under the write lock; polling_address is read-only always.
constexpr Row kHartOutputMenu[] = {
    Var("input_transfer_function"),
    LockedBy(WriteLocked, "response_preambles"),
    ReadOnly("polling_address"),
};

constexpr Row kDriftItems[] = {Var("Drift_Underusage"), Var("Drift_Alert_Value")};

// Drift items are flattened into this menu in place of the group when DriftSettings holds.
constexpr Row kSafetySettings[] = {
    Var("Extended_Functions", DualSensor),
    Group(DriftSettings, kDriftItems),
    Var("Error_Mode"),
    Var("Hi_Alarm_Output", Is<kErrorMode, 1>),
    Var("Failure_Tolerance"),
    Var("Alarm_Ambient_Temp"),
    Var("Corrosion_Detection"),
    Var("Out_Of_Range_Alarm"),
    Var("Filter_50_60_Hz"),
};

constexpr Row kDisplay[] = {Var("Display_Mode"), Var("Display_PV_Text"), Var("Decimal_Places"),
                            Var("Display_Time")};

// Both reset methods appear only online; Status_1 only with two sensors.
constexpr Row kDiagnosis[] = {
    Var("DeviceStatus_command231"),
    Var("StatusInformation_command231"),
    ReadOnly("Last_Diagnostic1"),
    Method("ST_Method_ResetLastDiagnostic", Online),
    Var("Status_0"),
    Var("Status_1", DualSensor),
    ReadOnly("Configuration_Changed"),
    Method("HO_Method_ResetConfigChanged_1", Online),
    Var("static_revision"),
    Submenu("MinMaxValues"),
};

// The sensor 2 indicators need DualSensor; the reset method needs Online.
constexpr Row kMinMaxValues[] = {
    ReadOnly("Max_Indicator_0"),
    ReadOnly("Min_Indicator_0"),
    ReadOnly("Max_Indicator_1", DualSensor),
    ReadOnly("Min_Indicator_1", DualSensor),
    Method("ST_Method_ResetSensorMinMaxValues_1", Online),
    Var("RJ_Max_Indicator"),
    Var("RJ_Min_Indicator"),
};

constexpr Row kIdentification[] = {Submenu("Measuring_Point"), Submenu("Device")};

constexpr Row kMeasuringPointItems[] = {Var("tag"), Var("descriptor"), Var("message")};
// The group has no presence condition, so the three items always show, all read-only under the
// write lock.
constexpr Row kMeasuringPoint[] = {LockedGroup(WriteLocked, kMeasuringPointItems)};

constexpr Row kDevice[] = {
    Var("Serial_No"),
    Var("Software_Rev"),
    Var("Hardware_Rev"),
    Var("manufacturer_id"),
    Var("device_type"),
    Var("transmitter_revision"),
    LockedBy(WriteLocked, "date"),
    Var("hardware_revision"),
};

// The online variant reads the device's key code and lock and adds the preset method; the offline
// one below uses the data set's copies.
constexpr Row kServiceFunctionsOnline[] = {
    Var("KeyCode_Edit"), Var("write_protect"),   Method("Method_Preset", Online),
    Var("Loop_Test"),    Var("Loop_Test_Value"), Var("Trim_4mA"),
    Var("Trim_20mA"),
};

constexpr Row kServiceFunctionsOffline[] = {
    Var("__QZVsingleStorage_KeyCode_Edit_offline"),
    Var("__QZVsingleStorage_write_protect_offline"),
    Var("Loop_Test"),
    Var("Loop_Test_Value"),
    Var("Trim_4mA"),
    Var("Trim_20mA"),
};

// ---------------------------------------------------------------- the download list
// Written in this order: the download flag, the operating mode and PV unit, then each sensor's
// type before its unit, connection, reference junction and linearization, then the output.

// One channel's settings: its type first, then unit, connection, junction and linearization.
// The unit is tested against the PV mode first and against the sensor type only when the
// mode matches.
template <const Channel& c>
constexpr Row kUnitDownload[] = {Var(c.unit, Temperature<c.type>)};

// The channel's type is written before every setting whose condition reads it. The unit group
// tests PV_Mode first; only when it equals unitPvMode is the type read for the Temperature test.
// Example: sensor 1 with PV_Mode 32 and a temperature type writes unit_0; with PV_Mode 16 unit_0
// is left out and the type is not consulted for it.
template <const Channel& c>
constexpr Row kSensorDownload[] = {
    Var(c.type),
    Group(Is<kPvMode, c.unitPvMode>, kUnitDownload<c>),
    Var(c.connection, Resistance<c.type>),
    Var(c.twoWire, All<Resistance<c.type>, Is<c.connection, 0>>),
    Var(c.rjMode, Thermocouple<c.type>),
    Var(c.rjFixed, All<Thermocouple<c.type>, Is<c.rjMode, 3>>),
    Var(c.bias),
    Var(c.serial),
    Var(c.coeff[0], Polynomial<c>),
    Var(c.coeff[1], Polynomial<c>),
    Var(c.coeff[2], Polynomial<c>),
    Var(c.coeff[3], Polynomial<c>),
    Var(c.coeff[4], Polynomial<c>),
    Var(c.cvdA, CallendarVanDusen<c>),
    Var(c.cvdB, CallendarVanDusen<c>),
    Var(c.cvdC, CallendarVanDusen<c>),
    Var(c.cvdR0, CallendarVanDusen<c>),
};

constexpr Row kDriftDownload[] = {Var("Drift_Underusage"), Var("Drift_Alert_Value")};
// Listed only while polling_address is 0.
constexpr Row kTrimDownload[] = {Var("Trim_4mA"), Var("Trim_20mA")};

// Without a condition of its own; the enclosing DualSensor group decides whether any of it,
// including Extended_Functions and drift, is written.
constexpr Row kSecondSensorDownload[] = {
    Group(nullptr, kSensorDownload<kSensor2Channel>),
    Var("Extended_Functions"),
    Group(DriftSettings, kDriftDownload),
};

// Wrapped whole in the write_protect 0 group. With every condition true this flattens to 64 items:
// 5 mode rows, 17 for sensor 1, 20 for the second sensor set, 5 output rows, 2 trims, 7 safety, 4
// display and 4 identification.
constexpr Row kDownloadItems[] = {
    Var("download_flag"),
    Var("Function_Mode"),
    Var("PV_Mode"),
    Var("Temperature_Threshold", Is<kPvMode, 16>),
    Var("PV_Unit"),
    Group(nullptr, kSensorDownload<kSensor1Channel>),
    Group(DualSensor, kSecondSensorDownload),
    Var("Out_Range_Low"),
    Var("Out_Range_High"),
    Var("Out_Mode"),
    Var("Out_Damping"),
    Var("response_preambles"),
    Group(Is<kPollingAddress, 0>, kTrimDownload),
    Var("Error_Mode"),
    Var("Hi_Alarm_Output", Is<kErrorMode, 1>),
    Var("Failure_Tolerance"),
    Var("Alarm_Ambient_Temp"),
    Var("Corrosion_Detection"),
    Var("Out_Of_Range_Alarm"),
    Var("Filter_50_60_Hz"),
    Var("Display_Mode"),
    Var("Display_PV_Text"),
    Var("Decimal_Places"),
    Var("Display_Time"),
    Var("tag"),
    Var("descriptor"),
    Var("message"),
    Var("date"),
};

// Nothing is downloaded into a write-protected device.
constexpr Row kDownloadVariables[] = {Group(Is<kWriteProtect, 0>, kDownloadItems)};

// ---------------------------------------------------------------- the upload list

constexpr Row kUploadVariables[] = {
    Var("QZVsingleStorage__Channels_LOCAL"),
    Var("Out_Value"),
    Var("Out_Value_4_20"),
    Var("Out_Value_Percent"),
    Var("Value_0"),
    Var("Value_1"),
    Var("RJ_Value"),
    Var("rj_unit"),
    Var("Function_Mode"),
    Var("PV_Mode"),
    Var("Temperature_Threshold"),
    Var("PV_Unit"),
    Var("unit_0"),
    Var("Sensortype_0"),
    Var("Sensor_Connection_0"),
    Var("Two_Wire_Comp_0"),
    Var("RJ_Mode_0"),
    Var("RJ_Fixed_Value_0"),
    Var("Bias_0"),
    Var("Unit_1"),
    Var("Sensortype_1"),
    Var("Sensor_Connection_1"),
    Var("Two_Wire_Comp_1"),
    Var("RJ_Mode_1"),
    Var("RJ_Fixed_Value_1"),
    Var("Bias_1"),
    Var("SV1_Serial_No"),
    Var("SV1_Coeff_x0"),
    Var("SV1_Coeff_x1"),
    Var("SV1_Coeff_x2"),
    Var("SV1_Coeff_x3"),
    Var("SV1_Coeff_x4"),
    Var("SV1_CalVanDusen_A"),
    Var("SV1_CalVanDusen_B"),
    Var("SV1_CalVanDusen_C"),
    Var("SV1_CalVanDusen_R0"),
    Var("SV2_Serial_No"),
    Var("SV2_Coeff_x0"),
    Var("SV2_Coeff_x1"),
    Var("SV2_Coeff_x2"),
    Var("SV2_Coeff_x3"),
    Var("SV2_Coeff_x4"),
    Var("SV2_CalVanDusen_A"),
    Var("SV2_CalVanDusen_B"),
    Var("SV2_CalVanDusen_C"),
    Var("SV2_CalVanDusen_R0"),
    Var("Out_Range_Low"),
    Var("Out_Range_High"),
    Var("sensor_lower_limit"),
    Var("sensor_upper_limit"),
    Var("sensor_minimum_span"),
    Var("Out_Mode"),
    Var("Out_Damping"),
    Var("input_transfer_function"),
    Var("response_preambles"),
    Var("polling_address"),
    Var("Extended_Functions"),
    Var("Drift_Underusage"),
    Var("Drift_Alert_Value"),
    Var("Error_Mode"),
    Var("Hi_Alarm_Output"),
    Var("Failure_Tolerance"),
    Var("Alarm_Ambient_Temp"),
    Var("Corrosion_Detection"),
    Var("Out_Of_Range_Alarm"),
    Var("Filter_50_60_Hz"),
    Var("Display_Mode"),
    Var("Display_PV_Text"),
    Var("Decimal_Places"),
    Var("Display_Time"),
    Var("DeviceStatus_command231"),
    Var("StatusInformation_command231"),
    Var("Last_Diagnostic1"),
    Var("Status_0"),
    Var("Status_1"),
    Var("Configuration_Changed"),
    Var("static_revision"),
    Var("Max_Indicator_0"),
    Var("Min_Indicator_0"),
    Var("Max_Indicator_1"),
    Var("Min_Indicator_1"),
    Var("RJ_Max_Indicator"),
    Var("RJ_Min_Indicator"),
    Var("tag"),
    Var("descriptor"),
    Var("message"),
    Var("Serial_No"),
    Var("Software_Rev"),
    Var("Hardware_Rev"),
    Var("manufacturer_id"),
    Var("device_type"),
    Var("transmitter_revision"),
    Var("date"),
    Var("hardware_revision"),
    Var("Loop_Test"),
    Var("Loop_Test_Value"),
    Var("Trim_4mA"),
    Var("Trim_20mA"),
    Var("write_protect"),
    Var("Channels"),
    Var("__QZVsingleStorage_write_protect_offline"),
    Var("sensortype_0_old"),
    Var("sensortype_1_old"),
    Var("pv_mode_old"),
    Var("pv_unit_old"),
    Var("unit_0_old"),
    Var("unit_1_old"),
    Var("function_mode_old"),
    Var("sensor_1_min_span_local"),
    Var("min_sensor_1_range_local"),
    Var("max_sensor_1_range_local"),
    Var("sensor_0_min_span_local"),
    Var("min_sensor_0_range_local"),
    Var("max_sensor_0_range_local"),
};

// ---------------------------------------------------------------- the menus, in registration order

constexpr MenuRow kMenus[] = {
    {"__QZV__connection_menu", "Communication|de|Kommunikation", kConnectionMenu},
    {"HEADER", "KTR510", kHeader},
    {"DTM_DIAGNOSIS_MENU", "Instrument health status|de|Gerätestatus", kDtmDiagnosisMenu},
    {"observe_menu", "Dynamic Variables|de|Beobachten", kDynamicValues},
    {"trend_menu", "Process Trend|de|Trenddarstellung", kDynamicValues},
    {"lock_unlock_menu", "Lock/Unlock|de|Sperren/Freigeben", kLockUnlockMenu},
    {"reset_menu", "Reset|de|Zurücksetzen", kResetMenu},
    {"simulation_menu", "Simulation|de|Simulation", kSimulationMenu},
    {"diagnosis_menu", "Diagnosis|de|Diagnose", kDiagnosisMenu},
    {"root_menu_ONLINE", "KTR520", kRootMenuOnline},
    {"root_menu_OFFLINE", "KTR520", kRootMenuOffline},
    {"Measured_Values", "Measured values|de|Messwerte", kMeasuredValues},
    {"Standard_Setup", "Standard set-up|de|Standardeinstellung", kStandardSetup},
    {"Sensor1", "Sensor 1|de|Sensor 1", kSensorMenu<kSensor1Channel>},
    {"special_linearization_1", "Special linearization 1|de|Spezielle Linearization 1",
     kSpecialLinearization<kSensor1Channel>},
    {"Sensor2", "Sensor 2|de|Sensor 2", kSensor2},
    {"special_linearization_2", "Special linearization 2|de|Spezielle Linearization 2",
     kSpecialLinearization2},
    {"Output_Menu", "Output|de|Ausgang", kOutputMenu},
    {"Output", "Output|de|Ausgang", kOutput},
    {"hart_output_menu", "HART output|de|HART Ausgang", kHartOutputMenu},
    {"Safety_Settings", "Safety settings|de|Sicherheit", kSafetySettings},
    {"Display", "Display|de|Anzeige", kDisplay},
    {"Diagnosis", "Diagnostics|de|Diagnose", kDiagnosis},
    {"MinMaxValues", "Min-/Max- values|de|Min-/Max- Werte", kMinMaxValues},
    {"Identification", "Identification|de|Identifizierung", kIdentification},
    {"Measuring_Point", "Measuring point|de|Messstelle", kMeasuringPoint},
    {"Device", "Device info|de|Geräteinformationen", kDevice},
    {"Service_Functions_ONLINE", "Service functions|de|Servicefunktionen", kServiceFunctionsOnline},
    {"Service_Functions_OFFLINE", "Service functions|de|Servicefunktionen",
     kServiceFunctionsOffline},
    {"download_variables", "", kDownloadVariables},
    {"upload_variables", "", kUploadVariables},
};

// Names in kMenus order, so a name's position here is the index Describe receives for it.
constexpr auto kMenuNames = [] {
  std::array<std::string_view, std::size(kMenus)> names{};
  for (std::size_t i = 0; i < names.size(); ++i) names[i] = kMenus[i].name;
  return names;
}();

// Items a menu can hold when every condition is true.
constexpr std::size_t MostItems(std::span<const Row> rows) {
  // A row counts as one item exactly when its group is empty, the same test AddRows uses.
  std::size_t n = 0;
  // Recursion counts a group row by its contents, ignoring all conditions.
  for (const Row& row : rows) n += row.group.empty() ? 1 : MostItems(row.group);
  return n;
}
// These checks stop the build if a menu is added or removed or a download or upload row changes.
static_assert(std::size(kMenus) == 31);
static_assert(MostItems(kUploadVariables) == 114);
static_assert(MostItems(kDownloadVariables) == 64);

// ---------------------------------------------------------------- the template

// An engine object the component goes on to use; a lookup that found nothing is an error
// raised to the engine.
template <class T>
T& Found(const host::Ptr<T>& p, std::string_view what) {
  // The error code raised when a lookup result is null.
  constexpr std::int32_t kObjectNotSet = -2146828197;  // 0x800A005B
  // Only the null case is handled here; a found object is returned by reference.
  if (!p) {
    throw host::HostError(kObjectNotSet, frame::kLibrarySource,
                          "Object not set: " + std::string(what));
  }
  return *p;
}

// The reference of a DTMData member, as the engine resolves it.
host::Ptr<host::ItemRef> MemberRef(const Context& ctx, std::string_view member) {
  // Resolves in four steps: the DTMData collection, its entry, the entry's member target, then the
  // named member; each null result is raised with a message naming the step that failed. The
  // lookup is repeated for every member row on every describe.
  auto collection = ctx.kernel.GetCollection(NewRef(ctx, kMemberCollection, host::kCollectionKind));
  auto entry = Found(collection, "collection DTMData").Entry();
  auto target = Found(entry, "entry of DTMData").MemberTarget();
  auto found = ctx.kernel.GetMember(target, std::string(member));
  return Found(found, "member " + std::string(member) + " of DTMData").Ref();
}

// Flattens rows into one menu. readOnly is what enclosing groups impose; a row is read-only if any
// enclosing group's rule or its own rule held.
void AddRows(const Context& ctx, host::Menu& menu, std::span<const Row> rows, bool readOnly) {
  for (const Row& row : rows) {
    // A false condition skips the row before its read-only rule, or anything inside its group, is
    // read.
    if (row.when && !row.when(ctx)) continue;
    if (!row.group.empty()) {
      // Evaluated even when an enclosing group is already read-only, so its variables are still
      // read.
      const bool groupReadOnly = row.readOnly && row.readOnly(ctx);
      AddRows(ctx, menu, row.group, readOnly || groupReadOnly);
      continue;
    }
    // Items are created only for rows that passed their condition, in table order.
    auto item = ctx.model.CreateMenuItem();
    item->SetRef(row.kind == kMemberKind ? MemberRef(ctx, row.name)
                                         : NewRef(ctx, row.name, row.kind));
    // For an item row, its own rule runs after the reference is built, so a failed member lookup
    // raises before this rule is read.
    const bool itemReadOnly = row.readOnly && row.readOnly(ctx);
    // Qualifier 1 set to kTrue (-1, the engine's 16-bit true) is the read-only mark; writable
    // items get no qualifier call at all.
    if (readOnly || itemReadOnly) item->SetQualifier(1, host::kTrue);
    menu.Items()->Add(item, 0, 0);
  }
}

// index must be a position in kMenus, as kMenuNames supplies. The label is set, a new item list
// installed, then the rows are evaluated against the engine's values at this call.
void Describe(std::size_t index, const Context& ctx, host::Menu& menu) {
  const MenuRow& m = kMenus[index];
  menu.SetLabel(std::string(m.label));
  // The rows are added to this fresh list, not to any list the menu held before.
  menu.SetItems(ctx.model.CreateMenuItemList());
  AddRows(ctx, menu, m.items, false);
}

}  // namespace

// Built on the first call and returned thereafter; C++ runs this static initialisation once even
// if first calls overlap.
const ItemCatalogue<host::Menu>& Menus() {
  static const ItemCatalogue<host::Menu> c{kMenuNames, Describe};
  return c;
}

}  // namespace ktr
