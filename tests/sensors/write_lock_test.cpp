// Handling of the sensor, output and calibration variables: the write lock in every online
// mode and protection combination, the further read-only conditions, and fixed handling.
#include "sensors/sensor_fixture.h"

namespace sensortest {
namespace {

// Read-only exactly while the write lock holds (given the further conditions are met).
const std::vector<std::string> kWriteLocked{
    "Channels", "Function_Mode", "PV_Mode", "PV_Unit", "Sensortype_0", "Sensortype_1",
    "Sensor_Connection_0", "Sensor_Connection_1", "RJ_Mode_0", "RJ_Mode_1", "RJ_Fixed_Value_0",
    "RJ_Fixed_Value_1", "Two_Wire_Comp_0", "Two_Wire_Comp_1",
    // calibration
    "Bias_0", "Bias_1", "SV1_Serial_No", "SV2_Serial_No", "SV1_Coeff_x0", "SV1_Coeff_x1",
    "SV1_Coeff_x2", "SV1_Coeff_x3", "SV1_Coeff_x4", "SV2_Coeff_x0", "SV2_Coeff_x1", "SV2_Coeff_x2",
    "SV2_Coeff_x3", "SV2_Coeff_x4", "SV1_CalVanDusen_A", "SV1_CalVanDusen_B", "SV1_CalVanDusen_C",
    "SV1_CalVanDusen_R0", "SV2_CalVanDusen_A", "SV2_CalVanDusen_B", "SV2_CalVanDusen_C",
    "SV2_CalVanDusen_R0", "Max_Indicator_0", "Min_Indicator_0", "Max_Indicator_1",
    "Min_Indicator_1",
    // output
    "Out_Range_Low", "Out_Range_High", "Out_Mode", "Out_Damping", "Error_Mode", "Hi_Alarm_Output",
    "Out_Of_Range_Alarm", "Loop_Test", "Loop_Test_Value", "Trim_4mA", "Trim_20mA", "Preset"};

// Read-only under every online mode and flag combination in the WriteLock rows.
const std::vector<std::string> kAlwaysReadOnly{"Out_Value",
                                               "Out_Value_4_20",
                                               "Out_Value_Percent",
                                               "sensor_minimum_span",
                                               "sensor_lower_limit",
                                               "sensor_upper_limit",
                                               "input_transfer_function",
                                               "rj_unit",
                                               "Value_0",
                                               "Value_1",
                                               "Status_0",
                                               "Status_1",
                                               "min_sensor_0_range_local",
                                               "max_sensor_0_range_local",
                                               "sensor_0_min_span_local",
                                               "min_sensor_1_range_local",
                                               "max_sensor_1_range_local",
                                               "sensor_1_min_span_local"};

// Writable under every combination, even while the lock holds.
const std::vector<std::string> kAlwaysWritable{"KeyCode_Edit", "nul_unit"};

// The online mode, the device's write_protect flag and the data set's offline flag, and whether
// the kWriteLocked group is expected to be read-only.
struct LockCase {
  std::int32_t onlineMode;
  std::int32_t writeProtect;
  std::int32_t offlineProtect;
  bool locked;
};

class WriteLock : public SensorTest, public ::testing::WithParamInterface<LockCase> {};

TEST_P(WriteLock, FollowsTheDeviceFlagOnlineAndTheDataSetFlagOffline) {
  const auto& c = GetParam();
  // Channels is set to 1 because 0 would make Function_Mode read-only regardless of the lock (see
  // OneChannelDeviceFixesTheFunctionMode).
  Set({{"__QZV__OnlineMode", I(c.onlineMode)},
       {"write_protect", I(c.writeProtect)},
       {"__QZVsingleStorage_write_protect_offline", I(c.offlineProtect)},
       {"Channels", I(1)}});
  // Every kWriteLocked variable must flip with the expected lock state, and no other condition may
  // interfere in these rows.
  for (const auto& name : kWriteLocked) EXPECT_EQ(Writable(name), !c.locked) << name;
  for (const auto& name : kAlwaysReadOnly) EXPECT_FALSE(Writable(name)) << name;
  for (const auto& name : kAlwaysWritable) EXPECT_TRUE(Writable(name)) << name;
  // The sensor units: each editable only in its own PV mode, and then only without the lock.
  Set({{"PV_Mode", I(32)}});
  // Under mode 32 only unit_0 can be writable, and even then only without the lock; mode 0 is the
  // mirror image.
  EXPECT_EQ(Writable("unit_0"), !c.locked);
  EXPECT_FALSE(Writable("Unit_1"));
  Set({{"PV_Mode", I(0)}});
  EXPECT_FALSE(Writable("unit_0"));
  EXPECT_EQ(Writable("Unit_1"), !c.locked);
}

// Read across the rows: mode 0 locks on the offline flag alone, mode 1 locks on write_protect
// alone, and mode 2 never locks.
INSTANTIATE_TEST_SUITE_P(Combinations, WriteLock,
                         ::testing::Values(LockCase{0, 0, 0, false}, LockCase{0, 1, 0, false},
                                           LockCase{0, 0, 1, true}, LockCase{0, 1, 1, true},
                                           LockCase{1, 0, 0, false}, LockCase{1, 1, 0, true},
                                           LockCase{1, 0, 1, false}, LockCase{1, 1, 1, true},
                                           // online synchronous: neither flag locks
                                           LockCase{2, 1, 1, false}, LockCase{2, 0, 1, false},
                                           LockCase{2, 1, 0, false}));

TEST_F(SensorTest, OneChannelDeviceFixesTheFunctionMode) {
  // Zero channels makes Function_Mode read-only, while one or two channels leave it writable.
  for (auto [channels, writable] : {std::pair{0, false}, std::pair{1, true}, std::pair{2, true}}) {
    Set({{"Channels", I(channels)}});
    EXPECT_EQ(Writable("Function_Mode"), writable) << channels;
  }
  EXPECT_TRUE(Writable("PV_Mode"));  // the channel count locks nothing else
}

TEST_F(SensorTest, MultidropAddressLocksLoopTestAndTrimOnly) {
  const char* kLoop[] = {"Loop_Test", "Loop_Test_Value", "Trim_4mA", "Trim_20mA"};
  // Any nonzero polling address (5 here) locks the four loop items. Damping and range stay
  // writable, and address 0 frees the four again.
  Set({{"polling_address", I(5)}});
  for (const char* name : kLoop) EXPECT_FALSE(Writable(name)) << name;
  EXPECT_TRUE(Writable("Out_Damping"));
  EXPECT_TRUE(Writable("Out_Range_Low"));
  Set({{"polling_address", I(0)}});
  for (const char* name : kLoop) EXPECT_TRUE(Writable(name)) << name;
}

// Every variable is described from an empty data set, starts the handling from cleared flags
// and ends readable.
TEST_F(SensorTest, EveryVariableDescribesFromAnEmptyDataSet) {
  // Walks the three lists of variables the fixture provides; each must come back with a label,
  // help text, a type code and be readable.
  for (const auto* list : {&kSensorChannelVariables, &kOutputVariables, &kCalibrationVariables}) {
    for (const auto& name : *list) {
      auto v = Describe(name);
      EXPECT_TRUE(v->label.has_value()) << name;
      EXPECT_TRUE(v->help.has_value()) << name;
      EXPECT_TRUE(v->readable) << name;
      EXPECT_TRUE(v->typeInfo->typeCode.has_value()) << name;
    }
  }
  // A fixed total of 74, so adding or dropping a variable from a list fails here as well.
  EXPECT_EQ(kSensorChannelVariables.size() + kOutputVariables.size() + kCalibrationVariables.size(),
            74u);
}

}  // namespace
}  // namespace sensortest
