// Output, alarm and loop variables: the PV and its 4-20 mA output, the PV limits and range,
// output direction, damping and failure behaviour, loop test and current trim, the fixed
// reference enumerations, the factory-reset selector and the lock code.
#include <string_view>

#include "variables/shared_texts.h"
#include "variables/variable_row.h"

namespace ktr::vars {

namespace {

// ---------------------------------------------------------------- rules

// The configured range may span from the PV lower limit to the PV upper limit, keeping at
// least the minimum span between its two ends. The limits are used as the device reports
// them; a reversed result is passed on as computed.
struct PvLimits {
  // Value of sensor_lower_limit, the lowest bound either range end may take.
  double lower;
  // Value of sensor_upper_limit, the highest bound either range end may take.
  double upper;
  // Value of sensor_minimum_span, the least distance each range end keeps from the opposite limit.
  double minSpan;
};
// Reads the three limit rows anew on every call, so a change the device reports takes effect at
// the next range check. AsDouble turns each value into a double.
PvLimits ReadPvLimits(const Context& ctx) {
  return {ReadValue(ctx, "sensor_lower_limit").AsDouble(),
          ReadValue(ctx, "sensor_upper_limit").AsDouble(),
          ReadValue(ctx, "sensor_minimum_span").AsDouble()};
}
// Example: limits -200 and 850 with a minimum span of 10 give -200 to 840 for Out_Range_Low. The
// bounds use only the limits, never the current Out_Range_High.
LiveRange LowerRangeValueLimits(const Context& ctx) {
  const PvLimits l = ReadPvLimits(ctx);
  return {l.lower, l.upper - l.minSpan};
}
// The same limits give -190 to 850 for Out_Range_High. With limits 0 and 5 and a span of 10, the
// result is 10 to 5.
LiveRange UpperRangeValueLimits(const Context& ctx) {
  const PvLimits l = ReadPvLimits(ctx);
  return {l.lower + l.minSpan, l.upper};
}

// Loop test and trim act on the current loop: they are locked with the device, and also
// while the device is in multidrop (a polling address other than 0 fixes the current).
bool UnlessLoopLocked(const Context& ctx) {
  // Both conditions must hold: the device is not write-locked and polling_address is 0. Example:
  // at polling address 3, Loop_Test, Loop_Test_Value, Trim_4mA and Trim_20mA stay read only even
  // without a lock.
  return !IsWriteLocked(ctx) && ValueIs(ctx, "polling_address", 0);
}

// ---------------------------------------------------------------- fixed data

constexpr std::string_view kMilliampText = "mA|kt|.b.mA.e.";
// Unit texts shared by several rows; kMilliampText alone serves the output, fault, simulation and
// trim rows.
constexpr std::string_view kPercentText = "%|kt|%";
constexpr std::string_view kSecondsText = "s|kt|.b.s.e.";
// Name of the unit row followed by Out_Value, the minimum span, both limits and both range values.
constexpr std::string_view kPvUnit = "PV_Unit";

// Value 0 rises from 4 to 20 mA over the range and 1 falls from 20 to 4 mA. Out_Range_Low
// therefore maps to the 4 mA end only with 0.
constexpr EnumRow kOutModeItems[] = {
    {.value = 0, .description = "4...20"},
    {.value = 1, .description = "20...4"},
};
// Value 1 drives the output to at least 21.6 mA on a sensor fault and 0 to at most 3.6 mA.
// Hi_Alarm_Output sets the high current between 21.6 and 23 mA.
constexpr EnumRow kErrorModeItems[] = {
    {.value = 1, .description = "Max >= 21.6|de|Max >= 21,6"},
    {.value = 0, .description = "Min <= 3.6|de|Min <= 3,6"},
};
// One item only, so input_transfer_function, a read-only row, can hold just code 0.
constexpr EnumRow kTransferFunctionItems[] = {Copied(0, "transfer_function_code")};
// Single item 251, the only value nul_unit offers.
constexpr EnumRow kNoUnitItems[] = {Copied(251, "units_code")};
// The four codes 32 to 35 that rj_unit can hold; the RjTemperature rows in display.cpp take their
// unit from it.
constexpr EnumRow kRjUnitItems[] = {Copied(32, "units_code"), Copied(33, "units_code"),
                                    Copied(34, "units_code"), Copied(35, "units_code")};

// The PV limits as the device reports them: shown with two decimals, never edited.
constexpr TypeDesc kPvLimitType{.code = TypeCode::Float, .display = ".2f"};
// Builds editable floats with two decimals whose bounds come from the given rule; Out_Range_Low
// and Out_Range_High use it. kPvLimitType above has no edit format and also serves Out_Value.
constexpr TypeDesc RangeValueType(RangeRule range) {
  // The rule is stored as a function, not called here, which keeps this builder usable in constant
  // expressions.
  return {.code = TypeCode::Float, .display = ".2f", .edit = ".2f", .range = range};
}

// Runs ne107_data_preparation after Out_Value is read; the gate member is left at its default.
constexpr Action kPvRead[] = {{"ne107_data_preparation"}};

// ---------------------------------------------------------------- rows, in registration order

constexpr VariableRow kRows[] = {
    {.name = "Out_Value",
     .label = "PV|fr|VP|de|PV|kt|.b.PV.e.",
     .help = "Primary variable- The value of the primary variable, computed from the sensor "
             "values according to the PV mode."
             "|fr|Variable primaire- La valeur de la variable primaire, calculée à partir des "
             "valeurs des capteurs selon le mode VP."
             "|de|Primärvariable- Der Wert der Primärvariablen, berechnet aus den Sensorwerten "
             "gemäß dem PV Modus."
             "|kt|.b.PV.e.- .b.PV.e. mo-do ni sitagatte sennsa- no atai kara keisann sareta "
             "puraimari hennsuu no atai.",
     .classes = kDevice | kOnlineDynamic,
     .write = ReadOnly,
     .type = kPvLimitType,
     .unit = FollowsUnit(kPvUnit),
     .postRead = kPvRead},
    {.name = "Out_Value_4_20",
     .label = "AO|de|AO",
     .help = "Analog output- The current of the 4-20 mA output."
             "|de|Analogausgang- Der Strom des 4-20 mA Ausgangs.",
     .classes = kDevice | kOnlineDynamic,
     .write = ReadOnly,
     .type = {.code = TypeCode::Float, .display = ".3f"},
     .unit = FixedUnit(kMilliampText)},
    {.name = "Out_Value_Percent",
     .label = "PV value in %|de|PV-Wert in %",
     .help = "Percent of range- The primary variable in percent of the configured range."
             "|fr|Pourcentage de l'échelle- La variable primaire en pourcentage de l'échelle "
             "configurée."
             "|de|Prozent vom Messbereich- Die Primärvariable in Prozent des eingestellten "
             "Messbereichs."
             "|kt|rennji no pa-sennto- settei sareta rennji ni taisuru .b.PV.e. no pa-sennto.",
     .classes = kDevice | kOnlineDynamic,
     .write = ReadOnly,
     .type = {.code = TypeCode::Float, .display = ".3f"},
     .unit = FixedUnit(kPercentText)},
    {.name = "sensor_minimum_span",
     .label = "PV Min span|fr|EMR mini VP|de|PV min.Meßspanne|kt|.b.PV .e.saisyou supann",
     .help = "PV minimum span- The smallest difference between the PV upper and lower range "
             "values that the device allows."
             "|fr|Échelle minimale VP- La plus petite différence entre la valeur haute et la "
             "valeur basse de l'échelle VP que l'appareil admet."
             "|de|PV minimale Messspanne- Die kleinste Differenz zwischen PV Endwert und PV "
             "Anfangswert, die das Gerät zulässt."
             "|kt|.b.PV .e.saisyou supann- kiki ga yurusu .b.PV.e. no zyougennti to kagennti no "
             "saisyou no sa.",
     .classes = kDevice,
     .write = ReadOnly,
     .type = kPvLimitType,
     .unit = FollowsUnit(kPvUnit)},
    {.name = "sensor_lower_limit",
     .label = "PV lower range limit|de|Untere PV Grenze",
     .help = "PV lower range limit defines the maximum usable value for the PV lower range value."
             "|de|Die untere PV Grenze legt den äußersten verwendbaren Wert für den PV "
             "Anfangswert fest.",
     .classes = kDevice,
     .write = ReadOnly,
     .type = kPvLimitType,
     .unit = FollowsUnit(kPvUnit)},
    {.name = "sensor_upper_limit",
     .label = "PV upper range limit|de|Obere PV Grenze",
     .help = "PV upper range limit defines the maximum usable value for the PV upper range value."
             "|de|Die obere PV Grenze legt den äußersten verwendbaren Wert für den PV Endwert "
             "fest.",
     .classes = kDevice,
     .write = ReadOnly,
     .type = kPvLimitType,
     .unit = FollowsUnit(kPvUnit)},
    {.name = "Out_Range_Low",
     .label = "PV lower range value|de|PV Anfangswert",
     .help = "PV lower range value- The value of the primary variable at which the analog output "
             "is at 4 mA (at 20 mA when the output is reversed)."
             "|fr|Valeur basse d'échelle VP- La valeur de la variable primaire pour laquelle la "
             "sortie analogique est à 4 mA (à 20 mA si la sortie est inversée)."
             "|de|PV Anfangswert- Der Wert der Primärvariablen, bei dem der Analogausgang 4 mA "
             "ausgibt (20 mA bei umgekehrtem Ausgang)."
             "|kt|.b.PV.e. kagennti- anarogu syuturyoku ga .b.4 mA.e. (gyaku no baai wa .b.20 "
             "mA.e.) ni naru .b.PV.e. no atai.",
     .classes = kDevice,
     .write = UnlessWriteLocked,
     .type = RangeValueType(LowerRangeValueLimits),
     .unit = FollowsUnit(kPvUnit)},
    {.name = "Out_Range_High",
     .label = "PV upper range value|de|PV Endwert",
     .help = "PV upper range value- The value of the primary variable at which the analog output "
             "is at 20 mA (at 4 mA when the output is reversed)."
             "|fr|Valeur haute d'échelle VP- La valeur de la variable primaire pour laquelle la "
             "sortie analogique est à 20 mA (à 4 mA si la sortie est inversée)."
             "|de|PV Endwert- Der Wert der Primärvariablen, bei dem der Analogausgang 20 mA "
             "ausgibt (4 mA bei umgekehrtem Ausgang)."
             "|kt|.b.PV.e. zyougennti- anarogu syuturyoku ga .b.20 mA.e. (gyaku no baai wa .b.4 "
             "mA.e.) ni naru .b.PV.e. no atai.",
     .classes = kDevice,
     .write = UnlessWriteLocked,
     .type = RangeValueType(UpperRangeValueLimits),
     .unit = FollowsUnit(kPvUnit)},
    {.name = "Out_Mode",
     .label = "Analog output|de|Analogausgang",
     .help = "Direction of the analog output: rising from 4 to 20 mA or falling from 20 to 4 mA "
             "over the range."
             "|de|Richtung des Analogausgangs: steigend von 4 bis 20 mA oder fallend von 20 bis "
             "4 mA über den Messbereich.",
     .classes = kDevice,
     .write = UnlessWriteLocked,
     .type = EnumType(1, 1, kOutModeItems),
     .unit = FixedUnit(kMilliampText)},
    {.name = "Out_Damping",
     .label = "Filter time|de|Filter",
     .help = "Input for filter, from measurement recording to output. (0 to 60 seconds)"
             "|de|Eingabe des Filters von der Messwerterfassung bis zum Ausgang. (0 bis 60 "
             "Sekunden)",
     .classes = kDevice,
     .write = UnlessWriteLocked,
     .type = {.code = TypeCode::Float, .display = "2.1f", .edit = ".1f", .min = 0, .max = 60},
     .unit = FixedUnit(kSecondsText)},
    {.name = "Error_Mode",
     .label = "Fault condition|de|Fehlerverhalten",
     .help = "Select the fault information on sensor fault. When a sensor defect is recognised "
             "the transmitter transmits the defined output value."
             "|de|Auswahl der Fehlermeldung bei Sensorfehler. Wird ein Sensordefekt erkannt, "
             "gibt der Transmitter den festgelegten Ausgangswert aus.",
     .classes = kDevice,
     .write = UnlessWriteLocked,
     .type = EnumType(1, 1, kErrorModeItems),
     .unit = FixedUnit(kMilliampText)},
    {.name = "Hi_Alarm_Output",
     .label = "Failure output|de|Fehlerstromwert",
     .help = "Defines the exact failure output value in case of high alarm between 21.6 mA and "
             "23 mA."
             "|de|Legt den genauen Fehlerstromwert bei Hochalarm zwischen 21,6 mA und 23 mA "
             "fest.",
     .classes = kDevice,
     .write = UnlessWriteLocked,
     .type = {.code = TypeCode::Float, .display = "5.2f", .edit = ".2f", .min = 21.6, .max = 23},
     .unit = FixedUnit(kMilliampText)},
    {.name = "Out_Of_Range_Alarm",
     .label = "Over/Und.rangealarm |de|Über-/Unters.alarm",
     .help = "On: In case of under- or overrange the transmitter will switch to alarm. Off: In "
             "case of under- or overrange the analog output freezes at 3.8 mA in underrange and "
             "at 20.5 mA in overrange. "
             "|de|Ein: Bei Unter- oder Überschreitung des Messbereichs geht der Transmitter in "
             "den Alarm. Aus: Bei Unter- oder Überschreitung des Messbereichs bleibt der "
             "Analogausgang bei Unterschreitung auf 3,8 mA und bei Überschreitung auf 20,5 mA "
             "stehen.",
     .classes = kDevice,
     .write = UnlessWriteLocked,
     .type = EnumType(1, 1, kOffOnItems)},
    {.name = "Loop_Test",
     .label = "Simulation mode|de|Ausgangssimulation",
     .help = "Simulation mode is used to change the device's operating mode. OFF for normal "
             "measure operation. ON for analog output simulation. The value of analog output "
             "can be inserted in the page Simulation value."
             "|de|Mit der Ausgangssimulation wird die Betriebsart des Geräts umgeschaltet. AUS "
             "für den normalen Messbetrieb. EIN für die Simulation des Analogausgangs. Der Wert "
             "des Analogausgangs kann auf der Seite Simulationswert eingegeben werden.",
     .classes = kDevice,
     .write = UnlessLoopLocked,
     .type = EnumType(1, 1, kOffOnItems)},
    {.name = "Loop_Test_Value",
     .label = "Simulation value|de|Simulationswert",
     .help = "Current at the output when simulation is set to ON. (value between 3.58 and 21.7 "
             "mA)"
             "|de|Strom am Ausgang, wenn die Simulation auf EIN steht. (Wert zwischen 3,58 und "
             "21,7 mA)",
     .classes = kDevice,
     .write = UnlessLoopLocked,
     .type = {.code = TypeCode::Float, .display = ".2f", .edit = ".2f", .min = 3.58, .max = 21.7},
     .unit = FixedUnit(kMilliampText)},
    {.name = "Trim_4mA",
     .label = "Trim 4 mA|de|Trimmung 4 mA",
     .help = "Fine tuning of the upper range value (4 mA). (+- 0.15 mA)"
             "|de|Feinabgleich des Ausgangsstroms bei 4 mA. (+- 0,15 mA)",
     .classes = kDevice,
     .write = UnlessLoopLocked,
     .type = {.code = TypeCode::Float, .display = ".3f", .edit = ".3f", .min = -0.15, .max = 0.15},
     .unit = FixedUnit(kMilliampText)},
    {.name = "Trim_20mA",
     .label = "Trim 20 mA|de|Trimmung 20 mA",
     .help = "Fine tuning of the upper range value (20 mA). (+- 0.15 mA)"
             "|de|Feinabgleich des Ausgangsstroms bei 20 mA. (+- 0,15 mA)",
     .classes = kDevice,
     .write = UnlessLoopLocked,
     .type = {.code = TypeCode::Float, .display = ".3f", .edit = ".3f", .min = -0.15, .max = 0.15},
     .unit = FixedUnit(kMilliampText)},
    {.name = "input_transfer_function",
     .label = "Transfer function|de|Übertragungsfunktion",
     .help = "Transfer function- The relation between the primary variable and the analog "
             "output; this device uses a linear transfer function."
             "|fr|Fonction de transfert- La relation entre la variable primaire et la sortie "
             "analogique; cet appareil utilise une fonction de transfert linéaire."
             "|de|Übertragungsfunktion- Der Zusammenhang zwischen der Primärvariablen und dem "
             "Analogausgang; dieses Gerät verwendet eine lineare Übertragungsfunktion."
             "|kt|dennsou kannsuu- .b.PV.e. to anarogu syuturyoku no kankei. kono kiki wa "
             "senkei no dennsou kannsuu wo tukaimasu.",
     .classes = kDevice,
     .write = ReadOnly,
     .type = EnumType(1, 0, kTransferFunctionItems)},
    {.name = "nul_unit",
     .label = "No unit|de|Einheitenlos",
     .help = "",
     .classes = kDevice,
     .write = ReadWrite,
     .type = EnumType(1, 251, kNoUnitItems)},
    {.name = "rj_unit",
     .label = "RJ Unit|de|Einheit RJ",
     .help = "",
     .classes = kDevice,
     .write = ReadOnly,
     .type = EnumType(1, 35, kRjUnitItems)},
    {.name = "Preset",
     .label = "Default values|de|Werkseinstellung",
     .help = "Parameters reset function default settings of transmitter datas."
             "|de|Rücksetzen der Parameter des Transmitters auf die Werkseinstellung.",
     .classes = kDevice,
     .write = UnlessWriteLocked,
     .type = {.code = TypeCode::Unsigned, .size = 2}},
    {.name = "KeyCode_Edit",
     .label = "Security locking|de|Verriegelung",
     .help = "Enter the release code for set-up. The unit configuration can start once the code "
             "has been successfully entered."
             "|de|Eingabe des Freigabecodes für die Einstellung. Die Konfiguration des Geräts "
             "kann beginnen, sobald der Code erfolgreich eingegeben wurde.",
     .classes = kDevice,
     .write = ReadWrite,
     .type = {.code = TypeCode::Unsigned,
              .size = 2,
              .display = "4d",
              .edit = "4d",
              .min = 0,
              .max = 9990}},
};

}  // namespace

// Returns a span over the static kRows, valid for the program's lifetime, in the order the rows
// are listed.
std::span<const VariableRow> OutputRows() { return kRows; }

}  // namespace ktr::vars
