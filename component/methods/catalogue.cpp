// Method catalogue: the 28 methods in registration order, their stored attributes and their
// bodies. One attribute template and one execution template serve every row.
#include "frame/catalogue.h"

#include <array>
#include <cstddef>
#include <string_view>

#include "frame/routing.h"
#include "methods/bodies.h"

namespace ktr {

namespace {

using namespace methods;

// Method class flags of the engine's MethodFlagSet; the component sets one of them.
constexpr int kFlagCount = 11;
// When a row holds this value, DescribeMethod returns at once, so label, help and class flags stay
// as the engine made them; only the post_edit_Channels_LOCAL row uses it.
constexpr int kKeepAttributes = -1;  // the attribute procedure changes nothing

// One row per method; its position in kRows is the index that the router returns and that both
// templates use to find the row again.
struct MethodRow {
  std::string_view name;
  const char* label;  // nullptr: left as the engine created it
  const char* help;   // nullptr: left as the engine created it
  // Any value other than kKeepAttributes must lie in 0..kFlagCount-1, because DescribeMethod sets
  // it after clearing flags 0 to 10; the rows use 1 or 8.
  int flag;           // the class flag set, or kKeepAttributes
  // Passed to MethodRun: kStatusAndMasks also creates a three-element local status array, and
  // kNoMasks skips the mask set-up.
  Setup setup;
  void (*body)(MethodRun&);
};

constexpr Setup kMasks = Setup::kMasks;

// Row order is the registration order and must match kNames; moving a row changes which index the
// engine's calls reach.
constexpr MethodRow kRows[] = {
    {"read_certificates", "Certificates|de|Zertifkate",
     "Shows the certificates, that the device received."
     "|de|Anzeige der Zertifikate, die das Gerät erhalten hat.",
     8, Setup::kStatusAndMasks, ReadCertificates},
    {"single_sens_offline", "", "", 8, kMasks, SingleSensOffline},
    {"one_channel_offline", "", "", 8, kMasks, OneChannelOffline},
    {"post_read_Channels", "", "", 8, kMasks, PostReadChannels},
    {"post_edit_Channels", "", "", 8, kMasks, PostEditChannels},
    {"post_edit_Channels_LOCAL", nullptr, nullptr, kKeepAttributes, Setup::kNoMasks,
     PostEditChannelsLocal},
    {"post_edit_set_output_min_max_range_and_span_offline", "post_edit_set_min_max_range_and_span",
     "", 1, kMasks, SetOutputMinMaxRangeAndSpanOffline},
    {"change_sensortypes_offline", "", nullptr, 8, kMasks, ChangeSensortypesOffline},
    {"fit_sensor_unit_to_pv_unit_offline", "", nullptr, 1, kMasks, FitSensorUnitToPvUnitOffline},
    {"post_edit_fit_pv_mode_to_sensortypes_offline", "", nullptr, 1, kMasks,
     FitPvModeToSensortypesOffline},
    {"post_edit_fit_SensorConnection_1_to_Sensortype_0_offline", "", nullptr, 1, kMasks,
     FitSensorConnection1ToSensortype0Offline},
    {"post_edit_function_mode", "", nullptr, 1, Setup::kNoMasks, PostEditFunctionMode},
    {"post_edit_fit_units_to_sensortype_0_offline", "", nullptr, 1, kMasks,
     FitUnitsToSensortype0Offline},
    {"post_edit_fit_units_to_sensortype_1_offline", "", nullptr, 1, kMasks,
     FitUnitsToSensortype1Offline},
    {"convert_unit_0_related_values_offline", "", nullptr, 1, kMasks,
     ConvertUnit0RelatedValuesOffline},
    {"convert_unit_1_related_values_offline", "", nullptr, 8, kMasks,
     ConvertUnit1RelatedValuesOffline},
    {"convert_pv_unit_related_values_offline", "", nullptr, 8, kMasks,
     ConvertPvUnitRelatedValuesOffline},
    {"convert_rj_values_related_pv_unit_offline", "", nullptr, 8, kMasks,
     ConvertRjValuesRelatedPvUnitOffline},
    {"post_edit_KeyCode_Edit_offline", "", nullptr, 8, kMasks, PostEditKeyCodeEditOffline},
    {"__QZV__init_upload", "__QZV__init_upload", nullptr, 8, kMasks, InitUpload},
    {"__QZV__post_upload", "__QZV__post_upload", nullptr, 8, kMasks, PostUpload},
    {"__QZV__init_download", "__QZV__init_download", nullptr, 8, kMasks, InitDownload},
    {"__QZV__post_download", "", nullptr, 8, kMasks, PostDownload},
    {"ne107_data_preparation", "", nullptr, 1, kMasks, Ne107DataPreparation},
    {"Method_Preset", "|en|Device reset|de|Gerät zurücksetzen", nullptr, 8, kMasks, MethodPreset},
    {"ST_Method_ResetSensorMinMaxValues_1",
     "Reset sensor min/max values|en zz|Res sens min/max"
     "|de|Sensor Min/Max-Werte zurücksetzen|de zz|Res sens min/max",
     "|en|Reset min/max- values of both sensors to their default values."
     "|de|Rücksetzen der Min/Max- Werte beider Sensoren auf die Defaultwerte.",
     8, kMasks, ResetSensorMinMaxValues},
    {"ST_Method_ResetLastDiagnostic", "|en|Last diagnostics reset|de|Letzte Diagnose zurücksetzen",
     nullptr, 8, kMasks, ResetLastDiagnostic},
    {"HO_Method_ResetConfigChanged_1",
     "Reset configuration changed flag|en zz|Res conf changed"
     "|de|Configuration Changed Flag zurücksetzen|de zz|Res conf changed",
     nullptr, 8, kMasks, ResetConfigChanged},
};

constexpr std::size_t kCount = std::size(kRows);
// Adding or removing a row without updating this count stops the build.
static_assert(kCount == 28);

// Built at compile time from kRows in the same order, so a name's index in kNames is also its row
// index.
constexpr auto kNames = [] {
  std::array<std::string_view, kCount> names{};
  for (std::size_t i = 0; i < kCount; ++i) names[i] = kRows[i].name;
  return names;
}();

// All eleven flags are cleared before one is set, so exactly one class flag ends true for every
// described row. For example, a row with flag 8 leaves only flag 8 set.
void DescribeMethod(std::size_t index, const Context&, host::MethodItem& obj) {
  const MethodRow& row = kRows[index];
  if (row.flag == kKeepAttributes) return;
  if (row.label) obj.SetLabel(row.label);
  if (row.help) obj.SetHelp(row.help);
  auto flags = obj.ClassFlags();
  for (int i = 0; i < kFlagCount; ++i) flags->Set(i, host::kFalse);
  flags->Set(row.flag, host::kTrue);
}

// The MethodRun constructor throws HostError when the environment, MethodEnvironment or MethodUi
// is missing, and then the body never runs. The run lives only for this call.
void ExecuteMethod(std::size_t index, const Context& ctx, const std::string& name,
                   std::shared_ptr<host::ItemEntry>& obj, host::VBool& inAbort) {
  const MethodRow& row = kRows[index];
  MethodRun run(ctx, name, obj, inAbort, row.setup);
  row.body(run);
}

}  // namespace

// Entry point also used by MethodRun's abort sequence, which calls it with inAbort set to true.
// The router is built once, on the first call; a name it does not find is ignored without error.
void RunMethodBody(const Context& ctx, const std::string& name,
                   std::shared_ptr<host::ItemEntry>& obj, host::VBool& inAbort) {
  static const frame::Router router(kNames);
  if (auto index = router.Find(name)) ExecuteMethod(*index, ctx, name, obj, inAbort);
}

// Built once and shared by every caller; it hands the engine the names together with the describe
// and execute templates.
const MethodCatalogue& Methods() {
  static const MethodCatalogue catalogue{kNames, DescribeMethod, ExecuteMethod};
  return catalogue;
}

}  // namespace ktr
