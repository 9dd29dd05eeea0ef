// The menu tree: registration, labels, items that come and go with live values, the
// read-only qualifier, and references that resolve to registered items.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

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

// The 31 menus in the order the engine registers them. The registration test compares against this
// exact order, and the reference test walks it.
const Names kRegistrationOrder = {"__QZV__connection_menu",
                                  "HEADER",
                                  "DTM_DIAGNOSIS_MENU",
                                  "observe_menu",
                                  "trend_menu",
                                  "lock_unlock_menu",
                                  "reset_menu",
                                  "simulation_menu",
                                  "diagnosis_menu",
                                  "root_menu_ONLINE",
                                  "root_menu_OFFLINE",
                                  "Measured_Values",
                                  "Standard_Setup",
                                  "Sensor1",
                                  "special_linearization_1",
                                  "Sensor2",
                                  "special_linearization_2",
                                  "Output_Menu",
                                  "Output",
                                  "hart_output_menu",
                                  "Safety_Settings",
                                  "Display",
                                  "Diagnosis",
                                  "MinMaxValues",
                                  "Identification",
                                  "Measuring_Point",
                                  "Device",
                                  "Service_Functions_ONLINE",
                                  "Service_Functions_OFFLINE",
                                  "download_variables",
                                  "upload_variables"};

// ---------------------------------------------------------------- registration and labels

using Registration = MenuTest;

TEST_F(Registration, RegistersTheThirtyOneMenusInOrder) {
  Names menus;
  // Only entries of the menu kind are kept, so other kinds listed by Items() do not disturb the
  // order.
  for (const auto& item : E().Items()) {
    if (item.kind == host::kMenuKind) menus.push_back(item.name);
  }
  EXPECT_THAT(menus, ElementsAreArray(kRegistrationOrder));
}

TEST_F(Registration, NamesAreMatchedExactly) {
  // Lower case, a trailing space, a sensor number with no menu, and the empty name all miss. A
  // missing menu is described with neither label nor item list, not by throwing.
  for (const char* name : {"header", "HEADER ", "Sensor3", ""}) {
    auto menu = E().DescribeMenu(name);
    EXPECT_FALSE(menu->label) << name;
    EXPECT_FALSE(menu->items) << name;
  }
}

using Labels = MenuTest;

TEST_F(Labels, AreTheProductTexts) {
  // Labels come back verbatim. Some join language variants with "|de|", the header and roots have
  // a bare text, and the upload and download menus have an empty label that is still present.
  const std::map<std::string, std::string> cases = {
      {"HEADER", "KTR510"},
      {"root_menu_ONLINE", "KTR520"},
      {"root_menu_OFFLINE", "KTR520"},
      {"DTM_DIAGNOSIS_MENU", "Instrument health status|de|Gerätestatus"},
      {"reset_menu", "Reset|de|Zurücksetzen"},
      {"Device", "Device info|de|Geräteinformationen"},
      {"MinMaxValues", "Min-/Max- values|de|Min-/Max- Werte"},
      {"special_linearization_2", "Special linearization 2|de|Spezielle Linearization 2"},
      {"__QZV__connection_menu", "Communication|de|Kommunikation"},
      {"upload_variables", ""},
      {"download_variables", ""},
  };
  for (const auto& [menu, label] : cases) {
    EXPECT_EQ(E().DescribeMenu(menu)->label, label) << menu;
  }
}

TEST_F(Labels, EveryMenuGetsALabelAndAFreshItemList) {
  auto first = E().DescribeMenu("Output");
  auto second = E().DescribeMenu("Output");
  // Each describe builds a new item list, so a result can be kept or changed without touching the
  // next one.
  EXPECT_NE(first->items, second->items);
  EXPECT_EQ(second->items->items.size(), 7u);
  for (const auto& name : kRegistrationOrder) {
    auto menu = E().DescribeMenu(name);
    EXPECT_TRUE(menu->label) << name;
    EXPECT_TRUE(menu->items) << name;
  }
}

// ---------------------------------------------------------------- fixed menus

using FixedMenus = MenuTest;

TEST_F(FixedMenus, HeaderShowsKeyCodeAndHealthStatus) {
  auto header = E().DescribeMenu("HEADER");
  EXPECT_EQ(header->label, "KTR510");
  EXPECT_THAT(Items("HEADER"), ElementsAre("KeyCode_Edit", "loc_ne107"));
  EXPECT_THAT(ReadOnlyItems("HEADER"), IsEmpty());
}

