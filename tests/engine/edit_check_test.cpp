// The edit check at the limits of floating-point variables: a value is compared as it will be
// stored (single precision) with its limits rounded the same way, and messages quote numbers
// in their shortest exact form.
#include "engine/edit_check.h"

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "support/fixture.h"

namespace {

using host::Variant;
using Json = nlohmann::ordered_json;

// The shortest text of a float, read back as the double a user's input becomes.
double Typed(float f) {
  // With no format argument, to_chars writes the shortest text that reads back to the same float;
  // 32 characters are enough for any float.
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, f);
  // For example, 0.15f prints as "0.15", and stod then returns the double 0.15, not the float's
  // exact value: this is the value that goes through the check.
  return std::stod(std::string(buf, r.ptr));
}

// Gives the same shortest text, used to build the expected wording.
std::string Text(float f) {
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, f);
  return std::string(buf, r.ptr);
}

// One parameterised case: a variable, the unit settings it is checked under, and its two limits.
struct LimitCase {
  std::string title;
  std::string variable;
  std::map<std::string, int> given;  // on top of an unlocked offline data set
  double low;                        // the limits as the description writes them
  double high;
  std::string range;  // as the message quotes them
};
// Makes gtest print the title in failure output instead of the struct's bytes.
void PrintTo(const LimitCase& c, std::ostream* os) { *os << c.title; }

class EditLimits : public testsupport::EngineTest, public ::testing::WithParamInterface<LimitCase> {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    // Base values for an offline, unprotected data set; entries from given replace these before
    // anything is stored, so DriftAlertDegF stores PV_Unit 33 instead of 32.
    std::map<std::string, int> values{{"__QZV__OnlineMode", 0},
                                      {"__QZVsingleStorage_write_protect_offline", 0},
                                      {"write_protect", 0},
                                      {"polling_address", 0},
                                      {"Extended_Functions", 1},
                                      {"PV_Unit", 32},
                                      {"unit_0", 32}};
    for (const auto& [name, value] : GetParam().given) values[name] = value;
    for (const auto& [name, value] : values) {
      E().SetValue(name, Variant(static_cast<std::int16_t>(value)));
    }
  }
};

TEST_P(EditLimits, ALimitAsWrittenIsInsideAndTheNextFloatBeyondIsRefused) {
  const LimitCase& c = GetParam();
  for (const double limit : {c.low, c.high}) {
    SCOPED_TRACE(c.variable + " at " + Text(static_cast<float>(limit)));
    // The limit, passed as a JSON double, must be accepted and come back as its single-precision
    // rounding.
    const Variant stored = engine::CheckEdit(E(), c.variable, Json(limit));
    EXPECT_EQ(stored, Variant(static_cast<float>(limit)));

    // The outward direction is toward minus infinity at the low limit and toward plus infinity at
    // the high limit.
    const float outward = limit == c.low ? -INFINITY : INFINITY;
    // The first float past the limit, the nearest value that must be refused.
    const float beyond = std::nextafter(static_cast<float>(limit), outward);
    try {
      // The refused value is passed as the double read from its shortest text, just as a user
      // would type it.
      engine::CheckEdit(E(), c.variable, Json(Typed(beyond)));
      ADD_FAILURE() << Text(beyond) << " was accepted";
    } catch (const engine::EditRejected& e) {
      // Only the end of the message is compared, because its start is not built by this test; the
      // value is quoted by its shortest text.
      const std::string expected = ": " + Text(beyond) + " is out of range (" + c.range + ")";
      const std::string what = e.what();
      // Guards the substr below against a message shorter than the expected ending.
      ASSERT_GE(what.size(), expected.size()) << what;
      EXPECT_EQ(what.substr(what.size() - expected.size()), expected) << what;
    }
  }
}

