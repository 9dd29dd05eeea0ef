// Post-edit and post-read action lists in every online and download state, the online
// dynamic class of the measured values, and the validity of the two status bytes.
#include <map>

#include "sensors/sensor_fixture.h"

namespace sensortest {
namespace {

using Names = std::vector<std::string>;

// Expected post-edit method lists, in order, since EXPECT_EQ compares the vectors element by
// element. The keys also decide which catalogue variables may carry a post-edit list at all in
// NoOtherVariableCarriesAnActionList.
const std::map<std::string, Names> kPostEdit{
    {"Function_Mode",
     {"single_sens_offline", "post_edit_function_mode", "fit_sensor_unit_to_pv_unit_offline",
      "post_edit_set_output_min_max_range_and_span_offline",
      "convert_pv_unit_related_values_offline", "convert_rj_values_related_pv_unit_offline",
      "convert_unit_0_related_values_offline", "convert_unit_1_related_values_offline"}},
    {"PV_Mode",
     {"fit_sensor_unit_to_pv_unit_offline", "change_sensortypes_offline",
      "post_edit_set_output_min_max_range_and_span_offline",
      "convert_unit_0_related_values_offline", "convert_unit_1_related_values_offline"}},
    {"PV_Unit",
     {"convert_pv_unit_related_values_offline", "convert_rj_values_related_pv_unit_offline",
      "convert_unit_0_related_values_offline", "convert_unit_1_related_values_offline",
      "change_sensortypes_offline", "post_edit_set_output_min_max_range_and_span_offline"}},
    {"Sensortype_0",
     {"post_edit_fit_pv_mode_to_sensortypes_offline",
      "post_edit_set_output_min_max_range_and_span_offline",
      "post_edit_fit_units_to_sensortype_0_offline", "convert_unit_0_related_values_offline",
      "convert_unit_1_related_values_offline"}},
    {"Sensortype_1",
     {"post_edit_fit_pv_mode_to_sensortypes_offline",
      "post_edit_set_output_min_max_range_and_span_offline",
      "post_edit_fit_units_to_sensortype_1_offline", "convert_unit_0_related_values_offline",
      "convert_unit_1_related_values_offline"}},
    {"Sensor_Connection_0", {"post_edit_fit_SensorConnection_1_to_Sensortype_0_offline"}},
    {"unit_0",
     {"post_edit_fit_units_to_sensortype_0_offline", "convert_unit_0_related_values_offline",
      "convert_unit_1_related_values_offline"}},
    {"Unit_1",
     {"post_edit_fit_units_to_sensortype_1_offline", "convert_unit_0_related_values_offline",
      "convert_unit_1_related_values_offline"}},
};

// Only these two variables expect a post-read list, and its contents are the same in every online
// and download state.
const std::map<std::string, Names> kPostRead{
    {"Channels", {"post_read_Channels"}},
    {"Out_Value", {"ne107_data_preparation"}},
};

// One combination of the two state values written before describing, and whether the post-edit
// lists are then expected to hold their methods.
struct GateCase {
  std::int32_t onlineMode;
  std::int32_t downloadActive;
  bool filled;
};

class ActionGate : public SensorTest, public ::testing::WithParamInterface<GateCase> {};

// A gated list is still present, only empty: has_value() must be true in every state, and the
// content is compared with an empty Names when filled is false.
TEST_P(ActionGate, PostEditListsAreFilledOnlyForAnOfflineEditAndAlwaysHandedOver) {
  const auto& c = GetParam();
  Set({{"__QZV__OnlineMode", I(c.onlineMode)},
       {"__QZVsingleStorage_DownloadActive", I(c.downloadActive)}});
  for (const auto& [name, methods] : kPostEdit) {
    auto v = Describe(name);
    ASSERT_TRUE(v->postEdit.has_value()) << name;
    EXPECT_EQ(*v->postEdit, c.filled ? methods : Names{}) << name;
  }
  // Post-read lists are never gated.
  for (const auto& [name, methods] : kPostRead) {
    auto v = Describe(name);
    ASSERT_TRUE(v->postRead.has_value()) << name;
    EXPECT_EQ(*v->postRead, methods) << name;
  }
}

// Only OnlineMode 0 with DownloadActive 0 fills the lists; an active download, or OnlineMode 1 or
// 2, empties them.
INSTANTIATE_TEST_SUITE_P(States, ActionGate,
                         ::testing::Values(GateCase{0, 0, true}, GateCase{0, 1, false},
                                           GateCase{1, 0, false}, GateCase{1, 1, false},
                                           GateCase{2, 0, false}));

// The check runs both ways. A variable has a list exactly when it is a key of the map, so a list
// on any other catalogue variable fails, and so does a missing list on a listed variable. count()
// is 0 or 1 because map keys are unique.
TEST_F(SensorTest, NoOtherVariableCarriesAnActionList) {
  for (const auto* list : {&kSensorChannelVariables, &kOutputVariables, &kCalibrationVariables}) {
    for (const auto& name : *list) {
      auto v = Describe(name);
      EXPECT_EQ(v->postEdit.has_value(), kPostEdit.count(name) == 1) << name;
      EXPECT_EQ(v->postRead.has_value(), kPostRead.count(name) == 1) << name;
    }
  }
}

// Each method is inserted in front, so the list is built from its last entry.
TEST_F(SensorTest, ActionListIsBuiltLastEntryFirst) {
  // Only lines that start with CommandRefList.Add are kept below, so other recorded calls do not
  // affect the result.
  E().Recording().on = true;
  Describe("unit_0");
  Names adds;
  for (const auto& line : E().Recording().log) {
    // rfind with position 0 can only match at index 0, so this is a starts-with test.
    if (line.rfind("CommandRefList.Add", 0) == 0) adds.push_back(line);
  }
  // The expected order is kPostEdit's unit_0 list reversed. Because each Add inserts in front,
  // adding the last entry first leaves the final list in kPostEdit's order.
  EXPECT_EQ(adds,
            (Names{
                "CommandRefList.Add(ref(convert_unit_1_related_values_offline,4), 1, 0)",
                "CommandRefList.Add(ref(convert_unit_0_related_values_offline,4), 1, 0)",
                "CommandRefList.Add(ref(post_edit_fit_units_to_sensortype_0_offline,4), 1, 0)",
            }));
}

// The measured values whose class is expected to gain the dynamic index while online.
const Names kMeasuredValues{"Out_Value",       "Out_Value_4_20",  "Out_Value_Percent",
                            "Value_0",         "Value_1",         "Status_0",
                            "Status_1",        "Max_Indicator_0", "Min_Indicator_0",
                            "Max_Indicator_1", "Min_Indicator_1"};

// For example, mode 1 expects indices {8, 9} and modes 0 and 2 expect only {8}, so index 9 appears
// only while OnlineMode is 1.
TEST_F(SensorTest, MeasuredValuesAreDynamicOnlyWhileOnline) {
  for (auto [mode, expected] :
       {std::pair{0, std::vector<int>{8}}, std::pair{1, std::vector<int>{8, 9}},
        std::pair{2, std::vector<int>{8}}}) {
    // Only OnlineMode changes between iterations; the download state stays as the fixture's data
    // set holds it.
    Set({{"__QZV__OnlineMode", I(mode)}});
    for (const auto& name : kMeasuredValues) {
      EXPECT_EQ(Describe(name)->classFlags->SetIndices(), expected) << name << " mode " << mode;
    }
    // Configuration stays a device class in every mode; the sensor limits are local.
    EXPECT_EQ(Describe("Out_Range_Low")->classFlags->SetIndices(), std::vector<int>{8});
    // Configuration keeps only index 8 in all three modes.
    EXPECT_EQ(Describe("Sensortype_1")->classFlags->SetIndices(), std::vector<int>{8});
    EXPECT_EQ(Describe("Bias_1")->classFlags->SetIndices(), std::vector<int>{8});
    // The sensor limit uses index 12 alone, never 8.
    EXPECT_EQ(Describe("sensor_1_min_span_local")->classFlags->SetIndices(), std::vector<int>{12});
  }
}

TEST_F(SensorTest, StaleClassFlagsAndHandlingDoNotSurviveADescription) {
  // All 13 flags, indices 0 to 12, are set beforehand. A description that only added flags would
  // therefore fail the {8} check.
  auto v = std::make_shared<engine::VariableObj>(nullptr, nullptr);
  for (int i = 0; i < 13; ++i) v->classFlags->Set(i, host::kTrue);
  // io is the variable being described, in place; out receives a separate result that this test
  // does not inspect.
  host::Ptr<host::Variable> io = v, out;
  ASSERT_EQ(component_->model().ComputeVarAttrs(E().KernelObject(), E().ModelObject(), "Value_0",
                                                io, &out),
            host::S_OK);
  // Only index 8 survives, and writable is cleared, so the description overwrites rather than
  // merges.
  EXPECT_EQ(v->classFlags->SetIndices(), std::vector<int>{8});
  EXPECT_FALSE(v->writable);
}

// The second status byte leaves validity as the engine holds it; the first sets it.
TEST_F(SensorTest, StatusBytesDifferInValidity) {
  // Each status byte is run with both prior validities, through both ComputeVarAttrs and
  // ComputeVarValidity.
  for (const char* name : {"Status_0", "Status_1"}) {
    for (bool before : {false, true}) {
      auto v = std::make_shared<engine::VariableObj>(nullptr, nullptr);
      v->valid = before;
      host::Ptr<host::Variable> io = v, out;
      ASSERT_EQ(component_->model().ComputeVarAttrs(E().KernelObject(), E().ModelObject(), name, io,
                                                    &out),
                host::S_OK);
      // Status_0 always ends valid; Status_1 keeps its prior value. For example, with before
      // false, Status_0 expects true and Status_1 expects false.
      const bool expected = std::string(name) == "Status_0" ? true : before;
      EXPECT_EQ(v->valid, expected) << name << " before " << before;
      // The reset undoes what ComputeVarAttrs wrote, so the validity call starts from the same
      // prior state.
      v->valid = before;
      // Starting from 0 means a call that leaves valid untouched reads as invalid; any nonzero
      // value counts as valid.
      host::VBool valid = 0;
      ASSERT_EQ(component_->model().ComputeVarValidity(E().KernelObject(), E().ModelObject(), name,
                                                       io, &valid),
                host::S_OK);
      EXPECT_EQ(valid != 0, expected) << name << " before " << before;
    }
  }
}

}  // namespace
}  // namespace sensortest