TEST_F(FixedMenus, StandardFunctionMenus) {
  const std::map<std::string, Names> cases = {
      {"DTM_DIAGNOSIS_MENU", {"loc_ne107"}},
      {"observe_menu", {"Out_Value", "Value_0", "Value_1", "RJ_Value"}},
      {"trend_menu", {"Out_Value", "Value_0", "Value_1", "RJ_Value"}},
      {"lock_unlock_menu", {"KeyCode_Edit", "write_protect"}},
      {"reset_menu", {"Preset"}},
      {"simulation_menu", {"Loop_Test", "Loop_Test_Value"}},
      {"diagnosis_menu", {"device_status"}},
      {"Output_Menu", {"Output", "hart_output_menu"}},
      {"Identification", {"Measuring_Point", "Device"}},
      {"Display", {"Display_Mode", "Display_PV_Text", "Decimal_Places", "Display_Time"}},
  };
  // Function_Mode 0 is the single-sensor setting, so a second-sensor item leaking into these menus
  // would show up as an extra name.
  Set("Function_Mode", 0);  // dual-sensor items elsewhere must not leak into these
  for (const auto& [menu, items] : cases) {
    EXPECT_THAT(Items(menu), ElementsAreArray(items)) << menu;
  }
}

// ---------------------------------------------------------------- the root menus

struct RootCase {
  // Written to __QZV__OnlineMode and Function_Mode before both roots are described.
  int onlineMode;
  int functionMode;
  Names online;
  Names offline;
};

using RootMenus = MenuTest;

TEST_F(RootMenus, SecondSensorOnlyInDualSensorMode) {
  // Only Function_Mode 1 adds Sensor2; 0 and 2 both give the single lists. The online root also
  // starts with Measured_Values and ends with the online service menu.
  const Names dualOnline = {"Measured_Values", "Standard_Setup",          "Sensor1", "Sensor2",
                            "Output_Menu",     "Safety_Settings",         "Display", "Diagnosis",
                            "Identification",  "Service_Functions_ONLINE"};
  const Names singleOnline = {"Measured_Values", "Standard_Setup",  "Sensor1",
                              "Output_Menu",     "Safety_Settings", "Display",
                              "Diagnosis",       "Identification",  "Service_Functions_ONLINE"};
  const Names dualOffline = {"Standard_Setup", "Sensor1",         "Sensor2",
                             "Output_Menu",    "Safety_Settings", "Display",
                             "Diagnosis",      "Identification",  "Service_Functions_OFFLINE"};
  const Names singleOffline = {
      "Standard_Setup", "Sensor1",   "Output_Menu",    "Safety_Settings",
      "Display",        "Diagnosis", "Identification", "Service_Functions_OFFLINE"};
  const std::vector<RootCase> cases = {
      {1, 1, dualOnline, dualOffline},
      {1, 0, singleOnline, singleOffline},
      {0, 2, singleOnline, singleOffline},
      {0, 1, dualOnline, dualOffline},  // the roots do not depend on the online mode
  };
  for (const auto& c : cases) {
    // Both values are set in every case, so nothing carries over from the previous one.
    Set({{"__QZV__OnlineMode", c.onlineMode}, {"Function_Mode", c.functionMode}});
    EXPECT_THAT(Items("root_menu_ONLINE"), ElementsAreArray(c.online))
        << "Function_Mode " << c.functionMode;
    EXPECT_THAT(Items("root_menu_OFFLINE"), ElementsAreArray(c.offline))
        << "Function_Mode " << c.functionMode;
  }
}

TEST_F(RootMenus, ItemsAreSubmenus) {
  // Function_Mode 1 makes Sensor2 one of the items checked.
  Set("Function_Mode", 1);
  for (const char* root : {"root_menu_ONLINE", "root_menu_OFFLINE"}) {
    for (const auto& item : MenuItems(root)) {
      EXPECT_EQ(item->ref->Kind(), host::kMenuKind) << item->ref->Name();
      EXPECT_FALSE(item->ReadOnly()) << item->ref->Name();
    }
  }
}

TEST_F(RootMenus, FollowTheValuesAtEachCall) {
  Set("Function_Mode", 1);
  EXPECT_TRUE(Has("root_menu_ONLINE", "Sensor2"));
  // The same menu loses Sensor2 with no other call in between, so its items are worked out at each
  // describe.
  Set("Function_Mode", 0);
  EXPECT_FALSE(Has("root_menu_ONLINE", "Sensor2"));
  E().ClearValue("Function_Mode");  // a value the engine does not hold reads as 0
  EXPECT_FALSE(Has("root_menu_ONLINE", "Sensor2"));
}

// ---------------------------------------------------------------- the sensor menus

