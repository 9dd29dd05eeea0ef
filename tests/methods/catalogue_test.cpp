// Method registration, attributes and validity.
#include <optional>

#include "methods/method_fixture.h"

namespace methods_test {
namespace {

// Expected method names in registration order. The registration test compares whole vectors, so a
// missing, extra or reordered name fails it. The kernel-free attribute test walks this same list,
// so each entry must also be a name DescribeMethod accepts.
const std::vector<std::string> kCatalogue{
    "read_certificates",
    "single_sens_offline",
    "one_channel_offline",
    "post_read_Channels",
    "post_edit_Channels",
    "post_edit_Channels_LOCAL",
    "post_edit_set_output_min_max_range_and_span_offline",
    "change_sensortypes_offline",
    "fit_sensor_unit_to_pv_unit_offline",
    "post_edit_fit_pv_mode_to_sensortypes_offline",
    "post_edit_fit_SensorConnection_1_to_Sensortype_0_offline",
    "post_edit_function_mode",
    "post_edit_fit_units_to_sensortype_0_offline",
    "post_edit_fit_units_to_sensortype_1_offline",
    "convert_unit_0_related_values_offline",
    "convert_unit_1_related_values_offline",
    "convert_pv_unit_related_values_offline",
    "convert_rj_values_related_pv_unit_offline",
    "post_edit_KeyCode_Edit_offline",
    "__QZV__init_upload",
    "__QZV__post_upload",
    "__QZV__init_download",
    "__QZV__post_download",
    "ne107_data_preparation",
    "Method_Preset",
    "ST_Method_ResetSensorMinMaxValues_1",
    "ST_Method_ResetLastDiagnostic",
    "HO_Method_ResetConfigChanged_1",
};

using MethodCatalogueTest = MethodTest;

// Only items whose kind is the method kind are kept, in the order Items() yields them. Other
// registered item kinds therefore affect neither the count of 28 nor the order.
TEST_F(MethodCatalogueTest, RegistersThe28MethodsInCatalogueOrder) {
  std::vector<std::string> methods;
  for (const auto& item : engine_->Items()) {
    if (item.kind == host::kMethodKind) methods.push_back(item.name);
  }
  EXPECT_EQ(methods, kCatalogue);
}

// One expected attribute set. std::nullopt means the attribute must be absent, which is not the
// same as an empty string that is stored. flags lists the indices SetIndices() must report.
struct AttrCase {
  std::string method;
  std::optional<std::string> label;
  std::optional<std::string> help;
  std::vector<int> flags;
};

class MethodAttrs : public MethodTest, public ::testing::WithParamInterface<AttrCase> {};

// Every listed case expects exactly one set flag, index 8 or 1. Labels and help texts are compared
// verbatim, including their separator-delimited language sections.
TEST_P(MethodAttrs, SetsOnlyTheStoredAttributesAndOneFlag) {
  const AttrCase& c = GetParam();
  auto item = engine_->DescribeMethod(c.method);
  EXPECT_EQ(item->label, c.label);
  EXPECT_EQ(item->help, c.help);
  EXPECT_EQ(item->classFlags->SetIndices(), c.flags);
}

// Only some registered methods are listed here. For example, post_read_Channels stores an empty
// label and an empty help, while change_sensortypes_offline stores an empty label and no help at
// all.
INSTANTIATE_TEST_SUITE_P(
    Catalogue, MethodAttrs,
    ::testing::Values(
        AttrCase{"read_certificates",
                 "Certificates|de|Zertifkate",
                 "Shows the certificates, that the device received.|de|Anzeige der Zertifikate, "
                 "die das Gerät erhalten hat.",
                 {8}},
        AttrCase{"post_read_Channels", "", "", {8}},
        AttrCase{"post_edit_set_output_min_max_range_and_span_offline",
                 "post_edit_set_min_max_range_and_span",
                 "",
                 {1}},
        AttrCase{"change_sensortypes_offline", "", std::nullopt, {8}},
        AttrCase{"convert_unit_0_related_values_offline", "", std::nullopt, {1}},
        AttrCase{"convert_unit_1_related_values_offline", "", std::nullopt, {8}},
        AttrCase{"__QZV__init_download", "__QZV__init_download", std::nullopt, {8}},
        AttrCase{"__QZV__post_download", "", std::nullopt, {8}},
        AttrCase{"ne107_data_preparation", "", std::nullopt, {1}},
        AttrCase{"Method_Preset", "|en|Device reset|de|Gerät zurücksetzen", std::nullopt, {8}},
        AttrCase{"ST_Method_ResetSensorMinMaxValues_1",
                 "Reset sensor min/max values|en zz|Res sens min/max|de|Sensor Min/Max-Werte "
                 "zurücksetzen|de zz|Res sens min/max",
                 "|en|Reset min/max- values of both sensors to their default values.|de|"
                 "Rücksetzen der Min/Max- Werte beider Sensoren auf die Defaultwerte.",
                 {8}},
        AttrCase{"ST_Method_ResetLastDiagnostic",
                 "|en|Last diagnostics reset|de|Letzte Diagnose zurücksetzen",
                 std::nullopt,
                 {8}},
        AttrCase{"HO_Method_ResetConfigChanged_1",
                 "Reset configuration changed flag|en zz|Res conf changed|de|Configuration "
                 "Changed Flag zurücksetzen|de zz|Res conf changed",
                 std::nullopt,
                 {8}}));

// Recording is switched on before DescribeMethod so that its calls reach the log. rfind with
// position 0 is a prefix test that keeps only the flag-setter lines.
TEST_F(MethodCatalogueTest, FlagsAreClearedInOrderBeforeTheOneFlagIsSet) {
  engine_->Recording().on = true;
  engine_->DescribeMethod("fit_sensor_unit_to_pv_unit_offline");
  std::vector<std::string> flagCalls;
  for (const auto& line : engine_->Recording().log) {
    if (line.rfind("MethodFlagSet.Set", 0) == 0) flagCalls.push_back(line);
  }
  std::vector<std::string> expected;
  // Indices 0 through 10 inclusive give eleven clearing calls with value 0, in ascending order,
  // before the single setting call: twelve calls in all.
  for (int i = 0; i <= 10; ++i) {
    expected.push_back("MethodFlagSet.Set(" + std::to_string(i) + ", 0)");
  }
  // The one flag for this method is index 1, and it is set with the value -1.
  expected.push_back("MethodFlagSet.Set(1, -1)");
  EXPECT_EQ(flagCalls, expected);
}

TEST_F(MethodCatalogueTest, WithoutAKernelEveryMethodGetsTheSameAttributes) {
  // The kernel is passed along but never used for a method's attributes.
  for (const auto& name : kCatalogue) {
    // Tags any failure in this iteration with the method name.
    SCOPED_TRACE(name);
    const auto expected = engine_->DescribeMethod(name);
    // A fresh item built with a null argument is filled in place. The call must return S_OK, hand
    // the same pointer back through result, and leave attributes equal to those DescribeMethod
    // gives for the name.
    auto item = std::make_shared<engine::MethodItemObj>(nullptr);
    host::Ptr<host::MethodItem> io = item, result;
    EXPECT_EQ(engine_->component().model().ComputeMethodAttrs(nullptr, engine_->ModelObject(), name,
                                                              io, &result),
              host::S_OK);
    EXPECT_EQ(result, io);
    EXPECT_EQ(item->label, expected->label);
    EXPECT_EQ(item->help, expected->help);
    EXPECT_EQ(item->classFlags->SetIndices(), expected->classFlags->SetIndices());
  }
}

// Lookup is exact and case-sensitive, so a differently capitalised name and a name with a trailing
// space get nothing. post_edit_Channels_LOCAL is registered but also receives no label, help or
// flags.
TEST_F(MethodCatalogueTest, ChannelsLocalPostEditAndUnknownNamesLeaveTheObjectAsCreated) {
  for (const char* name :
       {"post_edit_Channels_LOCAL", "Post_Read_Channels", "read_certificates "}) {
    auto item = engine_->DescribeMethod(name);
    EXPECT_FALSE(item->label.has_value()) << name;
    EXPECT_FALSE(item->help.has_value()) << name;
    EXPECT_TRUE(item->classFlags->SetIndices().empty()) << name;
  }
}

}  // namespace
}  // namespace methods_test
