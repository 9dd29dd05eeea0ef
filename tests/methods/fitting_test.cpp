// The channel and sensor-type fitting methods on an offline data set.
#include "methods/method_fixture.h"

namespace methods_test {
namespace {

using Values = std::map<std::string, double>;

// One fitting run. given overrides kConsistent, expected overrides given, and saves is the exact
// number of saves required, where 0 means the method must not save at all.
struct FitCase {
  std::string title;
  std::string method;
  Values given;
  Values expected;  // values after the run; names not listed keep what was given
  int saves;
};

// A data set where nothing differs from the snapshot.
const Values kConsistent{
    {"__QZV__OnlineMode", 0},
    {"Channels", 1},
    {"Function_Mode", 1},
    {"PV_Mode", 4},
    {"PV_Unit", 32},
    {"Sensortype_0", 12},
    {"Sensortype_1", 12},
    {"unit_0", 32},
    {"Unit_1", 32},
    {"rj_unit", 32},
    {"Sensor_Connection_0", 1},
    {"Sensor_Connection_1", 1},
    {"pv_mode_old", 4},
    {"pv_unit_old", 32},
    {"sensortype_0_old", 12},
    {"sensortype_1_old", 12},
    {"unit_0_old", 32},
    {"unit_1_old", 32},
    {"function_mode_old", 1},
    {"QZVsingleStorage__Channels_LOCAL", 1},
};

class Fitting : public MethodTest, public ::testing::WithParamInterface<FitCase> {};

// Every name in the merged data set is checked after the run, so any write a case does not list
// fails it.
TEST_P(Fitting, KeepsTheConfigurationConsistent) {
  const FitCase& c = GetParam();
  Values given = kConsistent;
  // An override replaces a consistent value, so each listed name is the only difference it
  // introduces against the snapshot.
  for (const auto& [name, value] : c.given) given[name] = value;
  SetAll(given);

  auto run = Run(c.method);

  EXPECT_EQ(run.saves, c.saves);
  // Every case here expects no device command, including the rows run with an online mode.
  EXPECT_TRUE(run.commands.empty());
  // Expected starts as the full given set, which requires every unlisted name to keep its given
  // value.
  Values expected = given;
  for (const auto& [name, value] : c.expected) expected[name] = value;
  for (const auto& [name, value] : expected) EXPECT_EQ(Get(name), value) << name;
}

// post_edit_function_mode with __QZV__OnlineMode 1 or 2 changes nothing and does not save, and
// single_sens_offline in dual mode does not save either. The sensor-unit method sets unit_0 for
// PV_Mode 0, Unit_1 for 32, and both when Function_Mode is 0, each time with rj_unit. It changes
// nothing online or for PV_Mode 4 in dual mode. The key-code value 738 clears write protection and
// 1234 sets it.
INSTANTIATE_TEST_SUITE_P(
    Methods, Fitting,
    ::testing::Values(
        // channel count and function mode
        FitCase{"PostReadChannelsOnlySaves", "post_read_Channels", {}, {}, 1},
        FitCase{"PostEditChannels",
                "post_edit_Channels",
                {{"Channels", 0}},
                {{"QZVsingleStorage__Channels_LOCAL", 0}},
                1},
        FitCase{"PostEditChannelsLocal",
                "post_edit_Channels_LOCAL",
                {{"QZVsingleStorage__Channels_LOCAL", 0}},
                {{"Channels", 0}},
                1},
        FitCase{"OneChannelDevice",
                "one_channel_offline",
                {{"Channels", 0}},
                {{"Function_Mode", 0}, {"PV_Mode", 0}},
                1},
        FitCase{"TwoChannelDevice", "one_channel_offline", {}, {}, 1},
        FitCase{"SingleSensDualInput", "single_sens_offline", {}, {}, 0},
        FitCase{"SingleSensOffline",
                "single_sens_offline",
                {{"Function_Mode", 0}},
                {{"PV_Mode", 0}},
                1},
        FitCase{"FunctionModeOnline",
                "post_edit_function_mode",
                {{"__QZV__OnlineMode", 1}, {"Function_Mode", 0}},
                {},
                0},
        FitCase{"FunctionModeOnlineSynchronous",
                "post_edit_function_mode",
                {{"__QZV__OnlineMode", 2}, {"Function_Mode", 0}},
                {},
                0},
        FitCase{"FunctionModeSingle",
                "post_edit_function_mode",
                {{"Function_Mode", 0}},
                {{"PV_Mode", 0}},
                1},
        FitCase{"FunctionModeDual", "post_edit_function_mode", {}, {}, 1},
        // sensor units from the PV unit
        FitCase{"SensorUnitOnline",
                "fit_sensor_unit_to_pv_unit_offline",
                {{"__QZV__OnlineMode", 1}, {"PV_Mode", 0}, {"PV_Unit", 33}},
                {},
                1},
        FitCase{
            "SensorUnitUnchanged", "fit_sensor_unit_to_pv_unit_offline", {{"PV_Unit", 33}}, {}, 1},
        FitCase{"SensorUnitPvSensor1",
                "fit_sensor_unit_to_pv_unit_offline",
                {{"PV_Mode", 0}, {"PV_Unit", 33}},
                {{"unit_0", 33}, {"rj_unit", 33}},
                1},
        FitCase{"SensorUnitPvSensor2",
                "fit_sensor_unit_to_pv_unit_offline",
                {{"PV_Mode", 32}, {"PV_Unit", 33}},
                {{"Unit_1", 33}, {"rj_unit", 33}},
                1},
        FitCase{"SensorUnitBoth",
                "fit_sensor_unit_to_pv_unit_offline",
                {{"Function_Mode", 0}, {"PV_Unit", 35}},
                {{"unit_0", 35}, {"Unit_1", 35}, {"rj_unit", 35}},
                1},
        // sensor types from the PV unit
        FitCase{
            "TypesUnchangedSnapshot", "change_sensortypes_offline", {{"Sensortype_0", 129}}, {}, 1},
        FitCase{"TypesMillivoltPvSensor1",
                "change_sensortypes_offline",
                {{"PV_Unit", 36}, {"PV_Mode", 0}, {"Sensor_Connection_0", 2}},
                {{"Sensortype_0", 129}, {"pv_unit_old", 36}},
                1},
        FitCase{"TypesThermocoupleStays",
                "change_sensortypes_offline",
                {{"PV_Unit", 33}, {"Sensortype_0", 137}, {"Sensortype_1", 50}},
                {{"pv_unit_old", 33}},
                1},
        FitCase{"TypesTemperatureForBoth",
                "change_sensortypes_offline",
                {{"PV_Unit", 35},
                 {"Sensortype_0", 129},
                 {"Sensortype_1", 2},
                 {"Sensor_Connection_0", 2}},
                {{"Sensortype_0", 12},
                 {"Sensortype_1", 12},
                 {"Sensor_Connection_0", 1},
                 {"pv_unit_old", 35}},
                1},
        FitCase{"TypesOhmPvSensor2",
                "change_sensortypes_offline",
                {{"PV_Unit", 37},
                 {"PV_Mode", 32},
                 {"Sensortype_1", 137},
                 {"Sensortype_0", 129},
                 {"Sensor_Connection_0", 2}},
                {{"Sensortype_1", 1}, {"Sensor_Connection_0", 1}, {"pv_unit_old", 37}},
                1},
        FitCase{"TypesOhmKeepsOhmType",
                "change_sensortypes_offline",
                {{"PV_Unit", 37}, {"Sensortype_0", 2}, {"Sensortype_1", 1}},
                {{"pv_unit_old", 37}},
                1},
        FitCase{"TypesPvModeChangeOnly",
                "change_sensortypes_offline",
                {{"PV_Mode", 32}, {"Sensortype_1", 129}},
                {{"Sensortype_1", 12}},
                1},
        // PV mode from the sensor types
        FitCase{"PvModeDifferentQuantities",
                "post_edit_fit_pv_mode_to_sensortypes_offline",
                {{"Sensortype_1", 129}},
                {{"PV_Mode", 0}},
                1},
        FitCase{"PvModeBothThermocouples",
                "post_edit_fit_pv_mode_to_sensortypes_offline",
                {{"Sensortype_0", 137}, {"Sensortype_1", 131}},
                {},
                1},
        FitCase{"PvModeOhmAgainstMillivolt",
                "post_edit_fit_pv_mode_to_sensortypes_offline",
                {{"Sensortype_0", 1}, {"Sensortype_1", 129}, {"PV_Mode", 8}},
                {{"PV_Mode", 0}},
                1},
        FitCase{"PvModeSensor2Kept",
                "post_edit_fit_pv_mode_to_sensortypes_offline",
                {{"Sensortype_1", 129}, {"PV_Mode", 32}},
                {},
                1},
        FitCase{"PvModeUnclassifiedType",
                "post_edit_fit_pv_mode_to_sensortypes_offline",
                {{"Sensortype_0", 200}, {"Sensortype_1", 129}},
                {},
                1},
        FitCase{"PvModeNoTypeChange",
                "post_edit_fit_pv_mode_to_sensortypes_offline",
                {{"Sensortype_1", 129}, {"sensortype_1_old", 129}},
                {},
                1},
        // sensor 2 against a 4-wire sensor 1
        FitCase{"FourWireMovesResistanceSensor2",
                "post_edit_fit_SensorConnection_1_to_Sensortype_0_offline",
                {{"Sensor_Connection_0", 2},
                 {"Sensortype_1", 240},
                 {"Sensor_Connection_1", 0},
                 {"Unit_1", 37}},
                {{"Sensor_Connection_1", 1}, {"Sensortype_1", 137}, {"Unit_1", 32}},
                1},
        FitCase{"FourWireKeepsThermocouple",
                "post_edit_fit_SensorConnection_1_to_Sensortype_0_offline",
                {{"Sensor_Connection_0", 2},
                 {"Sensortype_1", 137},
                 {"Sensor_Connection_1", 0},
                 {"PV_Mode", 32},
                 {"PV_Unit", 35}},
                {{"PV_Unit", 32}},
                1},
        FitCase{"ThreeWireChangesNothing",
                "post_edit_fit_SensorConnection_1_to_Sensortype_0_offline",
                {{"Unit_1", 37}, {"PV_Mode", 32}, {"PV_Unit", 35}},
                {},
                1},
        // units from the sensor types
        FitCase{"Units0Temperature",
                "post_edit_fit_units_to_sensortype_0_offline",
                {{"Sensortype_0", 137}, {"PV_Unit", 37}, {"unit_0", 36}},
                {{"PV_Unit", 32}, {"unit_0", 32}},
                1},
        FitCase{"Units0TemperaturePvSensor2",
                "post_edit_fit_units_to_sensortype_0_offline",
                {{"Sensortype_0", 137}, {"PV_Unit", 37}, {"unit_0", 37}, {"PV_Mode", 32}},
                {{"unit_0", 32}},
                1},
        FitCase{"Units0Ohm",
                "post_edit_fit_units_to_sensortype_0_offline",
                {{"Sensortype_0", 2}},
                {{"PV_Unit", 37}, {"unit_0", 37}},
                1},
        FitCase{"Units0Millivolt",
                "post_edit_fit_units_to_sensortype_0_offline",
                {{"unit_0", 34}, {"Sensortype_0", 129}, {"sensortype_0_old", 129}},
                {{"PV_Unit", 36}, {"unit_0", 36}},
                1},
        FitCase{"Units0NothingChanged",
                "post_edit_fit_units_to_sensortype_0_offline",
                {{"Sensortype_0", 2}, {"sensortype_0_old", 2}},
                {},
                1},
        FitCase{"Units1MillivoltPvSensor1",
                "post_edit_fit_units_to_sensortype_1_offline",
                {{"Sensortype_1", 129}, {"PV_Mode", 0}},
                {{"Unit_1", 36}},
                1},
        FitCase{"Units1MillivoltPvBoth",
                "post_edit_fit_units_to_sensortype_1_offline",
                {{"Sensortype_1", 129}},
                {{"PV_Unit", 36}, {"Unit_1", 36}},
                1},
        FitCase{"Units1TemperatureKeepsTemperatureUnit",
                "post_edit_fit_units_to_sensortype_1_offline",
                {{"Sensortype_1", 137}, {"Unit_1", 34}, {"PV_Unit", 33}},
                {},
                1},
        // offline key code
        FitCase{"KeyCodeRelease",
                "post_edit_KeyCode_Edit_offline",
                {{"__QZVsingleStorage_KeyCode_Edit_offline", 738},
                 {"__QZVsingleStorage_write_protect_offline", 1}},
                {{"__QZVsingleStorage_write_protect_offline", 0}},
                1},
        FitCase{"KeyCodeOther",
                "post_edit_KeyCode_Edit_offline",
                {{"__QZVsingleStorage_KeyCode_Edit_offline", 1234},
                 {"__QZVsingleStorage_write_protect_offline", 0}},
                {{"__QZVsingleStorage_write_protect_offline", 1}},
                1}),
    [](const auto& p) { return p.param.title; });

// Online, single_sens_offline issues command 145 once and saves twice. Its only transmitter write
// is PV_Mode 0, and variable_array_index_write reads 18 afterwards.
TEST_F(MethodTest, SingleSensOnlineWritesThePvModeToTheDevice) {
  SetAll({{"__QZV__OnlineMode", 1}, {"Function_Mode", 0}, {"PV_Mode", 4}});
  auto run = Run("single_sens_offline");
  EXPECT_EQ(run.commands, std::vector<int>{145});
  EXPECT_EQ(run.saves, 2);
  // ASSERT ends the test here if the count is wrong, so writes[0] is never read from an empty
  // vector.
  ASSERT_EQ(transmitter_.writes.size(), 1u);
  EXPECT_EQ(transmitter_.writes[0].first, "PV_Mode");
  EXPECT_EQ(transmitter_.writes[0].second.AsDouble(), 0);
  EXPECT_EQ(Get("variable_array_index_write"), 18);
}

TEST_F(MethodTest, SingleSensOnlineFailureRunsTheAbortSequence) {
  SetAll({{"__QZV__OnlineMode", 1}, {"Function_Mode", 0}, {"PV_Mode", 4}});
  // Registers post_read_Channels as the abort sequence for single_sens_offline. Status 1 injected
  // for the first step then sends the run down that path, so both methods are run, in that order.
  engine_->SetAbortMethods("single_sens_offline", {"post_read_Channels"});
  engine_->InjectStepStatuses({1});
  auto run = Run("single_sens_offline");
  EXPECT_EQ(run.methodsRun,
            (std::vector<std::string>{"single_sens_offline", "post_read_Channels"}));
  // PV_Mode already reads 0 because the save comes before the failing command, and the abort
  // sequence leaves it that way.
  EXPECT_EQ(Get("PV_Mode"), 0) << "saved before the command";
}

}  // namespace
}  // namespace methods_test