// The names of one channel's menus and variables.
struct Channel {
  // Names only, so one parameterised suite covers both channels. Each field is the menu or
  // variable of that role for its channel.
  std::string menu, special, value, unit, type, connection, twoWire, rjMode, rjFixed, bias, serial,
      cvdR0, cvdA, cvdB, cvdC, coeff0, coeff1, coeff2, coeff3, coeff4;
  std::string prefix;  // "SV1_" or "SV2_"
};

const Channel kChannel1{"Sensor1",
                        "special_linearization_1",
                        "Value_0",
                        "unit_0",
                        "Sensortype_0",
                        "Sensor_Connection_0",
                        "Two_Wire_Comp_0",
                        "RJ_Mode_0",
                        "RJ_Fixed_Value_0",
                        "Bias_0",
                        "SV1_Serial_No",
                        "SV1_CalVanDusen_R0",
                        "SV1_CalVanDusen_A",
                        "SV1_CalVanDusen_B",
                        "SV1_CalVanDusen_C",
                        "SV1_Coeff_x0",
                        "SV1_Coeff_x1",
                        "SV1_Coeff_x2",
                        "SV1_Coeff_x3",
                        "SV1_Coeff_x4",
                        "SV1_"};
const Channel kChannel2{"Sensor2",
                        "special_linearization_2",
                        "Value_1",
                        "Unit_1",
                        "Sensortype_1",
                        "Sensor_Connection_1",
                        "Two_Wire_Comp_1",
                        "RJ_Mode_1",
                        "RJ_Fixed_Value_1",
                        "Bias_1",
                        "SV2_Serial_No",
                        "SV2_CalVanDusen_R0",
                        "SV2_CalVanDusen_A",
                        "SV2_CalVanDusen_B",
                        "SV2_CalVanDusen_C",
                        "SV2_Coeff_x0",
                        "SV2_Coeff_x1",
                        "SV2_Coeff_x2",
                        "SV2_Coeff_x3",
                        "SV2_Coeff_x4",
                        "SV2_"};

// GoogleTest prints parameters through this in failure messages, and the menu name alone
// identifies the channel.
void PrintTo(const Channel& c, std::ostream* os) { *os << c.menu; }

class SensorMenus : public MenuTest, public ::testing::WithParamInterface<Channel> {
 protected:
  void SetUp() override {
    MenuTest::SetUp();
    // Function_Mode 1 keeps Sensor2 from being emptied by the dual-sensor test. Sensor1 does not
    // depend on it.
    Set("Function_Mode", 1);
  }
};

TEST_P(SensorMenus, ItemsFollowTheSensorType) {
  const Channel& c = GetParam();
  struct Case {
    const char* what;
    int type, connection, rjMode;
    Names items;
  };
  // Type 137 always shows the junction mode, and the fixed junction value only with rjMode 3.
  // Types 3, 240, 12 and 1 show the connection, with two-wire compensation only at connection 0.
  // Only 3 and 240 add the special linearization, and 129 shows neither group.
  const std::vector<Case> cases = {
      {"thermocouple, external junction",
       137,
       0,
       3,
       {c.value, c.unit, c.type, c.rjMode, c.rjFixed, c.bias, c.serial}},
      {"thermocouple, internal junction",
       137,
       0,
       0,
       {c.value, c.unit, c.type, c.rjMode, c.bias, c.serial}},
      {"Callendar-Van Dusen, 3-wire",
       3,
       1,
       3,
       {c.value, c.unit, c.type, c.connection, c.bias, c.serial, c.special}},
      {"polynomial RTD, 2-wire",
       240,
       0,
       0,
       {c.value, c.unit, c.type, c.connection, c.twoWire, c.bias, c.serial, c.special}},
      {"Pt100, 2-wire",
       12,
       0,
       3,
       {c.value, c.unit, c.type, c.connection, c.twoWire, c.bias, c.serial}},
      {"Pt100, 3-wire", 12, 1, 0, {c.value, c.unit, c.type, c.connection, c.bias, c.serial}},
      {"resistance transmitter, 2-wire",
       1,
       0,
       0,
       {c.value, c.unit, c.type, c.connection, c.twoWire, c.bias, c.serial}},
      {"millivolt", 129, 0, 3, {c.value, c.unit, c.type, c.bias, c.serial}},
  };
  for (const auto& k : cases) {
    // All three values are set for every row, so each row stands on its own.
    Set({{c.type.c_str(), k.type},
         {c.connection.c_str(), k.connection},
         {c.rjMode.c_str(), k.rjMode}});
    EXPECT_THAT(Items(c.menu), ElementsAreArray(k.items)) << k.what;
    EXPECT_THAT(ReadOnlyItems(c.menu), IsEmpty()) << k.what;
  }
}

