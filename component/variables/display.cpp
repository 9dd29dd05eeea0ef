// Display, diagnostic and identification variables: the last diagnostic event, the
// identification strings, the reference-junction temperature, the diagnostic options and the
// local display settings.
#include "variables/diagnostic_events.h"
#include "variables/shared_texts.h"
#include "variables/variable_row.h"

namespace ktr::vars {

namespace {

// ---------------------------------------------------------------- rules of this area

// Writable online without device protection, or offline without offline protection when the
// offline condition holds; read only in every other online mode.
bool UnprotectedAnd(const Context& ctx, bool offlineCondition(const Context&)) {
  // With __QZV__OnlineMode at 1, only write_protect decides. offlineCondition is not called, so
  // the mode-specific condition never restricts online writes.
  if (ValueIs(ctx, "__QZV__OnlineMode", 1)) return ValueIs(ctx, "write_protect", 0);
  // With mode 0, both parts must hold. Because && short-circuits, offlineCondition runs only when
  // the offline protection flag is 0.
  if (ValueIs(ctx, "__QZV__OnlineMode", 0)) {
    return ValueIs(ctx, "__QZVsingleStorage_write_protect_offline", 0) && offlineCondition(ctx);
  }
  // Any other mode value lands here. The mode list in local.cpp also has 2 (Online Synchronous),
  // so in that mode every row using these three rules is read only.
  return false;
}

// Drift-mode rule: offline only in dual-sensor mode.
bool DriftModeWritable(const Context& ctx) {
  // Governs Extended_Functions. The lambda has no captures, which lets it convert to the plain
  // function-pointer parameter of UnprotectedAnd; a capturing lambda would not compile here.
  // Example: offline, unprotected, Function_Mode 0 gives false, so the drift alert mode cannot be
  // chosen.
  return UnprotectedAnd(ctx, [](const Context& c) { return ValueIs(c, "Function_Mode", 1); });
}

// Drift-option rule: offline only while drift monitoring is on (alert or warning).
bool DriftOptionWritable(const Context& ctx) {
  // Governs both Drift_Underusage and Drift_Alert_Value. Offline, both become writable only after
  // Extended_Functions has been moved away from Off.
  return UnprotectedAnd(ctx, [](const Context& c) {
    // 1 and 2 are Alert and Warning in kDriftAlertModeItems. With 0 (Off), both drift options stay
    // read only offline.
    return ValueIs(c, "Extended_Functions", 1) || ValueIs(c, "Extended_Functions", 2);
  });
}

// Backup-threshold rule: offline only in the PV mode "SV1, SV2 above T".
bool BackupThresholdWritable(const Context& ctx) {
  // Governs Temperature_Threshold only. Offline, with PV_Mode 16 and offline protection 0, it is
  // writable; any other PV_Mode leaves it read only offline. Online it depends on write_protect
  // alone.
  return UnprotectedAnd(ctx, [](const Context& c) { return ValueIs(c, "PV_Mode", 16); });
}

// Drift alert limits: 0.1 to 999 (degF and degR: 0.18 to 1798.2), widened by 0.001.
LiveRange DriftAlertRange(const Context& ctx) {
  // PV_Unit 33 and 34 select the bounds scaled by 1.8: 0.1 × 1.8 = 0.18 and 999 × 1.8 = 1798.2.
  // Every other PV_Unit value, including one not listed anywhere, takes the second pair.
  if (ValueIs(ctx, "PV_Unit", 33) || ValueIs(ctx, "PV_Unit", 34)) {
    // Result is 0.179 to 1798.201, so a typed 0.18 or 1798.2 lies strictly inside the range.
    return {host::Variant(0.18 - 0.001), host::Variant(1798.2 + 0.001)};
  }
  // Result is 0.099 to 999.001. The integer literal 999 is promoted to double before adding 0.001,
  // so the sum keeps its fraction.
  return {host::Variant(0.1 - 0.001), host::Variant(999 + 0.001)};
}

// ---------------------------------------------------------------- enumerations and texts

constexpr EnumRow kNoYesItems[] = {
    {.value = 0, .description = "No|de|Nein"},
    {.value = 1, .description = "Yes|de|Ja"},
};
// Stored values of Extended_Functions. DriftOptionWritable reads 1 and 2 from this list as
// monitoring being on.
constexpr EnumRow kDriftAlertModeItems[] = {
    {.value = 0, .description = "Off|de|Aus"},
    {.value = 1, .description = "Alert|de|Alarm"},
    {.value = 2, .description = "Warning|de|Warnung"},
};
// Value 0 triggers on exceeding the chosen deviation and 1 on falling below it, matching the two
// cases in kDriftUnderusageHelp.
constexpr EnumRow kDriftModeItems[] = {
    {.value = 0, .description = "higher|de|größer"},
    {.value = 1, .description = "lower|de|kleiner"},
};
// Value 0 only warns when the ambient specification is exceeded; 1 raises an alarm, as
// kAmbientAlertHelp describes.
constexpr EnumRow kAmbientAlertItems[] = {
    {.value = 0, .description = "Alert off|de|Alarm aus"},
    {.value = 1, .description = "Alert on|de|Alarm ein"},
};
// Labels carry only the frequency number and no German part; the Hz unit comes from the row's
// FixedUnit. Stored value 1 therefore reads as 60 with the Hz unit.
constexpr EnumRow kMainsFilterItems[] = {
    {.value = 0, .description = "50"},
    {.value = 1, .description = "60"},
};
// Stored values are indices 0 to 2, not seconds. Value 2 stands for the 5 second hysteresis and 0
// switches it off.
constexpr EnumRow kFailureToleranceItems[] = {
    {.value = 0, .description = "Off|de|Aus"},
    {.value = 1, .description = "2 sec.|de|2 Sek."},
    {.value = 2, .description = "5 sec.|de|5 Sek."},
};
// The stored value equals the number of digits after the point: 0 shows as xxxx and 2 as xx.xx.
constexpr EnumRow kDecimalPlacesItems[] = {
    {.value = 0, .description = "xxxx"},
    {.value = 1, .description = "xxx.x"},
    {.value = 2, .description = "xx.xx"},
};
// Stored values 0 to 3 are indices and the seconds live in the labels. Value 1 therefore displays
// as 4 with the unit from kSecondsUnit, and 3 as 8.
constexpr EnumRow kDisplayTimeItems[] = {
    {.value = 0, .description = "2"},
    {.value = 1, .description = "4"},
    {.value = 2, .description = "6"},
    {.value = 3, .description = "8"},
};

// Each help text holds the English part first, then the German part after |de|; \r\n breaks lines
// inside a part. This one belongs to Extended_Functions and describes its Alert and Warning items.
constexpr std::string_view kExtendedFunctionsHelp =
    "Enables the seneor drift monitioring \r\n"
    "Alarm: The 'Caution' icon becomes active on the display. The device switches to error "
    "signal. \r\n"
    "Warning: The 'Caution' icon becomes active on the display. A warning is transmitted via "
    "the HART protocol."
    "|de|Aktiviert die Sensor Driftüberwachung \r\n"
    "Alarm: Im Display wird das Achtung-Symbol aktiv. Das Gerät schaltet auf Fehlersignal. \r\n"
    "Warnung: Im Display wird das Achtung-Symbol aktiv. Eine Warnung wird über das "
    "HART-Protokoll versendet.";

// Help for Drift_Underusage; its two cases match the two items of kDriftModeItems.
constexpr std::string_view kDriftUnderusageHelp =
    "Higher: Warning or alarm is activated in case of exceedance of chosen deviation value. "
    "Lower: Warning or alarm is activated in case of under-usage of chosen deviation. "
    "|de|Größer: Ausgewählte Warnung oder Alarm wird bei überschreiten der eingegebenen "
    "Abweichung aktiviert. Kleiner: Ausgewählte Warnung oder Alarm wird bei unterschreiten der "
    "eingegebenen Abweichung aktiviert. ";

// Help for Drift_Alert_Value, whose live bounds come from DriftAlertRange and whose unit follows
// PV_Unit.
constexpr std::string_view kDriftAlertValueHelp =
    "Define the deviation set point for before chosen warning or alarm.|de|Eingabe Grenzwert "
    "für Driftalarm bzw. -warnung. Abhängig von der Funktion \u2019Modus Drifterkennung\u2019 "
    "wird bei Über- oder Unterschreitung Driftalarm bzw. -warnung aktiv.";

constexpr std::string_view kAmbientAlertHelp =
    "Activate the ambient temperature alarm. If the parameter OFF is selected only a warning is "
    "issued on exceeding the specification. If ON is selected then an alarm is initiated when "
    "this value is exceeded."
    "|de|Aktivierung des Umgebungstemperatur\r\n"
    " alarms. Wird der Parameter OFF gewählt, wird bei Überschreitung der Spezifikation eine "
    "Warnung angezeigt. Wird ON gewählt, wird bei Überschreitung ein Alarm ausgelöst. ";

constexpr std::string_view kMainsFilterHelp =
    "Select power filter, dependent on matching frequency of individual power networks.|de|Beim "
    "Netzfilter kann die für das Netz passende Frequenz gewählt werden.";

constexpr std::string_view kCorrosionHelp =
    "Switch corrosion monitor on or off.|de|Es kann die Korrosions\r\n"
    " überwachung ein- bzw. ausgeschalten werden. ";

// Help for Failure_Tolerance; its off, 2 second and 5 second cases match the three items of
// kFailureToleranceItems.
constexpr std::string_view kFailureToleranceHelp =
    "Hysteresis switch for the analog output in case of alarm. Possibilities are off, 2 seconds "
    "or 5 seconds that analog output freezes in case of alarm.|de|Alarmhysterese ist die Zeit "
    "nach welcher der Analogausgang einen aufgetretenen Fehlerfall mit dem eingestellten "
    "Fehlerstrom ausgibt. Die Möglichkeiten sind aus, 2 Sekunden oder 5 Sekunden.";

// Help for Temperature_Threshold, the temperature T of the PV mode tested in
// BackupThresholdWritable.
constexpr std::string_view kThresholdHelp =
    "Threshold temperature T when device switches to sensor 1. If temperature at Sensor 1 drops "
    "below temperature T PV value is sensor 1 again. |de|Grenzwerttemperatur T des Sensor 1, bei "
    "dem auf Sensor 2 umgeschalten wird. Bei Unterschreiten der Temperatur an Sensor 1 wird auf "
    "diesen zurückgeschalten. ";

// Help for Display_Mode. Its row is a one-byte unsigned with no item list and no min or max, so
// the row itself does not limit the entered value.
constexpr std::string_view kDisplayModeHelp =
    "It is possible to change the display mode. With this parameter you can select the "
    "displayed values. The corresponding value can be taken from the operating instructions. "
    "|de|Es besteht die Möglichkeit, den Anzeigemodus zu verändern. Mit der Eingabe dieses "
    "Parameters kann die Art der angezeigten Werte eingestellt werden. Die entsprechenden Werte "
    "können der Betriebsanleitung entnommen werden.";

// Help for Display_PV_Text, a PackedAscii row of size 8 that is writable unless write-locked.
constexpr std::string_view kDisplayTextHelp =
    "In this parameter a text can be entered that appears in the display on PV "
    "indication.|de|Mit diesem Parameter kann der Text angegeben werden, der bei der Anzeige des "
    "PV im Display erscheint.";

// Help for Decimal_Places; the none, one and two choices match kDecimalPlacesItems.
constexpr std::string_view kDecimalPlacesHelp =
    "With this parameter the amount of decimal places shown for values (e.g. PV, RJ...) on the "
    "display can be set between none, one and two. |de|Mit der Eingabe dieses Parameters kann "
    "die Anzahl der Dezimalstellen für Werte (z.B. PV, RJ...) auf dem Display zwischen keiner, "
    "einer und zwei ausgewählt werden.";

// Help for Display_Time, whose items start at 2 seconds.
constexpr std::string_view kDisplayTimeHelp =
    "With this parameter the duration of the different displaymodes can be set in seconds. The "
    "minimum is 2 seconds.|de|Mit diesem Parameter kann die Anzeige der verschiedenenAnzeigemodi "
    "in Sekunden eingestellt werden. Das Minimum ist2 Sekunden.";

// Used only by Display_Time in this file; the mains filter builds its Hz unit inline instead.
constexpr Unit kSecondsUnit = FixedUnit("s|kt|.b.s.e.");

// A reference-junction temperature shown in the unit of rj_unit.
constexpr VariableRow RjTemperature(std::string_view name, std::string_view label,
                                    std::string_view help) {
  // All three RJ rows share this shape: read only, two decimals, online-dynamic, and labelled with
  // the unit held in rj_unit. The four items of rj_unit (32 to 35) are listed in output.cpp.
  return {.name = name,
          .label = label,
          .help = help,
          .classes = kDevice | kOnlineDynamic,
          .write = ReadOnly,
          .type = {.code = TypeCode::Float, .display = ".2f"},
          .unit = FollowsUnit("rj_unit")};
}
// Builds the read-only identification rows. They have no unit and no online-dynamic class. The
// caller supplies the type, e.g. PackedAscii of size 8 for Device_Release, 12 for the serial
// number and revisions, and Unsigned of size 4 for Certificates.
constexpr VariableRow Identification(std::string_view name, std::string_view label,
                                     std::string_view help, TypeDesc type) {
  return {.name = name,
          .label = label,
          .help = help,
          .classes = kDevice,
          .write = ReadOnly,
          .type = type};
}

// Rows of this area, in the order DisplayRows returns them. Writability comes from ReadOnly,
// UnlessWriteLocked or one of the three mode rules above. Only Drift_Alert_Value carries a live
// range; Temperature_Threshold has none, so its row sets no bounds. Last_Diagnostic1 takes its
// items live from LastDiagnosticItems rather than from a fixed list here.
constexpr VariableRow kRows[] = {
    {.name = "Last_Diagnostic1",
     .label = "Last diagnostics|de|Letzte Diagnose",
     .help = "Shows the last occurred device status message.|de|Die letzte aufgetretene "
             "Diagnosemeldung wird angezeigt.",
     .classes = kDevice | kOnlineDynamic,
     .write = ReadOnly,
     .type = {.code = TypeCode::Enumerated,
              .size = 2,
              .defaultValue = 1209,
              .liveItems = LastDiagnosticItems}},
    {.name = "Configuration_Changed",
     .label = "Config. changed|de|Einstel. geändert",
     .help = "Shows if the unit set-up has been changed.|de|Zeigt an ob die Gräteeinstellungen "
             "verändert wurden.",
     .classes = kDevice | kOnlineDynamic,
     .write = UnlessWriteLocked,
     .type = EnumType(1, 1, kNoYesItems)},

    Identification("Device_Release", "Device release|de|Geräterelease",
                   "Displays the device release.|de|Gibt das Geräterelease an.",
                   {.code = TypeCode::PackedAscii, .size = 8}),
    Identification("Serial_No", "Serial no.|de|Seriennr.",
                   "Serial no. - Reports the serial number of the transmitter.|de|Seriennr. - "
                   "Zeigt die Seriennummer des Transmitters an.",
                   {.code = TypeCode::PackedAscii, .size = 12}),
    Identification("Software_Rev", "Firmware version|de|Firmware Version.",
                   "Firmware Version - Reports the firmware version number.|de|Firmware Version "
                   "- Gibt die Softwareversion an.",
                   {.code = TypeCode::PackedAscii, .size = 12}),
    Identification("Hardware_Rev", "Hardware version|de|Hardwareversion",
                   "Hardware revision - Shows the hardware version number.|de|Hardware Version - "
                   "Gibt die Hardware Version an.",
                   {.code = TypeCode::PackedAscii, .size = 12}),
    Identification("Certificates", "Certificates|de|Zertifikate", "",
                   {.code = TypeCode::Unsigned, .size = 4}),
    RjTemperature("RJ_Value", "RJ value|de|RJ Wert",
                  "Indicates the internal temperature of the device.|de|Zeigt die interne "
                  "Temperatur des Messgeräts an. "),

    RjTemperature("RJ_Max_Indicator", "Max RJ value|de|Maximaler RJ Wert",
                  "Shows the maximum RJ value. |de|Es wird der Maximalwert für die interne "
                  "Temperatur angezeigt. "),
    RjTemperature("RJ_Min_Indicator", "Min RJ value|de|Minimaler RJ Wert",
                  "Shows the minimum RJ value. |de|Es wird der Minimalwert für die interne "
                  "Temperatur angezeigt. "),
    {.name = "Extended_Functions",
     .label = "Drift alert mode|de|Driftalarm modus",
     .help = kExtendedFunctionsHelp,
     .classes = kDevice,
     .write = DriftModeWritable,
     .type = EnumType(1, 2, kDriftAlertModeItems)},
    {.name = "Drift_Underusage",
     .label = "Drift mode|de|Drift modus",
     .help = kDriftUnderusageHelp,
     .classes = kDevice,
     .write = DriftOptionWritable,
     .type = EnumType(1, 1, kDriftModeItems)},
    {.name = "Drift_Alert_Value",
     .label = "Drift alert value|de|Driftalarm Grenzwert",
     .help = kDriftAlertValueHelp,
     .classes = kDevice,
     .write = DriftOptionWritable,
     .type = {.code = TypeCode::Float, .display = ".2f", .edit = ".2f", .range = DriftAlertRange},
     .unit = FollowsUnit("PV_Unit")},
    {.name = "Alarm_Ambient_Temp",
     .label = "Ambient alert|de|Alarm Umgeb.temp.",
     .help = kAmbientAlertHelp,
     .classes = kDevice,
     .write = UnlessWriteLocked,
     .type = EnumType(1, 1, kAmbientAlertItems)},
    {.name = "Filter_50_60_Hz",
     .label = "Mains filter|de|Netzfilter",
     .help = kMainsFilterHelp,
     .classes = kDevice,
     .write = UnlessWriteLocked,
     .type = EnumType(1, 1, kMainsFilterItems),
     .unit = FixedUnit("Hz|kt|.b.Hz.e.")},
    {.name = "Corrosion_Detection",
     .label = "Corros. detection|de|Korros.erkennung",
     .help = kCorrosionHelp,
     .classes = kDevice,
     .write = UnlessWriteLocked,
     .type = EnumType(1, 1, kOffOnItems)},
    {.name = "Failure_Tolerance",
     .label = "Alarmhysteresis|de|Alarmhysterese",
     .help = kFailureToleranceHelp,
     .classes = kDevice,
     .write = UnlessWriteLocked,
     .type = EnumType(1, 2, kFailureToleranceItems)},
    {.name = "Temperature_Threshold",
     .label = "Temperature T|de|Temperatur T",
     .help = kThresholdHelp,
     .classes = kDevice,
     .write = BackupThresholdWritable,
     .type = {.code = TypeCode::Float, .display = ".2f", .edit = ".2f"},
     .unit = FollowsUnit("PV_Unit")},
    {.name = "Display_Mode",
     .label = "Display|de|Anzeige",
     .help = kDisplayModeHelp,
     .classes = kDevice,
     .write = UnlessWriteLocked,
     .type = {.code = TypeCode::Unsigned, .size = 1}},
    {.name = "Display_PV_Text",
     .label = "Display text|de|Displaytext",
     .help = kDisplayTextHelp,
     .classes = kDevice,
     .write = UnlessWriteLocked,
     .type = {.code = TypeCode::PackedAscii, .size = 8}},
    {.name = "Decimal_Places",
     .label = "Decimal places|de|Dezimalstellen",
     .help = kDecimalPlacesHelp,
     .classes = kDevice,
     .write = UnlessWriteLocked,
     .type = EnumType(1, 2, kDecimalPlacesItems)},
    {.name = "Display_Time",
     .label = "Display interval|de|Displayzeit",
     .help = kDisplayTimeHelp,
     .classes = kDevice,
     .write = UnlessWriteLocked,
     .type = EnumType(1, 3, kDisplayTimeItems),
     .unit = kSecondsUnit},
};

}  // namespace

// kRows has static storage, so the returned span stays valid for the whole program, and its length
// is the array's row count, fixed at compile time.
std::span<const VariableRow> DisplayRows() { return kRows; }

}  // namespace ktr::vars