// The same variable gets different limits under different unit settings: Drift_Alert_Value has
// 0.099 to 999.001 with PV_Unit 32 and 0.179 to 1798.201 with 33. Test names come from the titles.
INSTANTIATE_TEST_SUITE_P(
    Edit, EditLimits,
    ::testing::Values(
        LimitCase{"LoopTestValue", "Loop_Test_Value", {}, 3.58, 21.7, "3.58 to 21.7"},
        LimitCase{"Trim4mA", "Trim_4mA", {}, -0.15, 0.15, "-0.15 to 0.15"},
        LimitCase{"Trim20mA", "Trim_20mA", {}, -0.15, 0.15, "-0.15 to 0.15"},
        LimitCase{"Bias0", "Bias_0", {}, -10.001, 10.001, "-10.001 to 10.001"},
        LimitCase{"DriftAlertDegC", "Drift_Alert_Value", {}, 0.099, 999.001, "0.099 to 999.001"},
        LimitCase{"DriftAlertDegF",
                  "Drift_Alert_Value",
                  {{"PV_Unit", 33}},
                  0.179,
                  1798.201,
                  "0.179 to 1798.201"},
        LimitCase{"RjFixedKelvin",
                  "RJ_Fixed_Value_0",
                  {{"unit_0", 35}},
                  233.15,
                  358.15,
                  "233.15 to 358.15"},
        LimitCase{"RjFixedRankine",
                  "RJ_Fixed_Value_0",
                  {{"unit_0", 34}},
                  419.67,
                  644.67,
                  "419.67 to 644.67"}),
    [](const auto& p) { return p.param.title; });

class EditMessages : public testsupport::EngineTest {};

TEST_F(EditMessages, NumbersAreQuotedInTheirShortestExactForm) {
  // Offline and not write-protected, so the check goes on to the value itself.
  E().SetValue("__QZV__OnlineMode", Variant(std::int16_t{0}));
  E().SetValue("__QZVsingleStorage_write_protect_offline", Variant(std::int16_t{0}));
  struct Case {
    std::string variable;
    double value;
    std::string ending;
  } cases[] = {
      {"PV_Mode", 32.7, ": expects a whole number, not 32.7"},
      {"PV_Mode", 1e300, ": 1e+300 does not fit an unsigned 1-byte value (0 to 255)"},
      {"Bias_0", 32.7, ": 32.7 is out of range (-10.001 to 10.001)"},
      {"Bias_0", 1e300, ": 1e+300 does not fit a 32-bit floating-point value"},
  };
  // PV_Mode at 32.7 gets the whole-number message, not the byte-range one, and Bias_0 at 1e300
  // gets the fit message although it is also out of range. In each case the first of the two
  // problems is the one reported; 1e300 is quoted as "1e+300".
  for (const auto& c : cases) {
    try {
      engine::CheckEdit(E(), c.variable, Json(c.value));
      ADD_FAILURE() << c.variable << " accepted " << c.value;
    } catch (const engine::EditRejected& e) {
      const std::string what = e.what();
      ASSERT_GE(what.size(), c.ending.size()) << what;
      EXPECT_EQ(what.substr(what.size() - c.ending.size()), c.ending) << what;
    }
  }
}

// A refusal keeps its wording: said sentence by sentence by the host's function, the device's
// texts in the language asked for, and in English exactly the message what() gives.
TEST_F(EditMessages, ARefusalKeepsItsWording) {
  E().SetValue("__QZV__OnlineMode", Variant(std::int16_t{0}));
  E().SetValue("__QZVsingleStorage_write_protect_offline", Variant(std::int16_t{0}));
  // Both a setting and Value_0 refuse 32.7, and each refusal carries a wording whose English form
  // is exactly what().
  for (const char* variable : {"Bias_0", "Value_0"}) {
    try {
      engine::CheckEdit(E(), variable, Json(32.7));
      ADD_FAILURE() << variable << " accepted 32.7";
    } catch (const engine::EditRejected& e) {
      ASSERT_NE(e.wording(), nullptr) << e.what();
      EXPECT_EQ(engine::English(*e.wording()), e.what());
    }
  }
  try {
    // There is no ADD_FAILURE here, because the loop above has already shown that Bias_0 refuses
    // 32.7.
    engine::CheckEdit(E(), "Bias_0", Json(32.7));
  } catch (const engine::EditRejected& e) {
    // Each sentence in angle brackets shows where the host's words go.
    const auto marked = [](const std::string& english, const std::vector<std::string>& args) {
      // Receives each sentence's English pattern and its arguments; the two levels of brackets in
      // the result show that the sentence naming the variable and its label is an argument of the
      // range sentence.
      return "<" + engine::Fill(english, args) + ">";
    };
    EXPECT_EQ(engine::Say(*e.wording(), "de", marked),
              "<<Bias_0 (\"Offset Sensor 1\")>: 32.7 is out of range (-10.001 to 10.001)>");
    // Filling every sentence in English, with no marking, reproduces what() exactly.
    EXPECT_EQ(engine::Say(*e.wording(), "en", engine::Fill), e.what());
  }
}

}  // namespace