TEST_P(SensorMenus, SpecialLinearizationFollowsTheSensorType) {
  const Channel& c = GetParam();
  Set(c.type, 3);
  // Type 3 lists four Callendar-Van Dusen coefficients, 240 lists five polynomial coefficients,
  // and 12 leaves the menu with an empty list.
  EXPECT_THAT(Items(c.special), ElementsAre(c.cvdR0, c.cvdA, c.cvdB, c.cvdC));
  Set(c.type, 240);
  EXPECT_THAT(Items(c.special), ElementsAre(c.coeff0, c.coeff1, c.coeff2, c.coeff3, c.coeff4));
  Set(c.type, 12);
  EXPECT_THAT(Items(c.special), IsEmpty());
}

// The group boundaries, seen through the items that each group controls.
TEST_P(SensorMenus, GroupBoundaries) {
  // Rows sit on both sides of each edge. For the resistance group these are 11 and 12, 81 and 82,
  // 239 and 240, 244 and 245; for thermocouples, 130 and 131, 143 and 144. Further points are 0, 1
  // to 3, 50 and 129.
  const Channel& c = GetParam();
  struct Case {
    int type;
    bool resistance, thermocouple;
  };
  const std::vector<Case> cases = {
      {81, true, false},   {241, true, false},  {244, true, false},  {131, false, true},
      {143, false, true},  {82, false, false},  {130, false, false}, {144, false, false},
      {245, false, false}, {11, false, false},  {12, true, false},   {50, true, false},
      {1, true, false},    {2, true, false},    {3, true, false},    {240, true, false},
      {239, false, false}, {129, false, false}, {0, false, false},
  };
  // Connection 0 and junction mode 3 make the two-wire item and the fixed junction value appear
  // whenever their group holds. Each group is then checked through two items.
  Set(c.connection, 0);
  Set(c.rjMode, 3);
  for (const auto& k : cases) {
    Set(c.type, k.type);
    const Names items = Items(c.menu);
    auto has = [&](const std::string& n) {
      return std::find(items.begin(), items.end(), n) != items.end();
    };
    EXPECT_EQ(has(c.connection), k.resistance) << "type " << k.type;
    EXPECT_EQ(has(c.twoWire), k.resistance) << "type " << k.type;
    EXPECT_EQ(has(c.rjMode), k.thermocouple) << "type " << k.type;
    EXPECT_EQ(has(c.rjFixed), k.thermocouple) << "type " << k.type;
  }
}

// The generated test names are the menu names, Sensor1 and Sensor2.
INSTANTIATE_TEST_SUITE_P(BothChannels, SensorMenus, ::testing::Values(kChannel1, kChannel2),
                         [](const auto& param) { return param.param.menu; });

using SecondSensor = MenuTest;

TEST_F(SecondSensor, EmptyOutsideDualSensorMode) {
  Set({{"Sensortype_1", 3}, {"Sensor_Connection_1", 0}});
  // -1 is tried as well as 0 and 2: any value but 1 empties both second-sensor menus, while the
  // label stays.
  for (int mode : {0, 2, -1}) {
    Set("Function_Mode", mode);
    EXPECT_EQ(E().DescribeMenu("Sensor2")->label, "Sensor 2|de|Sensor 2");
    EXPECT_THAT(Items("Sensor2"), IsEmpty()) << "Function_Mode " << mode;
    EXPECT_THAT(Items("special_linearization_2"), IsEmpty()) << "Function_Mode " << mode;
  }
}

TEST_F(SecondSensor, FunctionModeIsTestedOnceForTheWholeMenu) {
  Set({{"Function_Mode", 1}, {"Sensortype_1", 3}, {"Sensor_Connection_1", 0}});
  StartRecording();
  E().DescribeMenu("Sensor2");
  // Describing the whole Sensor2 menu reads Function_Mode once, not once per item.
  EXPECT_EQ(Reads("Function_Mode"), 1);
  Set("Function_Mode", 0);
  StartRecording();
  E().DescribeMenu("special_linearization_2");
  EXPECT_EQ(Reads("Function_Mode"), 1);
  // With Function_Mode 0 the group fails, and the items inside it are not evaluated at all. This
  // differs from the terms of a single condition, which are all read.
  EXPECT_EQ(Reads("Sensortype_1"), 0);  // the items' own conditions are inside the group
}

TEST_F(SecondSensor, FirstSensorMenuDoesNotDependOnFunctionMode) {
  Set({{"Function_Mode", 0}, {"Sensortype_0", 3}});
  // Channel 1 is not gated by Function_Mode: type 3 still shows its special menu with four
  // coefficients.
  EXPECT_TRUE(Has("Sensor1", "special_linearization_1"));
  EXPECT_THAT(Items("special_linearization_1").size(), 4u);
}

