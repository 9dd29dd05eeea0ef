// Values by their texts: what a person types read by the variable's current description
// (enumeration texts in every language, prefixes, ambiguity, bare texts, dates, bits), and
// values shown by their texts where the description offers none.
#include "engine/values.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "support/fixture.h"

namespace {

using host::Variant;
using Json = nlohmann::ordered_json;

// An unlocked offline two-channel data set: Pt100 on both sensors, degC, PV from sensor 1.
class ValuesByText : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    const std::map<std::string, int> values{{"__QZV__OnlineMode", 0},
                                            {"__QZVsingleStorage_write_protect_offline", 0},
                                            {"write_protect", 0},
                                            {"Channels", 1},
                                            {"Function_Mode", 1},
                                            {"QZVsingleStorage__Channels_LOCAL", 1},
                                            {"PV_Mode", 0},
                                            {"PV_Unit", 32},
                                            {"Sensortype_0", 12},
                                            {"Sensortype_1", 12},
                                            {"Sensor_Connection_0", 1},
                                            {"unit_0", 32},
                                            {"Unit_1", 32},
                                            {"input_transfer_function", 0}};
    for (const auto& [name, value] : values) {
      E().SetValue(name, Variant(static_cast<std::int16_t>(value)));
    }
  }
  std::string Error(const std::string& name, const std::string& text) {
    try {
      const Json j = engine::ValueFromText(E(), name, text);
      return "accepted as " + j.dump();
    } catch (const engine::DataSetError& x) {
      return x.what();
    }
  }
};

struct Accepted {
  std::string variable;
  std::string typed;
  Json value;
};

TEST_F(ValuesByText, TextsCodesAndPlainValuesAreRead) {
  const Accepted cases[] = {
      {"Sensortype_0", "12", 12},
      {"Sensortype_0", "137", 137},
      {"Sensortype_0", "TC Type K (NiCr-Ni) IEC60584", 137},  // a whole text
      {"Sensortype_0", "tc type k", 137},                     // a beginning, any case
      {"Sensortype_0", "Pt100 IEC", 12},                      // blank runs fold to one
      {"Sensortype_0", "\"Pt100 JIS\"", 22},                  // quoted as JSON still works
      {"Sensor_Connection_0", "3 wire", 1},
      {"Sensor_Connection_0", "3-wire", 1},        // a hyphen counts as a blank
      {"Sensor_Connection_0", "2-Leiter", 0},      // German section
      {"input_transfer_function", "Linéaire", 0},  // French section
      {"input_transfer_function", "SENNKEI", 0},   // kt section
      {"PV_Unit", "°F", 33},
      {"PV_Unit", "kelvin", 35},
      {"Display_Time", "2", 2},  // a code of the enumeration is that code ...
      {"Display_Time", "8", 3},  // ... a number that is no code, the item that reads so
      {"comm_status", "Buffer overflow, framing error", 18},
      {"comm_status", "none", 0},
      {"comm_status", "18", 18},
      {"tag", "TT-101", "TT-101"},
      {"tag", "\"TT-101\"", "TT-101"},
      {"tag", "123", "123"},  // a text variable takes digits as text
      {"descriptor", "Reactor inlet", "Reactor inlet"},
      {"date", "2025-02-28", "2025-02-28"},
      {"date", "\"2025-02-28\"", "2025-02-28"},
      {"Out_Damping", "2.5", 2.5},
      {"NoSuchVariable", "abc", "abc"},  // left to the check that names it
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.variable + "=" + c.typed);
    EXPECT_EQ(engine::ValueFromText(E(), c.variable, c.typed), c.value);
  }
}

TEST_F(ValuesByText, AmbiguousAndUnknownTextsAreRefusedWithTheCandidates) {
  const std::string several = Error("Sensortype_0", "Pt100");
  EXPECT_NE(several.find("Sensortype_0 (\"Sensor type S1\"): \"Pt100\" fits several values: "),
            std::string::npos)
      << several;
  for (const char* candidate : {"IEC 751 (a=0.00385) [12]", "[22]", "[42]", "[242]", "[15]"}) {
    EXPECT_NE(several.find(candidate), std::string::npos) << candidate << ": " << several;
  }
  EXPECT_EQ(several.find("[13]"), std::string::npos) << "Pt200 does not begin with Pt100";

  const std::string none = Error("Sensor_Connection_0", "wire");
  EXPECT_NE(none.find("\"wire\" is not one of its values (2 wire [0], 3 wire [1])"),
            std::string::npos)
      << none;
  EXPECT_NE(Error("comm_status", "Buffer overflow, parity").find("\"parity\" is not one of"),
            std::string::npos);
  EXPECT_NE(Error("Out_Damping", "fast")
                .find("Out_Damping (\"Filter time\"): \"fast\" is not a "
                      "number"),
            std::string::npos);
}

