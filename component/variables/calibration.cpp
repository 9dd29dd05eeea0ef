// Sensor calibration and measured-value variables: per sensor input the offset, the sensor
// serial number, the user polynomial and Callendar-Van Dusen coefficients, the peak
// indicators, the measured value and the status byte.
#include <string_view>

#include "frame/sensor_groups.h"
#include "variables/variable_row.h"

namespace ktr::vars {

namespace {

// ---------------------------------------------------------------- rules

// An offset of up to 10 K, or 18 in the Fahrenheit-sized units, either way; the extra
// thousandth keeps the end values themselves enterable.
template <const char* kUnitVariable>
LiveRange OffsetLimits(const Context& ctx) {
  // The template argument names the unit variable that is read on each call, so the limits follow
  // the unit the sensor currently has rather than the unit in effect when the row was built.
  const host::Variant unit = ReadValue(ctx, kUnitVariable);
  // NumberEquals compares the unit numerically. Only degF and degR widen the limit to 18. Kelvin,
  // degC and any other value keep 10. For example, unit_0 set to degF gives r = 18, so Bias_0
  // accepts -18.001 to 18.001.
  const double r = unit.NumberEquals(kUnitDegF) || unit.NumberEquals(kUnitDegR) ? 18 : 10;
  // The result is a closed pair of bounds, each a thousandth beyond the documented end, so that
  // typing exactly -10 or 18 still passes a strict range check.
  return {-r - 0.001, r + 0.001};
}

// These are char arrays with static storage because OffsetLimits takes them as pointer template
// arguments. The same arrays also serve as the FollowsUnit names. Their spelling, including the
// different case of "unit_0" and "Unit_1", must match the catalogue names exactly.
constexpr char kUnit0[] = "unit_0";
constexpr char kUnit1[] = "Unit_1";

// ---------------------------------------------------------------- texts

constexpr std::string_view kOhmText = "ohm|de|Ohm|kt|.b.ohm.e.";

// The offset help of sensor 2 has one blank more at the end of its English section.
constexpr std::string_view kOffset0Help =
    "Additional calibration of the input signal in order to offset measurement deviations due to "
    "the installation or to compensate any sensor drift. An offset of -10 to +10 K (-18 F to 18 "
    "F) can be set up.|de|Zusätzliche Kalibrierung des Eingangssignals, um Messabweichungen "
    "durch den Einbau auszugleichen oder eine Sensordrift zu kompensieren. Es kann ein Offset von "
    "-10 bis +10 K (-18 F bis 18 F) eingestellt werden.";
// This help text is used only by the Bias_1 row. The Bias_0 row uses the text above.
constexpr std::string_view kOffset1Help =
    "Additional calibration of the input signal in order to offset measurement deviations due to "
    "the installation or to compensate any sensor drift. An offset of -10 to +10 K (-18 F to 18 "
    "F) can be set up. |de|Zusätzliche Kalibrierung des Eingangssignals, um Messabweichungen "
    "durch den Einbau auszugleichen oder eine Sensordrift zu kompensieren. Es kann ein Offset von "
    "-10 bis +10 K (-18 F bis 18 F) eingestellt werden.";

// A label and help text pair, shared between the matching rows of sensor 1 and sensor 2. The rows
// themselves differ only in their display format.
struct CoefficientText {
  std::string_view label;
  std::string_view help;
};
// The five polynomial coefficient texts differ only in the index X0 to X4. Each text names a
// fourth-degree polynomial, so the five rows per sensor cover every coefficient it needs.
constexpr CoefficientText kX0{
    "Coefficient X0|de|Koeffizient X0",
    "X0 Coefficient for a user defined linearisation. The linearisation is done by a polynom "
    "of fourth degree.|de|Koeffizient X0 für eine benutzerdefinierte Linearisierung. Die "
    "Linearisierung erfolgt durch ein Polynom vierten Grades."};
constexpr CoefficientText kX1{
    "Coefficient X1|de|Koeffizient X1",
    "X1 Coefficient for a user defined linearisation. The linearisation is done by a polynom "
    "of fourth degree.|de|Koeffizient X1 für eine benutzerdefinierte Linearisierung. Die "
    "Linearisierung erfolgt durch ein Polynom vierten Grades."};
constexpr CoefficientText kX2{
    "Coefficient X2|de|Koeffizient X2",
    "X2 Coefficient for a user defined linearisation. The linearisation is done by a polynom "
    "of fourth degree.|de|Koeffizient X2 für eine benutzerdefinierte Linearisierung. Die "
    "Linearisierung erfolgt durch ein Polynom vierten Grades."};
constexpr CoefficientText kX3{
    "Coefficient X3|de|Koeffizient X3",
    "X3 Coefficient for a user defined linearisation. The linearisation is done by a polynom "
    "of fourth degree.|de|Koeffizient X3 für eine benutzerdefinierte Linearisierung. Die "
    "Linearisierung erfolgt durch ein Polynom vierten Grades."};
constexpr CoefficientText kX4{
    "Coefficient X4|de|Koeffizient X4",
    "X4 Coefficient for a user defined linearisation. The linearisation is done by a polynom "
    "of fourth degree.|de|Koeffizient X4 für eine benutzerdefinierte Linearisierung. Die "
    "Linearisierung erfolgt durch ein Polynom vierten Grades."};
// The Callendar-Van Dusen texts for A, B and C go through Coefficient like the polynomial ones. R0
// below has its own row shape.
constexpr CoefficientText kCvdA{
    "Coefficient A|de|Koeffizient A",
    "Coefficient A for Callendar van-Dusen linearisation. |de|Koeffizient A für die "
    "Callendar-van-Dusen-Linearisierung."};
constexpr CoefficientText kCvdB{
    "Coefficient B|de|Koeffizient B",
    "Coefficient B for Callendar van-Dusen linearisation. |de|Koeffizient B für die "
    "Callendar-van-Dusen-Linearisierung."};
constexpr CoefficientText kCvdC{
    "Coefficient C|de|Koeffizient C",
    "Coefficient C for Callendar van-Dusen linearisation. |de|Koeffizient C für die "
    "Callendar-van-Dusen-Linearisierung."};
// R0 is used only by ZeroResistance, which reads its label and help directly instead of taking a
// CoefficientText argument.
constexpr CoefficientText kCvdR0{
    "R0|de|R0",
    "R0 for Callendar van-Dusen linearisation. |de|R0 für die Callendar-van-Dusen-"
    "Linearisierung."};

// ---------------------------------------------------------------- row shapes

// A user linearisation coefficient: both sensors share labels and help texts and differ in
// the display format only.
constexpr VariableRow Coefficient(std::string_view name, const CoefficientText& text,
                                  std::string_view display) {
  // The row has no edit format, range or unit. Fields not named here keep the defaults of
  // VariableRow. Writing is refused while the device is write-locked.
  return {.name = name,
          .label = text.label,
          .help = text.help,
          .classes = kDevice,
          .write = UnlessWriteLocked,
          .type = {.code = TypeCode::Float, .display = display}};
}

// R0 of the Callendar-Van Dusen equation, a resistance around 100 Ohm.
constexpr VariableRow ZeroResistance(std::string_view name, std::string_view display) {
  // Unlike Offset, the bounds are fixed numbers, 90 to 110, instead of a context rule. The unit is
  // the fixed Ohm text, not a unit variable, so R0 stays in Ohm whatever unit the sensor displays.
  return {
      .name = name,
      .label = kCvdR0.label,
      .help = kCvdR0.help,
      .classes = kDevice,
      .write = UnlessWriteLocked,
      .type = {.code = TypeCode::Float, .display = display, .edit = ".3f", .min = 90, .max = 110},
      .unit = FixedUnit(kOhmText)};
}

// A measured value of a sensor, in that sensor's unit; the peak indicators may be written
// (to reset them) unless the device is locked.
constexpr VariableRow MeasuredValue(std::string_view name, std::string_view label,
                                    std::string_view help, WriteRule write,
                                    std::string_view unitVariable) {
  // kOnlineDynamic is added to kDevice, the class that only the measured-value and status shapes
  // here carry. The unit follows the sensor's unit variable, so the same number is shown with
  // whichever unit unit_0 or Unit_1 holds. No edit format is given, only the ".2f" display.
  return {.name = name,
          .label = label,
          .help = help,
          .classes = kDevice | kOnlineDynamic,
          .write = write,
          .type = {.code = TypeCode::Float, .display = ".2f"},
          .unit = FollowsUnit(unitVariable)};
}

// The serial number is a packed-ASCII value of size 12. It is writable unless the device is
// write-locked, and it has no display or edit format.
constexpr VariableRow SerialNumber(std::string_view name, std::string_view label,
                                   std::string_view help) {
  // Serial numbers of both sensors share this shape and pass in only their own name, label and
  // help.
  return {.name = name,
          .label = label,
          .help = help,
          .classes = kDevice,
          .write = UnlessWriteLocked,
          .type = {.code = TypeCode::PackedAscii, .size = 12}};
}

// The status byte is an unsigned value of size 1 that is never writable. The caller chooses how
// the row treats the engine's validity.
constexpr VariableRow StatusByte(std::string_view name, Validity valid, std::string_view label,
                                 std::string_view help) {
  // StatusByte is the only shape in this file that names .valid. Every other row keeps the
  // default, and that field is what the catalogue's Validity hook hands to ApplyValidity.
  return {.name = name,
          .valid = valid,
          .label = label,
          .help = help,
          .classes = kDevice | kOnlineDynamic,
          .write = ReadOnly,
          .type = {.code = TypeCode::Unsigned, .size = 1}};
}

// The offset limits come from a range rule evaluated with the context, not from fixed min and max
// values, so the allowed span changes with the sensor's unit.
constexpr VariableRow Offset(std::string_view name, std::string_view label, std::string_view help,
                             RangeRule limits, std::string_view unitVariable) {
  // Display and edit both use two decimals, matching the thousandth margin of OffsetLimits so that
  // an entered end value is not rounded outside the range.
  return {.name = name,
          .label = label,
          .help = help,
          .classes = kDevice,
          .write = UnlessWriteLocked,
          .type = {.code = TypeCode::Float, .display = ".2f", .edit = ".2f", .range = limits},
          .unit = FollowsUnit(unitVariable)};
}

// The coefficient display format of sensor 1 is ".4E". Sensor 2 uses the same precision with a
// field width of 12. The R0 rows differ in the same way, ".3f" against "6.3f".
constexpr std::string_view kSensor1Coeff = ".4E";
constexpr std::string_view kSensor2Coeff = "12.4E";

// ---------------------------------------------------------------- rows, in registration order

constexpr VariableRow kRows[] = {
    Offset("Bias_0", "Offset sensor 1|de|Offset Sensor 1", kOffset0Help, OffsetLimits<kUnit0>,
           kUnit0),
    SerialNumber("SV1_Serial_No", "Serial no. S1|de|Seriennummer S1",
                 "Input of sensor 1 serial number. (12 characters)."
                 "|de|Eingabe der Seriennummer von Sensor 1. (12 Zeichen)."),
    Coefficient("SV1_Coeff_x0", kX0, kSensor1Coeff),
    Coefficient("SV1_Coeff_x1", kX1, kSensor1Coeff),
    Coefficient("SV1_Coeff_x2", kX2, kSensor1Coeff),
    Coefficient("SV1_Coeff_x3", kX3, kSensor1Coeff),
    Coefficient("SV1_Coeff_x4", kX4, kSensor1Coeff),
    Coefficient("SV1_CalVanDusen_A", kCvdA, kSensor1Coeff),
    Coefficient("SV1_CalVanDusen_B", kCvdB, kSensor1Coeff),
    Coefficient("SV1_CalVanDusen_C", kCvdC, kSensor1Coeff),
    ZeroResistance("SV1_CalVanDusen_R0", ".3f"),
    MeasuredValue("Max_Indicator_0", "Max value S1|de|Max Prozesswert S1",
                  "Shows the maximum process value of sensor 1. The value can be written to reset "
                  "the indicator. |de|Zeigt den größten Prozesswert von Sensor 1. Der Wert kann "
                  "geschrieben werden, um die Anzeige zurückzusetzen.",
                  UnlessWriteLocked, kUnit0),
    MeasuredValue("Min_Indicator_0", "Min value S1|de|Min Prozesswert S1",
                  "Shows the minimum process value of sensor 1. The value can be written to reset "
                  "the indicator. |de|Zeigt den kleinsten Prozesswert von Sensor 1. Der Wert kann "
                  "geschrieben werden, um die Anzeige zurückzusetzen.",
                  UnlessWriteLocked, kUnit0),
    MeasuredValue("Value_0", "Value Sensor 1|de|Messwert Sensor 1",
                  "This parameter shows the measuring value of sensor 1. "
                  "|de|Dieser Parameter zeigt den Messwert von Sensor 1.",
                  ReadOnly, kUnit0),
    StatusByte("Status_0", Validity::SetValid, "Status sensor 1|de|Status Sensor 1",
               "Status of sensor 1 as the device reports it."
               "|de|Status von Sensor 1, wie ihn das Gerät meldet."),
    Offset("Bias_1", "Offset sensor 2|de|Offset Sensor 2", kOffset1Help, OffsetLimits<kUnit1>,
           kUnit1),
    SerialNumber("SV2_Serial_No", "Serial no. S2|de|Seriennummer S2",
                 "Input of sensor 2 serial number. (12 characters)."
                 "|de|Eingabe der Seriennummer von Sensor 2. (12 Zeichen)."),
    Coefficient("SV2_Coeff_x0", kX0, kSensor2Coeff),
    Coefficient("SV2_Coeff_x1", kX1, kSensor2Coeff),
    Coefficient("SV2_Coeff_x2", kX2, kSensor2Coeff),
    Coefficient("SV2_Coeff_x3", kX3, kSensor2Coeff),
    Coefficient("SV2_Coeff_x4", kX4, kSensor2Coeff),
    Coefficient("SV2_CalVanDusen_A", kCvdA, kSensor2Coeff),
    Coefficient("SV2_CalVanDusen_B", kCvdB, kSensor2Coeff),
    Coefficient("SV2_CalVanDusen_C", kCvdC, kSensor2Coeff),
    ZeroResistance("SV2_CalVanDusen_R0", "6.3f"),
    MeasuredValue("Max_Indicator_1", "Max value S2|de|Max Prozesswert S2",
                  "Shows the maximum process value of sensor 2. The value can be written to reset "
                  "the indicator. |de|Zeigt den größten Prozesswert von Sensor 2. Der Wert kann "
                  "geschrieben werden, um die Anzeige zurückzusetzen.",
                  UnlessWriteLocked, kUnit1),
    MeasuredValue("Min_Indicator_1", "Min value S2|de|Min Prozesswert S2",
                  "Shows the minimum process value of sensor 2. The value can be written to reset "
                  "the indicator. |de|Zeigt den kleinsten Prozesswert von Sensor 2. Der Wert kann "
                  "geschrieben werden, um die Anzeige zurückzusetzen.",
                  UnlessWriteLocked, kUnit1),
    MeasuredValue("Value_1", "Value Sensor 2|de|Messwert Sensor 2",
                  "This parameter shows the measuring value of sensor 2. "
                  "|de|Dieser Parameter zeigt den Messwert von Sensor 2.",
                  ReadOnly, kUnit1),
    // Unlike its twin, the second status byte leaves the engine's validity as it is.
    StatusByte("Status_1", Validity::Untouched, "Status sensor 2|de|Status Sensor 2",
               "Status of sensor 2 as the device reports it."
               "|de|Status von Sensor 2, wie ihn das Gerät meldet."),
};

}  // namespace

// The span refers to the static array itself. The catalogue keeps pointers to these elements,
// which stay valid for the life of the program.
std::span<const VariableRow> CalibrationRows() { return kRows; }

}  // namespace ktr::vars