// ---------------------------------------------------------------- every term is evaluated

using Conditions = MenuTest;

// Both terms of a condition are read even when the first already decides it.
TEST_F(Conditions, EveryTermIsRead) {
  // Type 137 puts Sensor1 in the thermocouple case, and junction mode 0 hides the fixed value.
  Set({{"Sensortype_0", 137}, {"RJ_Mode_0", 0}});
  StartRecording();
  E().DescribeMenu("Sensor1");
  EXPECT_EQ(Reads("Sensor_Connection_0"), 1);  // behind a false sensor-group term
  EXPECT_EQ(Reads("RJ_Mode_0"), 1);            // in front of a true group term
}

// A text where a number is compared is an error even behind a term that is already false.
TEST_F(Conditions, ANonNumericValueFailsTheMenuEvenBehindAFalseTerm) {
  Set("Sensortype_0", 137);
  // A text value in a numeric comparison throws even where the result cannot matter. Setting a
  // number again lets the same menu succeed.
  E().SetValue("Sensor_Connection_0", host::Variant("two"));
  EXPECT_THROW(E().DescribeMenu("Sensor1"), engine::EngineError);
  Set("Sensor_Connection_0", 0);
  EXPECT_NO_THROW(E().DescribeMenu("Sensor1"));
}

TEST_F(Conditions, DriftItemsShareOneTestOfExtendedFunctions) {
  Set("Function_Mode", 1);
  for (int ext : {0, 1, 2, 3}) {
    Set("Extended_Functions", ext);
    // Only values 1 and 2 show the drift items; 0 and 3 hide them.
    const bool drift = ext == 1 || ext == 2;
    EXPECT_EQ(Has("Safety_Settings", "Drift_Underusage"), drift) << ext;
    EXPECT_EQ(Has("Safety_Settings", "Drift_Alert_Value"), drift) << ext;
  }
  // Extended_Functions stays at 3 from the loop and hides the drift items, yet both terms are
  // still read.
  StartRecording();
  E().DescribeMenu("Safety_Settings");
  EXPECT_EQ(Reads("Extended_Functions"), 2);  // "= 1 or = 2", read once per term, once in all
}

TEST_F(Conditions, SafetySettings) {
  // Function_Mode 1 with Error_Mode 1 shows the Extended_Functions item and Hi_Alarm_Output. With
  // Extended_Functions 2, the drift items appear too.
  Set({{"Function_Mode", 1}, {"Extended_Functions", 2}, {"Error_Mode", 1}});
  EXPECT_THAT(
      Items("Safety_Settings"),
      ElementsAre("Extended_Functions", "Drift_Underusage", "Drift_Alert_Value", "Error_Mode",
                  "Hi_Alarm_Output", "Failure_Tolerance", "Alarm_Ambient_Temp",
                  "Corrosion_Detection", "Out_Of_Range_Alarm", "Filter_50_60_Hz"));
  // After this change both Extended_Functions and Hi_Alarm_Output drop out, while the drift items
  // stay because Extended_Functions is 1.
  Set({{"Function_Mode", 0}, {"Extended_Functions", 1}, {"Error_Mode", 0}});
  EXPECT_THAT(Items("Safety_Settings"),
              ElementsAre("Drift_Underusage", "Drift_Alert_Value", "Error_Mode",
                          "Failure_Tolerance", "Alarm_Ambient_Temp", "Corrosion_Detection",
                          "Out_Of_Range_Alarm", "Filter_50_60_Hz"));
}

TEST_F(Conditions, StandardSetup) {
  // Offline with Function_Mode 1 and PV_Mode 16, all five items show, including the locally stored
  // channels item.
  Set({{"__QZV__OnlineMode", 0}, {"Function_Mode", 1}, {"PV_Mode", 16}});
  EXPECT_THAT(Items("Standard_Setup"),
              ElementsAre("QZVsingleStorage__Channels_LOCAL", "Function_Mode", "PV_Mode",
                          "Temperature_Threshold", "PV_Unit"));
  Set({{"__QZV__OnlineMode", 1}, {"Function_Mode", 0}, {"PV_Mode", 0}});
  // Online with Function_Mode 0 and PV_Mode 0, only Function_Mode and PV_Unit are left.
  EXPECT_THAT(Items("Standard_Setup"), ElementsAre("Function_Mode", "PV_Unit"));
  // Mode 2 with PV_Mode 16 brings back Temperature_Threshold even with Function_Mode still 0, but
  // not the locally stored channels item.
  Set({{"__QZV__OnlineMode", 2}, {"PV_Mode", 16}});
  EXPECT_THAT(Items("Standard_Setup"),
              ElementsAre("Function_Mode", "Temperature_Threshold", "PV_Unit"));
}

