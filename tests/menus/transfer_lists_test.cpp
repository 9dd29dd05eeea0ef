// The upload and download lists: what the engine reads from and writes to the device.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "menus/menu_fixture.h"

namespace menutest {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// The download list when every condition holds, in download order.
const Names kFullDownload = {"download_flag",
                             "Function_Mode",
                             "PV_Mode",
                             "Temperature_Threshold",
                             "PV_Unit",
                             "Sensortype_0",
                             "unit_0",
                             "Sensor_Connection_0",
                             "Two_Wire_Comp_0",
                             "RJ_Mode_0",
                             "RJ_Fixed_Value_0",
                             "Bias_0",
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
                             "Sensortype_1",
                             "Unit_1",
                             "Sensor_Connection_1",
                             "Two_Wire_Comp_1",
                             "RJ_Mode_1",
                             "RJ_Fixed_Value_1",
                             "Bias_1",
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
                             "Extended_Functions",
                             "Drift_Underusage",
                             "Drift_Alert_Value",
                             "Out_Range_Low",
                             "Out_Range_High",
                             "Out_Mode",
                             "Out_Damping",
                             "response_preambles",
                             "Trim_4mA",
                             "Trim_20mA",
                             "Error_Mode",
                             "Hi_Alarm_Output",
                             "Failure_Tolerance",
                             "Alarm_Ambient_Temp",
                             "Corrosion_Detection",
                             "Out_Of_Range_Alarm",
                             "Filter_50_60_Hz",
                             "Display_Mode",
                             "Display_PV_Text",
                             "Decimal_Places",
                             "Display_Time",
                             "tag",
                             "descriptor",
                             "message",
                             "date"};

// Builds the expected download list for one data set: the names of `all` in their own order with
// every name in `left` dropped. Names in `left` that `all` lacks change nothing, and duplicates in
// `all` are kept. For example, Without({"a","b","c"}, {"b","x"}) gives {"a","c"}.
Names Without(const Names& all, const std::set<std::string>& left) {
  Names out;
  for (const auto& n : all) {
    if (!left.count(n)) out.push_back(n);
  }
  return out;
}

// ---------------------------------------------------------------- upload

using UploadList = MenuTest;

// The loop sets write_protect, Function_Mode and the online mode all to 0 and then all to 1, so
// one pass proves that the 114 items, their first and last names, their kind and their empty
// qualifiers depend on none of those values.
TEST_F(UploadList, HasTheFixedItemsWhateverTheValues) {
  for (int protect : {0, 1}) {
    Set({{"write_protect", protect}, {"Function_Mode", protect}, {"__QZV__OnlineMode", protect}});
    auto menu = Described("upload_variables");
    EXPECT_EQ(menu->label, "");
    // ASSERT rather than EXPECT, because front() and back() below would be undefined on an empty
    // item list.
    ASSERT_EQ(menu->items->items.size(), 114u);
    EXPECT_EQ(menu->items->items.front()->ref->Name(), "QZVsingleStorage__Channels_LOCAL");
    EXPECT_EQ(menu->items->items.back()->ref->Name(), "max_sensor_0_range_local");
    for (const auto& item : menu->items->items) {
      EXPECT_EQ(item->ref->Kind(), host::kVariableKind) << item->ref->Name();
      EXPECT_TRUE(item->qualifiers.empty()) << item->ref->Name();
    }
  }
}

// Treats a log line that starts with "Kernel." as a value read. rfind(prefix, 0) can only match at
// position 0, so it returns npos for every line that does not begin with that prefix.
TEST_F(UploadList, ReadsNoValues) {
  StartRecording();
  E().DescribeMenu("upload_variables");
  for (const auto& line : E().Recording().log) {
    EXPECT_EQ(line.rfind("Kernel.", 0), std::string::npos) << line;
  }
}

// The set drops duplicates, so equal sizes mean no name occurs twice. The indices below are
// zero-based positions in the upload order.
TEST_F(UploadList, NamesEachVariableOnce) {
  const Names items = Items("upload_variables");
  EXPECT_EQ(std::set<std::string>(items.begin(), items.end()).size(), items.size());
  // A few positions inside the sequence.
  EXPECT_EQ(items[8], "Function_Mode");
  EXPECT_EQ(items[27], "SV1_Coeff_x0");
  EXPECT_EQ(items[35], "SV1_CalVanDusen_R0");
  EXPECT_EQ(items[83], "tag");
  EXPECT_EQ(items[98], "write_protect");
  EXPECT_EQ(items[101], "sensortype_0_old");
}

// ---------------------------------------------------------------- download

class DownloadList : public MenuTest {
 protected:
  // Each download test starts unprotected, since a nonzero write_protect (1, 2 or -1, as tested
  // below) empties the list.
  void SetUp() override {
    MenuTest::SetUp();
    Set("write_protect", 0);
  }
};

// A single-sensor data set gives 29 items. Function_Mode 0 drops every second-sensor item and the
// extended and drift items, Error_Mode 0 drops Hi_Alarm_Output, and polling_address 0 keeps both
// trims.
TEST_F(DownloadList, SingleSensorPt100) {
  Set({{"Function_Mode", 0},
       {"PV_Mode", 0},
       {"Sensortype_0", 12},
       {"Sensor_Connection_0", 1},
       {"Error_Mode", 0},
       {"polling_address", 0}});
  EXPECT_THAT(Items("download_variables"),
              ElementsAre("download_flag", "Function_Mode", "PV_Mode", "PV_Unit", "Sensortype_0",
                          "Sensor_Connection_0", "Bias_0", "SV1_Serial_No", "Out_Range_Low",
                          "Out_Range_High", "Out_Mode", "Out_Damping", "response_preambles",
                          "Trim_4mA", "Trim_20mA", "Error_Mode", "Failure_Tolerance",
                          "Alarm_Ambient_Temp", "Corrosion_Detection", "Out_Of_Range_Alarm",
                          "Filter_50_60_Hz", "Display_Mode", "Display_PV_Text", "Decimal_Places",
                          "Display_Time", "tag", "descriptor", "message", "date"));
}

// The values set here would otherwise make many items present, so an empty list proves that write
// protection alone decides it.
TEST_F(DownloadList, EmptyWhileWriteProtected) {
  // Values that would otherwise make every unconditional item and many others present.
  Set({{"Function_Mode", 1}, {"PV_Mode", 32}, {"Sensortype_0", 3}, {"Sensortype_1", 240}});
  // Covers a negative value as well as 1 and 2, so any nonzero value protects.
  for (int protect : {1, 2, -1}) {
    Set("write_protect", protect);
    // The recording restarts on each pass. A Function_Mode read count of 0 shows that
    // write_protect is tested first and stops the evaluation before any item condition is read.
    StartRecording();
    auto menu = Described("download_variables");
    EXPECT_EQ(menu->label, "") << protect;
    EXPECT_THAT(Items("download_variables"), IsEmpty()) << protect;
    EXPECT_EQ(Reads("Function_Mode"), 0) << "nothing further is read";
  }
}

// Three data sets that between them make every condition true; in each the list is the full
// list without the items whose condition fails, and the order is kept.
TEST_F(DownloadList, AllSixtyFourItemsInTheirOrder) {
  // One data set. `values` is applied on top of whatever the earlier cases left set, and `leftOut`
  // names the items whose condition fails under the result.
  struct Case {
    const char* what;
    std::map<std::string, int> values;
    std::set<std::string> leftOut;
  };
  const std::vector<Case> cases = {
      {"PV = SV2, Callendar-Van Dusen 2-wire and polynomial RTD 2-wire",
       {{"Function_Mode", 1},
        {"PV_Mode", 32},
        {"Sensortype_0", 3},
        {"Sensor_Connection_0", 0},
        {"RJ_Mode_0", 3},
        {"Sensortype_1", 240},
        {"Sensor_Connection_1", 0},
        {"RJ_Mode_1", 3},
        {"Extended_Functions", 1},
        {"polling_address", 0},
        {"Error_Mode", 1}},
       {"Temperature_Threshold", "RJ_Mode_0", "RJ_Fixed_Value_0", "SV1_Coeff_x0", "SV1_Coeff_x1",
        "SV1_Coeff_x2", "SV1_Coeff_x3", "SV1_Coeff_x4", "Unit_1", "RJ_Mode_1", "RJ_Fixed_Value_1",
        "SV2_CalVanDusen_A", "SV2_CalVanDusen_B", "SV2_CalVanDusen_C", "SV2_CalVanDusen_R0"}},
      {"PV = SV1, thermocouple with external junction and Callendar-Van Dusen 2-wire",
       {{"Function_Mode", 1},
        {"PV_Mode", 0},
        {"Sensortype_0", 137},
        {"RJ_Mode_0", 3},
        {"Sensor_Connection_0", 0},
        {"Sensortype_1", 3},
        {"Sensor_Connection_1", 0},
        {"Extended_Functions", 2},
        {"polling_address", 0},
        {"Error_Mode", 1}},
       {"Temperature_Threshold", "unit_0",
        "Sensor_Connection_0",   "Two_Wire_Comp_0",
        "SV1_Coeff_x0",          "SV1_Coeff_x1",
        "SV1_Coeff_x2",          "SV1_Coeff_x3",
        "SV1_Coeff_x4",          "SV1_CalVanDusen_A",
        "SV1_CalVanDusen_B",     "SV1_CalVanDusen_C",
        "SV1_CalVanDusen_R0",    "RJ_Mode_1",
        "RJ_Fixed_Value_1",      "SV2_Coeff_x0",
        "SV2_Coeff_x1",          "SV2_Coeff_x2",
        "SV2_Coeff_x3",          "SV2_Coeff_x4"}},
      {"PV threshold switch, polynomial RTD 2-wire and thermocouple with external junction",
       {{"Function_Mode", 1},
        {"PV_Mode", 16},
        {"Sensortype_0", 240},
        {"Sensor_Connection_0", 0},
        {"Sensortype_1", 137},
        {"RJ_Mode_1", 3},
        {"Sensor_Connection_1", 0},
        {"Extended_Functions", 1},
        {"polling_address", 0},
        {"Error_Mode", 1}},
       {"unit_0", "RJ_Mode_0", "RJ_Fixed_Value_0", "SV1_CalVanDusen_A", "SV1_CalVanDusen_B",
        "SV1_CalVanDusen_C", "SV1_CalVanDusen_R0", "Unit_1", "Sensor_Connection_1",
        "Two_Wire_Comp_1", "SV2_Coeff_x0", "SV2_Coeff_x1", "SV2_Coeff_x2", "SV2_Coeff_x3",
        "SV2_Coeff_x4", "SV2_CalVanDusen_A", "SV2_CalVanDusen_B", "SV2_CalVanDusen_C",
        "SV2_CalVanDusen_R0"}},
  };
  // Guards the constant itself, so that the count of 64 used in the final check refers to the list
  // actually compared.
  ASSERT_EQ(kFullDownload.size(), 64u);
  std::set<std::string> shown;
  for (const auto& c : cases) {
    // Values are not reset between cases, so a later case also carries any name an earlier case
    // set and it does not overwrite. Its `leftOut` has to hold under those values too.
    for (const auto& [name, value] : c.values) Set(name, value);
    const Names items = Items("download_variables");
    // ElementsAreArray checks both membership and order, so an item listed out of place fails here
    // even when every name is present.
    EXPECT_THAT(items, ElementsAreArray(Without(kFullDownload, c.leftOut))) << c.what;
    // Collects the union over all cases. It reaches 64 only if every name of kFullDownload appears
    // in at least one case.
    shown.insert(items.begin(), items.end());
  }
  EXPECT_EQ(shown.size(), 64u) << "the data sets together show every item";
}

// Both sensors get type 12, so each unit is decided by PV_Mode alone. unit_0 is listed only at
// PV_Mode 32 and Unit_1 only at PV_Mode 0. The modes 16, 64 and 48 give neither unit.
TEST_F(DownloadList, SensorUnitsFollowThePvMode) {
  Set({{"Function_Mode", 1}, {"Sensortype_0", 12}, {"Sensortype_1", 12}});
  struct Case {
    int pvMode;
    bool unit0, unit1;
  };
  for (const Case& c : std::vector<Case>{{32, true, false},
                                         {0, false, true},
                                         {16, false, false},
                                         {64, false, false},
                                         {48, false, false}}) {
    Set("PV_Mode", c.pvMode);
    EXPECT_EQ(Has("download_variables", "unit_0"), c.unit0) << c.pvMode;
    EXPECT_EQ(Has("download_variables", "Unit_1"), c.unit1) << c.pvMode;
  }
  // With Function_Mode 0, PV_Mode 0 no longer brings Unit_1 in, so the dual-sensor condition is
  // checked as well as the PV mode.
  Set({{"Function_Mode", 0}, {"PV_Mode", 0}});
  EXPECT_FALSE(Has("download_variables", "Unit_1")) << "sensor 2 needs the dual-sensor mode";
}

// The temperature group of the unit condition: thermocouples in, resistance transmitters out.
TEST_F(DownloadList, TemperatureGroupBoundaries) {
  // PV_Mode 32 satisfies the mode term for unit_0, so each case below is decided by the sensor
  // type's group only.
  Set("PV_Mode", 32);
  // The temperature ranges probed are 3 to 81, 131 to 143 and 240 to 244, each with its neighbours
  // on both sides. For example, 81 gives true and 82 gives false, and 143 gives true and 144 gives
  // false. The types 1, 2, 129 and 130 give false.
  const std::map<int, bool> cases = {{3, true},    {12, true},  {81, true},  {82, false},
                                     {130, false}, {131, true}, {143, true}, {144, false},
                                     {239, false}, {240, true}, {241, true}, {244, true},
                                     {245, false}, {1, false},  {2, false},  {129, false}};
  for (const auto& [type, temperature] : cases) {
    Set("Sensortype_0", type);
    EXPECT_EQ(Has("download_variables", "unit_0"), temperature) << type;
  }
}

// A sensor type that is no whole code (a fraction, NaN, beyond every code) belongs to no group:
// the list is still built and the unit, which needs a temperature type, is left out.
TEST_F(DownloadList, ASensorTypeThatIsNoCodeBelongsToNoGroup) {
  Set("PV_Mode", 32);
  for (double type : {81.5, 130.5, 12.25, std::nan(""), 1e300, -1e300}) {
    // Goes through SetValue with a double Variant, because the integer Set helper could not hold a
    // fraction, NaN or ±1e300.
    E().SetValue("Sensortype_0", host::Variant(type));
    EXPECT_FALSE(Has("download_variables", "unit_0")) << type;
  }
  // Setting a valid code again brings unit_0 back, so the misses above come from the type value
  // and not from other leftover state.
  Set("Sensortype_0", 81);
  EXPECT_TRUE(Has("download_variables", "unit_0"));
}

// PV_Mode 16 needs neither unit, so the read counts taken here are the baseline without the unit
// tests.
TEST_F(DownloadList, PvModeIsTestedBeforeTheSensorGroup) {
  Set({{"Function_Mode", 1}, {"PV_Mode", 16}});
  StartRecording();
  E().DescribeMenu("download_variables");
  // Sensortype_0 is read for connection, junction and linearization items, but not for the
  // unit while PV_Mode is not 32; the same for Sensortype_1 and PV_Mode 0.
  const int readsOff0 = Reads("Sensortype_0");
  const int readsOff1 = Reads("Sensortype_1");
  Set("PV_Mode", 32);
  StartRecording();
  E().DescribeMenu("download_variables");
  // PV_Mode 32 adds exactly one Sensortype_0 read for unit_0 and none for Sensortype_1. This shows
  // the PV_Mode term is evaluated before the group and short-circuits it.
  EXPECT_EQ(Reads("Sensortype_0"), readsOff0 + 1);
  EXPECT_EQ(Reads("Sensortype_1"), readsOff1);
  Set("PV_Mode", 0);
  StartRecording();
  E().DescribeMenu("download_variables");
  // At PV_Mode 0 the extra read moves to Sensortype_1 and Sensortype_0 is back at its baseline.
  EXPECT_EQ(Reads("Sensortype_0"), readsOff0);
  EXPECT_EQ(Reads("Sensortype_1"), readsOff1 + 1);
}

TEST_F(DownloadList, TrimOnlyAtPollingAddressZero) {
  for (int address : {0, 1, 15}) {
    Set("polling_address", address);
    EXPECT_EQ(Has("download_variables", "Trim_4mA"), address == 0) << address;
    EXPECT_EQ(Has("download_variables", "Trim_20mA"), address == 0) << address;
  }
  StartRecording();
  E().DescribeMenu("download_variables");
  // polling_address guards both trim items, yet it is read once per description.
  EXPECT_EQ(Reads("polling_address"), 1);
}

TEST_F(DownloadList, SecondSensorGroupIsTestedOnce) {
  Set({{"Function_Mode", 1}, {"Extended_Functions", 1}});
  StartRecording();
  E().DescribeMenu("download_variables");
  // Function_Mode guards every second-sensor item, yet it is read a single time.
  EXPECT_EQ(Reads("Function_Mode"), 1);
  EXPECT_EQ(Reads("Extended_Functions"), 2);  // "= 1 or = 2", both terms, once for 41 and 42
  EXPECT_EQ(Reads("write_protect"), 1);
}

// The list is rebuilt from the current values on every call, so each Set is reflected at once and
// nothing from an earlier call is reused.
TEST_F(DownloadList, FollowsTheValuesAtEachCall) {
  Set({{"Function_Mode", 0}, {"Error_Mode", 0}});
  EXPECT_FALSE(Has("download_variables", "Hi_Alarm_Output"));
  Set("Error_Mode", 1);
  EXPECT_TRUE(Has("download_variables", "Hi_Alarm_Output"));
  Set("write_protect", 1);
  EXPECT_THAT(Items("download_variables"), IsEmpty());
  E().ClearValue("write_protect");  // not held: reads as 0
  // After the clear, the list is no longer empty and has 29 items.
  EXPECT_EQ(Items("download_variables").size(), 29u);
}

}  // namespace
}  // namespace menutest
