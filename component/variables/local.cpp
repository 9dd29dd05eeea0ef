// Local, storage and control variables: the local copies that make up the primary-variable
// collection, the snapshot copies of the configuration, the download working values and the
// engine's connection settings.
#include "variables/shared_texts.h"
#include "variables/variable_row.h"

namespace ktr::vars {

namespace {

// Shared type descriptors. kFloat serves the PvCopy rows. kUnsigned1 serves the Register rows,
// loc_alarm_code, loc_transfer_function and loc_ne107. kUnsigned2 serves static_revision and
// backup_KeyCode_Edit.
constexpr TypeDesc kFloat{.code = TypeCode::Float};
constexpr TypeDesc kUnsigned1{.code = TypeCode::Unsigned, .size = 1};
constexpr TypeDesc kUnsigned2{.code = TypeCode::Unsigned, .size = 2};

// Values of __QZV__abort_process: 0 lets the process go on, and 1 to 5 each name why a download
// stopped. Entries 2 and 4 carry no |de| part, so they have English text only.
constexpr EnumRow kAbortItems[] = {
    {.value = 0, .description = "Continue"},
    {.value = 1,
     .description = "Download aborted, selected value in parameter \"Device specification\" does "
                    "not fit to the connected device|de|Das Schreiben an das Gerät wurde "
                    "abgebrochen, die Einstellung im Parameter \"Geräteausprägung\" passt nicht "
                    "zum angeschlossenen Gerät."},
    {.value = 2, .description = "Download aborted, device is locked."},
    {.value = 3,
     .description = "Download aborted, device has activated the WHG- overfill protection.|de|Das "
                    "Schreiben an das Gerät wurde abgebrochen, im Gerät ist die "
                    "Überfüllsicherung (WHG- Mode) aktiviert."},
    {.value = 4, .description = "pre_download is not in online mode"},
    {.value = 5,
     .description = "Download aborted, a wrong device is connected.|de|Das Schreiben an das "
                    "Gerät wurde abgebrochen, es ist ein falsches Gerät angeschlossen."},
};

// UnprotectedAnd in display.cpp tests only 0 and 1, so mode 2 leaves every row using those rules
// read only.
constexpr EnumRow kOnlineModeItems[] = {
    {.value = 0, .description = "Offline"},
    {.value = 1, .description = "Online"},
    {.value = 2, .description = "Online Synchronous|de|Online (synchron)"},
};

// Values are seconds between refreshes of dynamic parameters, and 0 turns refresh off. The row
// passes 60, the largest value here, as its second EnumType argument.
constexpr EnumRow kDynAvailItems[] = {
    {.value = 0, .description = "No Refresh|de|keine Aktualisierung"},
    {.value = 5, .description = "after 5 sec|de|nach 5 Sek."},
    {.value = 10, .description = "after 10 sec|de|nach 10 Sek."},
    {.value = 20, .description = "after 20 sec|de|nach 20 Sek."},
    {.value = 30, .description = "after 30 sec|de|nach 30 Sek."},
    {.value = 60, .description = "after 60 sec|de|nach 60 Sek."},
};

// Also in seconds: 120 is 2 min and 3600 is 60 min. Several values exceed 255, and this row, like
// the dynamic one, passes 2 as its first EnumType argument.
constexpr EnumRow kStaticAvailItems[] = {
    {.value = 0, .description = "No Refresh|de|keine Aktualisierung"},
    {.value = 120, .description = "after 2 min|de|nach 2 Min."},
    {.value = 300, .description = "after 5 min|de|nach 5 Min."},
    {.value = 600, .description = "after 10 min|de|nach 10 Min."},
    {.value = 1200, .description = "after 20 min|de|nach 20 Min."},
    {.value = 1800, .description = "after 30 min|de|nach 30 Min."},
    {.value = 3600, .description = "after 60 min|de|nach 60 Min."},
};

// Item 1 requests a full reload on connect. Item 0 keeps data from the previous session and relies
// on the two refresh intervals, as kRefreshOnConnectHelp explains.
constexpr EnumRow kRefreshOnConnectItems[] = {
    {.value = 1, .description = "Refresh Data Set|de|Datensatz Aktualisieren"},
    {.value = 0, .description = "No Refresh|de|keine Aktualisierung "},
};

// Help for __QZV__RefreshOnConnect; English and German parts each use \r\n to separate the off and
// on cases.
constexpr std::string_view kRefreshOnConnectHelp =
    "Sets the behavior for the connect.\r\n"
    "If refresh is switched off, data that was loaded from the device in a previous session is "
    "not loaded from the device again. Update of the data is then dependend only from the "
    "refresh intervalls.\r\n"
    "If refresh is switched on, all data will be loaded from the device.|de|Legt das Verhalten "
    "während eines Verbindungsaufbaus fest.\r\n"
    "Wird die Aktualisierung ausgeschaltet, werden die zuletzt gelesenen Daten weiter "
    "verwendet. Die Aktualiserung der Daten ist dann abhängig von der Einstellung der "
    "Aktualisierungsintervalle.\r\n"
    "Wird die Aktualisierung eingeschaltet, werden alle benötigten Daten direkt vom Gerät neu "
    "geladen.";

// Runs post_edit_KeyCode_Edit_offline after every edit of the offline lock code, whatever the
// online mode.
constexpr Action kKeyCodeOfflineActions[] = {
    {.method = "post_edit_KeyCode_Edit_offline", .gate = Gate::Always}};
// The list is never empty: the offline fitting is added only while offline editing.
constexpr Action kChannelsLocalActions[] = {
    {.method = "post_edit_Channels_LOCAL", .gate = Gate::Always},
    {.method = "one_channel_offline", .gate = Gate::OfflineEdit},
};

// A read-only floating-point copy in the primary-variable collection.
constexpr VariableRow PvCopy(std::string_view name, std::string_view label) {
  // The label is passed separately because it does not always follow the name: loc_pv_value is
  // labelled pv_value, while loc_pv_upper_range_value and loc_pv_lower_range_value keep their own
  // names as labels.
  return {.name = name, .label = label, .classes = kDevice, .write = ReadOnly, .type = kFloat};
}
// A readable and writable working register of the methods.
constexpr VariableRow Register(std::string_view name, std::string_view label,
                               std::uint32_t classes = kLocal) {
  // classes defaults to kLocal; download_flag passes kDevice instead. Every register is a one-byte
  // unsigned that is readable and writable.
  return {.name = name, .label = label, .classes = classes, .write = ReadWrite, .type = kUnsigned1};
}

// Rows of this area, as LocalRows returns them. __QZVsingleStorage_write_protect_offline is the
// flag UnprotectedAnd in display.cpp checks before offline edits. The offline lock code keeps the
// same 0 to 9990 bounds and 4d format as KeyCode_Edit in output.cpp. loc_pv_serial_number and
// sensor_serial_number share label and help, but only the first sets the 7d display format.
constexpr VariableRow kRows[] = {
    // Local copies of the primary variable.
    PvCopy("loc_pv_value", "pv_value"),
    PvCopy("loc_pv_analog_value", "pv_analog_value"),
    {.name = "loc_alarm_code",
     .label = "alarm_code",
     .classes = kDevice,
     .write = ReadOnly,
     .type = kUnsigned1},
    PvCopy("loc_percent_range", "percent_range"),
    {.name = "loc_transfer_function",
     .label = "loc_transfer_function",
     .classes = kDevice,
     .write = ReadOnly,
     .type = kUnsigned1},
    PvCopy("loc_pv_upper_range_value", "loc_pv_upper_range_value"),
    PvCopy("loc_pv_lower_range_value", "loc_pv_lower_range_value"),
    {.name = "loc_pv_unit",
     .label = "pv_unit",
     .classes = kDevice,
     .write = ReadWrite,
     .type = EnumType(1, 37, kPvUnitItems)},
    PvCopy("loc_pv_upper_limit", "pv_upper_limit"),
    PvCopy("loc_pv_lower_limit", "pv_lower_limit"),
    PvCopy("loc_pv_min_span", "pv_min_span"),
    PvCopy("loc_pv_damping", "pv_damping"),
    {.name = "loc_pv_serial_number",
     .valid = Validity::Untouched,
     .label = kSensorSerialLabel,
     .help = kSensorSerialHelp,
     .classes = kDevice,
     .write = ReadOnly,
     .type = {.code = TypeCode::Unsigned, .size = 3, .display = "7d"}},

    // Offline storage of the lock code and the write protection.
    {.name = "__QZVsingleStorage_KeyCode_Edit_offline",
     .label = "Security locking|de|Verriegelung",
     .classes = kLocal,
     .write = ReadWrite,
     .type = {.code = TypeCode::Unsigned,
              .size = 2,
              .display = "4d",
              .edit = "4d",
              .min = 0,
              .max = 9990},
     .postEdit = kKeyCodeOfflineActions},
    {.name = "__QZVsingleStorage_write_protect_offline",
     .valid = Validity::Untouched,
     .label = kWriteProtectLabel,
     .help = kWriteProtectHelp,
     .classes = kLocal,
     .write = ReadOnly,
     .type = EnumType(1, 1, kWriteProtectItems)},

    {.name = "QZVsingleStorage__Channels_LOCAL",
     .label = "Device specification|de|Geräteausprägung",
     .help = "It is indicated, whether it is an one- or two canal device.|de| Es wird angezeigt, "
             "ob es sich um ein Ein- oder Zweikanalgeraet handelt. ",
     .classes = kLocal,
     .write = UnlessWriteLocked,
     .type = EnumType(1, 1, kChannelItems),
     .postEdit = kChannelsLocalActions},

    // Storage, lock and snapshot copies.
    {.name = "sensor_serial_number",
     .label = kSensorSerialLabel,
     .help = kSensorSerialHelp,
     .classes = kDevice,
     .write = ReadOnly,
     .type = {.code = TypeCode::Unsigned, .size = 3}},
    {.name = "static_revision",
     .label = "Cfg chng count",
     .help = "Configuration Change Counter- This indicates the number of times the devices "
             "configuration or calibration has been changed by a host application or from a "
             "local operator interface.",
     .classes = kDevice | kOnlineDynamic,
     .write = ReadOnly,
     .type = kUnsigned2},
    Register("download_flag", "download_flag", kDevice),
    Register("sensortype_0_old", "Sensortype 0 local"),
    Register("sensortype_1_old", "Sensortype 1 local"),
    {.name = "pv_mode_old",
     .label = "PV mode local|de|PV Modus local",
     .classes = kLocal,
     .write = ReadWrite,
     .type = EnumType(1, 64, kPvModeItems)},
    Register("pv_unit_old", "pv_unit_local"),
    Register("unit_0_old", "unit_0_local"),
    Register("unit_1_old", "unit_1_local"),
    {.name = "function_mode_old",
     .label = "function_mode_local",
     .help = "",
     .classes = kDevice,
     .write = ReadWrite,
     .type = EnumType(1, 1, kFunctionModeItems)},
    {.name = "backup_KeyCode_Edit",
     .valid = Validity::Untouched,
     .classes = kLocal,
     .write = ReadWrite,
     .type = kUnsigned2},
    Register("__QZVsingleStorage_DownloadActive", "DownloadActive"),
    Register("__QZVsingleStorage_DeviceWasLockedBeforeDownload", "DeviceWasLockedBeforeDownload"),
    Register("__QZVsingleStorage_DTMWasLockedBeforeDownload", "DTMWasLockedBeforeDownload"),

    // Engine control.
    {.name = "__QZV__abort_process",
     .valid = Validity::Untouched,
     .label = "abort",
     .classes = kLocal,
     .type = EnumType(1, 5, kAbortItems)},
    {.name = "__QZV__INVOKEFUNCTIONID",
     .label = "__QZV__INVOKEFUNCTIONID",
     .classes = kLocal,
     .write = ReadWrite,
     .type = {.code = TypeCode::Signed, .size = 1}},
    {.name = "__QZV__OnlineMode",
     .valid = Validity::Untouched,
     .label = "Online Mode|de|Online Modus",
     .classes = kLocal,
     .type = EnumType(1, 2, kOnlineModeItems)},
    {.name = "__QZV__DynAvailTime",
     .valid = Validity::Untouched,
     .label = "Dynamic Parameter Refresh|de|Aktualisierung dynamischer Parameter",
     .help = "timer interval for refresh of dynamic parameters|de|Zeitintervall für die "
             "Aktualisierung dynamischer Parameter",
     .classes = kLocal,
     .type = EnumType(2, 60, kDynAvailItems)},
    {.name = "__QZV__StaticAvailTime",
     .valid = Validity::Untouched,
     .label = "Static Parameter Refresh|de|Aktualisierung statischer Parameter",
     .help = "timer interval for refresh of static parameters|de|Zeitintervall für die "
             "Aktualisierung statischer Parameter",
     .classes = kLocal,
     .type = EnumType(2, 3600, kStaticAvailItems)},
    {.name = "__QZV__RefreshOnConnect",
     .valid = Validity::Untouched,
     .label = "Refresh on Connect|de|Aktualisierung beim Verbindungsaufbau",
     .help = kRefreshOnConnectHelp,
     .classes = kLocal,
     .type = EnumType(1, 1, kRefreshOnConnectItems)},
    {.name = "loc_ne107",
     .valid = Validity::Untouched,
     .label = "input ne107",
     .classes = kLocal,
     .write = ReadWrite,
     .type = kUnsigned1},
};

}  // namespace

// Returns a span over kRows, which has static storage, so the span stays valid for the program's
// lifetime.
std::span<const VariableRow> LocalRows() { return kRows; }

}  // namespace ktr::vars