// ---------------------------------------------------------------- online-only methods

using OnlineMethods = MenuTest;

TEST_F(OnlineMethods, OnlyWhileOnline) {
  Set("Function_Mode", 1);
  struct Case {
    const char* menu;
    const char* method;
  };
  const std::vector<Case> cases = {
      {"Diagnosis", "ST_Method_ResetLastDiagnostic"},
      {"Diagnosis", "HO_Method_ResetConfigChanged_1"},
      {"MinMaxValues", "ST_Method_ResetSensorMinMaxValues_1"},
      {"Service_Functions_ONLINE", "Method_Preset"},
  };
  // Only mode 1 shows the methods; modes 0 and 2 hide each listed method.
  for (int mode : {0, 1, 2}) {
    Set("__QZV__OnlineMode", mode);
    for (const auto& c : cases) {
      EXPECT_EQ(Has(c.menu, c.method), mode == 1) << c.method << " mode " << mode;
    }
  }
}

TEST_F(OnlineMethods, DiagnosisOnlineWithBothSensors) {
  Set({{"__QZV__OnlineMode", 1}, {"Function_Mode", 1}});
  auto menu = Described("Diagnosis");
  Names names;
  std::vector<int> kinds;
  for (const auto& item : menu->items->items) {
    names.push_back(item->ref->Name());
    kinds.push_back(item->ref->Kind());
  }
  EXPECT_THAT(
      names,
      ElementsAre("DeviceStatus_command231", "StatusInformation_command231", "Last_Diagnostic1",
                  "ST_Method_ResetLastDiagnostic", "Status_0", "Status_1", "Configuration_Changed",
                  "HO_Method_ResetConfigChanged_1", "static_revision", "MinMaxValues"));
  // The two methods carry kind 4, the MinMaxValues submenu kind 2, and the variables kind 0.
  EXPECT_THAT(kinds, ElementsAre(0, 0, 0, 4, 0, 0, 0, 4, 0, 2));
  EXPECT_THAT(ReadOnlyItems("Diagnosis"), ElementsAre("Last_Diagnostic1", "Configuration_Changed"));
}

TEST_F(OnlineMethods, OfflineDiagnosisAndMinMax) {
  // Offline single-sensor Diagnosis has no methods and no Status_1.
  Set({{"__QZV__OnlineMode", 0}, {"Function_Mode", 0}});
  EXPECT_THAT(
      Items("Diagnosis"),
      ElementsAre("DeviceStatus_command231", "StatusInformation_command231", "Last_Diagnostic1",
                  "Status_0", "Configuration_Changed", "static_revision", "MinMaxValues"));
  EXPECT_THAT(Items("MinMaxValues"), ElementsAre("Max_Indicator_0", "Min_Indicator_0",
                                                 "RJ_Max_Indicator", "RJ_Min_Indicator"));
  // Online dual mode adds the second sensor's indicators and the reset method. The
  // reference-junction indicators stay, and they are not read-only.
  Set({{"__QZV__OnlineMode", 1}, {"Function_Mode", 1}});
  EXPECT_THAT(
      Items("MinMaxValues"),
      ElementsAre("Max_Indicator_0", "Min_Indicator_0", "Max_Indicator_1", "Min_Indicator_1",
                  "ST_Method_ResetSensorMinMaxValues_1", "RJ_Max_Indicator", "RJ_Min_Indicator"));
  EXPECT_THAT(ReadOnlyItems("MinMaxValues"), ElementsAre("Max_Indicator_0", "Min_Indicator_0",
                                                         "Max_Indicator_1", "Min_Indicator_1"));
}

TEST_F(OnlineMethods, ServiceFunctions) {
  Set("__QZV__OnlineMode", 1);
  EXPECT_THAT(Items("Service_Functions_ONLINE"),
              ElementsAre("KeyCode_Edit", "write_protect", "Method_Preset", "Loop_Test",
                          "Loop_Test_Value", "Trim_4mA", "Trim_20mA"));
  // The offline menu swaps the key code and write protection for their offline-stored copies and
  // keeps the rest.
  EXPECT_THAT(Items("Service_Functions_OFFLINE"),
              ElementsAre("__QZVsingleStorage_KeyCode_Edit_offline",
                          "__QZVsingleStorage_write_protect_offline", "Loop_Test",
                          "Loop_Test_Value", "Trim_4mA", "Trim_20mA"));
}

