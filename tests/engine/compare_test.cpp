// Which variables carry the transmitter's configuration, and where two states differ in them.
#include "engine/compare.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "engine/dataset.h"
#include "support/fixture.h"

namespace {

using host::Variant;

// Joins the names, each followed by a space, for failure messages; a std::set iterates in sorted
// order, so the text is stable.
std::string Listed(const std::set<std::string>& names) {
  std::string s;
  for (const auto& n : names) s += n + " ";
  return s;
}

// A write-protected offline two-channel data set, as a factory data set is.
class Configuration : public testsupport::EngineTest {
 protected:
  // Each value is stored as a 16-bit integer Variant, whatever type the variable has; the map
  // iterates in key order, not in the order written.
  void SetUp() override {
    EngineTest::SetUp();
    const std::map<std::string, int> values{{"__QZV__OnlineMode", 0},
                                            {"__QZVsingleStorage_write_protect_offline", 1},
                                            {"write_protect", 1},
                                            {"Channels", 1},
                                            {"Function_Mode", 1},
                                            {"QZVsingleStorage__Channels_LOCAL", 1},
                                            {"PV_Mode", 0},
                                            {"PV_Unit", 32},
                                            {"Sensortype_0", 12},
                                            {"Sensortype_1", 137},
                                            {"Sensor_Connection_0", 1}};
    for (const auto& [name, value] : values) {
      E().SetValue(name, Variant(static_cast<std::int16_t>(value)));
    }
  }
};

TEST_F(Configuration, SettingsAreInMeasuredValuesIndicatorsAndBookkeepingOut) {
  // A snapshot taken before the call lets the end of the test show that listing the configuration
  // variables changes no value and adds none.
  const auto before = E().Values();
  const auto names = engine::ConfigurationVariables(E());
  // Stored settings, including the identifying texts, must be in the set.
  for (const char* setting :
       {"tag", "descriptor", "date", "Sensortype_0", "Sensor_Connection_0", "Sensortype_1",
        "PV_Mode", "PV_Unit", "Out_Range_Low", "Out_Range_High", "Out_Damping", "Error_Mode",
        "Bias_0", "Display_Mode"}) {
    EXPECT_TRUE(names.count(setting)) << setting << " missing from " << Listed(names);
  }
  // Measured values, indicators, change-tracking and "_old" copies, protection, key-code and mode
  // variables must stay out.
  for (const char* other :
       {"Value_0", "Out_Value", "Max_Indicator_0", "Configuration_Changed", "sensortype_0_old",
        "pv_mode_old", "download_flag", "write_protect", "KeyCode_Edit",
        "__QZVsingleStorage_KeyCode_Edit_offline", "__QZVsingleStorage_write_protect_offline",
        "__QZV__OnlineMode", "units_code"}) {
    EXPECT_FALSE(names.count(other)) << other << " in " << Listed(names);
  }
  EXPECT_EQ(E().Values().size(), before.size()) << "the engine's values are as they were";
  // Values are compared with SameValue rather than ==.
  for (const auto& [name, value] : before) {
    EXPECT_TRUE(engine::SameValue(E().GetValue(name), value)) << name;
  }
}

TEST_F(Configuration, CompareListsChangedAndOneSidedValuesInRegistrationOrder) {
  // a is the base state; b changes one value, changes only the integer width of another, drops
  // one, and adds two.
  const std::map<std::string, Variant> a{{"tag", Variant(std::string("TT-1"))},
                                         {"Out_Damping", Variant(2.5f)},
                                         {"Sensortype_0", Variant(std::int16_t{12})},
                                         {"descriptor", Variant(std::string("INLET"))}};
  std::map<std::string, Variant> b = a;
  b["Out_Damping"] = Variant(7.5f);
  b["Sensortype_0"] = Variant(std::int32_t{12});  // another integer width: the same value
  b.erase("descriptor");
  b["message"] = Variant(std::string("HELLO"));
  b["Value_0"] = Variant(1.0f);
  // The last argument names the variables to compare. The result lists message, descriptor,
  // Out_Damping, which is not the order of that argument. tag and Sensortype_0 are absent because
  // they are equal, and Value_0 is absent because it is not asked for.
  const auto d =
      engine::Compare(E(), a, b, {"tag", "Out_Damping", "Sensortype_0", "descriptor", "message"});
  std::vector<std::string> names;
  for (const auto& x : d) names.push_back(x.name);
  EXPECT_EQ(names, (std::vector<std::string>{"message", "descriptor", "Out_Damping"}))
      << "registration order; Value_0 is not asked for";
  for (const auto& x : d) {
    if (x.name == "message") {
      // For a one-sided entry, the side that lacks the variable is empty.
      EXPECT_TRUE(!x.a && x.b);
    }
    if (x.name == "descriptor") {
      EXPECT_TRUE(x.a && !x.b);
    }
  }
}

}  // namespace