TEST_F(ValuesByText, OnlyTheItemsOfferedNowAreRead) {
  // With a thermocouple on sensor 2, sensor 1 may be wired in 4-wire ...
  E().SetValue("Sensortype_1", Variant(std::int16_t{137}));
  EXPECT_EQ(engine::ValueFromText(E(), "Sensor_Connection_0", "4 wire"), 2);
  // ... with a resistance sensor 2 measured as well, in 2- or 3-wire only.
  E().SetValue("Sensortype_1", Variant(std::int16_t{12}));
  EXPECT_NE(Error("Sensor_Connection_0", "4 wire")
                .find("is not one of its values (2 wire [0], "
                      "3 wire [1])"),
            std::string::npos)
      << Error("Sensor_Connection_0", "4 wire");
}

TEST_F(ValuesByText, AUnitWithNoItemsNowShowsItsUnitText) {
  // While sensor 1 takes part in the PV its unit offers no item; its code still reads as a unit.
  E().SetValue("PV_Mode", Variant(std::int16_t{64}));
  ASSERT_TRUE(E().DescribeVariable("unit_0")->typeInfo->enumItems.empty());
  EXPECT_EQ(engine::ValueText(E(), "unit_0", Variant(std::int16_t{32}), "en"), "degC [32]");
  EXPECT_EQ(engine::ValueText(E(), "unit_0", Variant(std::int16_t{33}), "de"), "°F [33]");
  // Other enumerations keep showing a value they do not offer as its code.
  EXPECT_EQ(engine::ValueText(E(), "Sensortype_0", Variant(std::int16_t{99}), "en"),
            "99 (not in the enumeration)");
  EXPECT_EQ(engine::ValueText(E(), "Sensortype_0", Variant(std::int16_t{137}), "en"),
            "TC Type K (NiCr-Ni) IEC60584 [137]");
}

TEST_F(ValuesByText, AnEnumerationsUnitStandsBeforeItsCode) {
  // The analog output's direction carries the unit mA: the text reads on into the unit.
  struct Case {
    const char* name;
    std::int16_t value;
    const char* shown;
  } cases[] = {
      {"Out_Mode", 0, "4...20 mA [0]"},
      {"Out_Mode", 1, "20...4 mA [1]"},
      {"Out_Mode", 7, "7 mA (not in the enumeration)"},
      {"Sensortype_0", 137, "TC Type K (NiCr-Ni) IEC60584 [137]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name + std::string("=") + std::to_string(c.value));
    EXPECT_EQ(engine::ValueText(E(), c.name, Variant(c.value), "en"), c.shown);
  }
}

TEST_F(ValuesByText, DescriptionCodesHaveNames) {
  EXPECT_EQ(engine::TypeCodeName(engine::kEnumerated), "enumerated");
  EXPECT_EQ(engine::TypeCodeName(engine::kPackedAscii), "packed ASCII");
  EXPECT_EQ(engine::TypeCodeName(7), "type 7");
  EXPECT_EQ(engine::ClassNames({8, 12, 3}),
            (std::vector<std::string>{"DEVICE", "LOCAL", "class 3"}));
  EXPECT_EQ(engine::HandlingName(true, false), "read only");
}

TEST_F(ValuesByText, SearchCoversEveryLanguageSectionButNotTheMarkers) {
  const std::string label = "Measuring unit S1|de|Einheit Sensor 1";
  EXPECT_TRUE(engine::TextsContain({label}, "einheit"));
  EXPECT_TRUE(engine::TextsContain({label}, "UNIT s1"));
  EXPECT_FALSE(engine::TextsContain({label}, "de"));
  EXPECT_FALSE(engine::TextsContain({label}, "|"));
}

}  // namespace