// ---------------------------------------------------------------- read-only qualifier

using ReadOnly = MenuTest;

TEST_F(ReadOnly, WriteProtectionOnlineAndOffline) {
  struct Case {
    int onlineMode, writeProtect, writeProtectOffline;
    bool locked;
  };
  // A lock holds only online with write_protect 1, or offline with the offline copy at 1. Mode 2
  // never locks.
  const std::vector<Case> cases = {
      {1, 1, 0, true},  {1, 0, 1, false}, {0, 0, 1, true},
      {0, 1, 0, false}, {2, 1, 1, false},  // online synchronous: neither side holds
      {1, 2, 0, false},                    // only the value 1 locks
  };
  for (const auto& c : cases) {
    Set({{"__QZV__OnlineMode", c.onlineMode},
         {"write_protect", c.writeProtect},
         {"__QZVsingleStorage_write_protect_offline", c.writeProtectOffline}});
    const std::string what = "mode " + std::to_string(c.onlineMode) + " wp " +
                             std::to_string(c.writeProtect) + " offline wp " +
                             std::to_string(c.writeProtectOffline);
    // Locking never changes which items are listed, only their qualifier.
    EXPECT_THAT(Items("Measuring_Point"), ElementsAre("tag", "descriptor", "message"));
    const Names measuringPoint = c.locked ? Names{"tag", "descriptor", "message"} : Names{};
    const Names device = c.locked ? Names{"date"} : Names{};
    // polling_address is read-only in every case, and response_preambles joins it only when
    // locked.
    const Names hartOutput =
        c.locked ? Names{"response_preambles", "polling_address"} : Names{"polling_address"};
    EXPECT_THAT(ReadOnlyItems("Measuring_Point"), ElementsAreArray(measuringPoint)) << what;
    EXPECT_THAT(ReadOnlyItems("Device"), ElementsAreArray(device)) << what;
    EXPECT_THAT(ReadOnlyItems("hart_output_menu"), ElementsAreArray(hartOutput)) << what;
  }
}

TEST_F(ReadOnly, WriteProtectionIsTestedOnceForMeasuringPointWithEveryTerm) {
  Set({{"__QZV__OnlineMode", 1}, {"write_protect", 1}});
  StartRecording();
  E().DescribeMenu("Measuring_Point");
  // The three items share one test, so per-item tests would triple these counts. Both
  // write-protect variables are read even though the online term already decides.
  EXPECT_EQ(Reads("__QZV__OnlineMode"), 2);
  EXPECT_EQ(Reads("write_protect"), 1);
  EXPECT_EQ(Reads("__QZVsingleStorage_write_protect_offline"), 1);
}

TEST_F(ReadOnly, DeviceInfo) {
  Set({{"__QZV__OnlineMode", 0}, {"__QZVsingleStorage_write_protect_offline", 1}});
  // Locked offline, every Device item is still listed.
  EXPECT_THAT(Items("Device"),
              ElementsAre("Serial_No", "Software_Rev", "Hardware_Rev", "manufacturer_id",
                          "device_type", "transmitter_revision", "date", "hardware_revision"));
}

TEST_F(ReadOnly, MeasuredValuesAreAllReadOnly) {
  Set("Function_Mode", 1);
  const Names all = {"Out_Value", "Out_Value_4_20", "Out_Value_Percent",
                     "Value_0",   "Value_1",        "RJ_Value"};
  EXPECT_THAT(Items("Measured_Values"), ElementsAreArray(all));
  EXPECT_THAT(ReadOnlyItems("Measured_Values"), ElementsAreArray(all));
  // Function_Mode 0 removes Value_1, and the other items stay read-only.
  Set("Function_Mode", 0);
  EXPECT_THAT(
      ReadOnlyItems("Measured_Values"),
      ElementsAre("Out_Value", "Out_Value_4_20", "Out_Value_Percent", "Value_0", "RJ_Value"));
}

TEST_F(ReadOnly, QualifierIndexOneOnly) {
  Set({{"__QZV__OnlineMode", 1}, {"write_protect", 1}});
  for (const auto& item : MenuItems("Measuring_Point")) {
    // Locking adds only qualifier index 1 to each item and no other.
    EXPECT_EQ(item->qualifiers, std::set<std::int32_t>{1}) << item->ref->Name();
  }
}

// ---------------------------------------------------------------- the connection menu

using ConnectionMenu = MenuTest;

TEST_F(ConnectionMenu, CollectionMembersResolveThroughTheEngine) {
  auto menu = Described("__QZV__connection_menu");
  // The first two of the five items come from the DTMData members and resolve to variables. The
  // tag stays writable, while the address is read-only.
  ASSERT_EQ(menu->items->items.size(), 5u);
  const auto& tag = menu->items->items[0];
  const auto& address = menu->items->items[1];
  EXPECT_EQ(tag->ref->Kind(), host::kVariableKind);
  EXPECT_EQ(address->ref->Kind(), host::kVariableKind);
  EXPECT_FALSE(tag->ReadOnly());
  EXPECT_TRUE(address->ReadOnly());
  EXPECT_THAT(Items("__QZV__connection_menu"),
              ElementsAre("tag", "polling_address", "__QZV__DynAvailTime", "__QZV__StaticAvailTime",
                          "__QZV__RefreshOnConnect"));
}

TEST_F(ConnectionMenu, UsesTheReferenceTheEngineGives) {
  // With TAG resolving to long_tag, the menu shows long_tag, so it takes the name the engine
  // returns.
  E().ReplaceMember("DTMData", "TAG", "long_tag", host::kVariableKind);
  auto menu = Described("__QZV__connection_menu");
  ASSERT_FALSE(menu->items->items.empty());
  EXPECT_EQ(menu->items->items[0]->ref->Name(), "long_tag");
}

TEST_F(ConnectionMenu, AMissingMemberFailsWithoutDiagnostic) {
  for (const char* member : {"TAG", "ADDRESSNr"}) {
    // Overrides are cleared each round, so exactly one member is hidden at a time.
    E().ClearLookupOverrides();
    E().HideMember("DTMData", member);
    EXPECT_THROW(E().DescribeMenu("__QZV__connection_menu"), engine::EngineError) << member;
  }
  // Neither failure leaves a diagnostic behind.
  EXPECT_THAT(E().Diagnostics(), IsEmpty());
}

// ---------------------------------------------------------------- references resolve

// Every item of every menu, under data sets that between them make each condition true, names
// an item registered with the kind the reference carries.
TEST_F(Registration, EveryItemResolvesToARegisteredItem) {
  // The three data sets: dual mode online with Callendar-Van Dusen and polynomial sensors, offline
  // thermocouples with fixed junctions, and online with the sensor types swapped.
  const std::vector<std::map<std::string, int>> dataSets = {
      {{"__QZV__OnlineMode", 1},
       {"Function_Mode", 1},
       {"PV_Mode", 16},
       {"Sensortype_0", 3},
       {"Sensortype_1", 240},
       {"Sensor_Connection_0", 0},
       {"Sensor_Connection_1", 0},
       {"Extended_Functions", 1},
       {"Error_Mode", 1},
       {"write_protect", 0},
       {"polling_address", 0}},
      {{"__QZV__OnlineMode", 0},
       {"Function_Mode", 1},
       {"PV_Mode", 32},
       {"Sensortype_0", 137},
       {"Sensortype_1", 137},
       {"RJ_Mode_0", 3},
       {"RJ_Mode_1", 3},
       {"write_protect", 0}},
      {{"__QZV__OnlineMode", 1},
       {"Function_Mode", 1},
       {"PV_Mode", 0},
       {"Sensortype_0", 240},
       {"Sensortype_1", 3},
       {"write_protect", 0}},
  };
  std::set<std::string> seen;
  for (const auto& values : dataSets) {
    // Values accumulate across data sets, since Set overwrites only the names listed.
    // Extended_Functions, for example, stays 1 after the first set.
    for (const auto& [name, value] : values) Set(name, value);
    for (const auto& menu : kRegistrationOrder) {
      for (const auto& item : MenuItems(menu)) {
        const std::string name = item->ref->Name();
        seen.insert(name);
        // Each item's reference must name something registered with the same kind.
        EXPECT_EQ(E().KindOf(name), item->ref->Kind()) << name << " in " << menu;
      }
    }
  }
  // The walk reached every submenu below the two roots.
  for (const auto& menu : kRegistrationOrder) {
    if (menu == "root_menu_ONLINE" || menu == "root_menu_OFFLINE") continue;
    // The standalone menus are never items of a menu reached here, so they must not appear. Every
    // other non-root menu must have appeared at least once.
    const bool standalone =
        menu == "__QZV__connection_menu" || menu == "HEADER" || menu == "DTM_DIAGNOSIS_MENU" ||
        menu == "observe_menu" || menu == "trend_menu" || menu == "lock_unlock_menu" ||
        menu == "reset_menu" || menu == "simulation_menu" || menu == "diagnosis_menu" ||
        menu == "download_variables" || menu == "upload_variables";
    EXPECT_EQ(seen.count(menu), standalone ? 0u : 1u) << menu;
  }
}

}  // namespace
}  // namespace menutest
