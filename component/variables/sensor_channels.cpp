// Sensor channel configuration variables: channel count, function mode, PV mode and unit, and
// per sensor input the type, connection, unit, range limits, cold junction and two-wire
// compensation. Which types, connections and units are offered follows the live configuration.
#include <array>
#include <cstdint>
#include <string_view>

#include "frame/sensor_groups.h"
#include "variables/shared_texts.h"
#include "variables/variable_row.h"

namespace ktr::vars {

namespace {

// ---------------------------------------------------------------- sensor types

std::int64_t SensorTypeOf(const Context& ctx, std::string_view variable) {
  // Reads the stored type as a double and maps it through SensorTypeCode, so every type check in
  // this file (resistance-wired, millivolt, ohm) works on that integer code and not on the raw
  // value.
  return SensorTypeCode(ReadValue(ctx, variable).AsDouble());
}

// Pairs the code that the enumeration stores with the text shown for it. kSensorTypeTexts is only
// a lookup table: which codes are offered, and in which order, comes from the lists below.
struct SensorTypeText {
  std::int32_t code;
  std::string_view text;
};

// Enumeration descriptions of the sensor types, exactly as the device shows them.
constexpr std::array<SensorTypeText, 31> kSensorTypeTexts{{
    {1, "10...400 Ohm"},
    {2, "10...2000 Ohm"},
    {3, "Callendar Van-Dusen"},
    {12, "Pt100  IEC 751 (a=0.00385)"},
    {13, "Pt200  IEC 751 (a=0.00385)"},
    {14, "Pt500  IEC 751 (a=0.00385)"},
    {15, "Pt1000 IEC 751 (a=0.00385)"},
    {22, "Pt100  JIS C1604-81  (a=0.003916)"},
    {42, "Pt100  SAMA (a=0.003923)"},
    {63, "Ni120  DIN 43760 (a=0.006180)"},
    {72, "Ni100  DIN 43760 (a=0.006180)"},
    {74, "Ni1000 DIN 43760 (a=0.006180)"},
    {81, "Cu10   Edison (a=0.004271)"},
    {129, "-20...100 mV"},
    {131, "TC Type B (PtRh30-PtRh6) IEC60584"},
    {132, "TC Type C (W5Re-W26Re) ASTM E988"},
    {133, "TC Type D (W3Re-W25Re) ASTM E988"},
    {134, "TC Type E (NiCr-CuNi) IEC60584"},
    {136, "TC Type J (Fe-CuNi) IEC60584"},
    {137, "TC Type K (NiCr-Ni) IEC60584"},
    {138, "TC Type N (NiCrSi-NiSi) IEC60584"},
    {139, "TC Type R (PtRh13-Pt) IEC60584"},
    {140, "TC Type S (PtRh10-Pt) IEC60584"},
    {141, "TC Type T (Cu-CuNi) IEC60584"},
    {142, "TC Type L (Fe-CuNi) IEC60584"},
    {143, "Tc Type U (Cu-CuNi) IEC60584"},
    {240, "Polynom RTD"},
    {241, "Pt50   GOST (a=0.003911)"},
    {242, "Pt100  GOST (a=0.003911)"},
    {243, "Cu50   GOST (a=0.004278)"},
    {244, "Cu100  GOST (a=0.004278)"},
}};

// The ordered lists the type enumerations are built from.
constexpr std::int32_t kRtdList[] = {241, 12, 22, 42, 242, 13, 14, 15, 72, 63, 74, 81, 243, 244};
// The order here is the display order, not the numeric order. For example, 142 (Type L) comes
// right after 137 (Type K) and before 138 (Type N).
constexpr std::int32_t kThermocoupleList[] = {131, 132, 133, 134, 136, 137,
                                              142, 138, 139, 140, 141, 143};
// AddTemperatureTypes adds these two last, after the RTD and thermocouple lists.
constexpr std::int32_t kUserRtdTail[] = {240, 3};  // closes the temperature list
// Codes 1 and 2 are the two resistance ranges. They are offered when the PV unit is Ohm, and again
// in the full lists of sensor 1 and sensor 2.
constexpr std::int32_t kResistanceTransmitters[] = {1, 2};
// A one-element list, so that the millivolt type goes through the same table lookup and gets its
// text the same way as the other types.
constexpr std::int32_t kMillivoltOnly[] = {kSensorMillivolt};

// The outer loop runs over the requested codes, so items come out in list order. A code that is
// not in the table adds nothing. The inner loop does not stop at a match, so each code appears
// once only because the table's codes are unique.
void AddSensorTypes(EnumSink& out, std::span<const std::int32_t> codes) {
  for (std::int32_t code : codes) {
    for (const SensorTypeText& t : kSensorTypeTexts) {
      if (t.code == code) out.Add(code, std::string(t.text));
    }
  }
}

// The RTD list, the thermocouple list, then 240 and 3.
void AddTemperatureTypes(EnumSink& out) {
  // Together this gives 14 RTDs, then 12 thermocouples, then 240 and 3: 28 items in this fixed
  // order.
  AddSensorTypes(out, kRtdList);
  AddSensorTypes(out, kThermocoupleList);
  AddSensorTypes(out, kUserRtdTail);
}

// The types a sensor taking part in the PV may have, by the PV unit.
void AddTypesForPvUnit(const Context& ctx, EnumSink& out) {
  // A millivolt PV unit allows only the millivolt type, and Ohm allows only codes 1 and 2. Every
  // other unit, the four temperature units included, falls to the 28 temperature types.
  if (ValueIs(ctx, "PV_Unit", kUnitMillivolt)) {
    AddSensorTypes(out, kMillivoltOnly);
  } else if (ValueIs(ctx, "PV_Unit", kUnitOhm)) {
    AddSensorTypes(out, kResistanceTransmitters);
  } else {
    AddTemperatureTypes(out);
  }
}

// Sensor 1: by the PV unit while sensor 1 takes part in the PV; every type when PV = SV2.
void SensorType0Items(const Context& ctx, EnumSink& out) {
  // In every PV mode except kPvModeSensor2, sensor 1 feeds the PV, so its types must fit the PV
  // unit.
  if (!ValueIs(ctx, "PV_Mode", kPvModeSensor2)) {
    AddTypesForPvUnit(ctx, out);
    return;
  }
  // With PV = SV2, sensor 1 is independent of the PV unit and gets all types: the 28 temperature
  // types, then 1 and 2, then millivolt.
  AddTemperatureTypes(out);
  AddSensorTypes(out, kResistanceTransmitters);
  AddSensorTypes(out, kMillivoltOnly);
}

// Sensor 2: sensor 1 wired in 4-wire leaves sensor 2 only the inputs that need no current
// (millivolt and thermocouples).
void SensorType1Items(const Context& ctx, EnumSink& out) {
  // Only kPvModeSensor1 frees sensor 2 from the PV unit. Every other mode routes sensor 2 through
  // the PV unit rules below.
  const bool pvIsSensor1 = ValueIs(ctx, "PV_Mode", kPvModeSensor1);
  // Value 2 is the kFourWire row of Sensor_Connection_0.
  const bool sensor1FourWire = ValueIs(ctx, "Sensor_Connection_0", 2);
  // Sensor 2 is independent of the PV unit here. Millivolt is always offered first, and the 4-wire
  // test alone decides what follows.
  if (pvIsSensor1) {
    AddSensorTypes(out, kMillivoltOnly);
    if (!sensor1FourWire) {
      AddSensorTypes(out, kResistanceTransmitters);
      AddTemperatureTypes(out);
      return;
    }
    // Sensor 1 in 4-wire leaves only millivolt plus the 12 thermocouples.
    AddSensorTypes(out, kThermocoupleList);
    return;
  }
  // Sensor 2 takes part in the PV. Without a 4-wire sensor 1, it gets the same unit-driven choice
  // as sensor 1.
  if (!sensor1FourWire) {
    AddTypesForPvUnit(ctx, out);
    return;
  }
  // With sensor 1 in 4-wire and sensor 2 feeding the PV, both limits apply together. A temperature
  // PV unit leaves the thermocouples, millivolt leaves millivolt, and Ohm leaves nothing, because
  // codes 1 and 2 are excluded by the wiring.
  const host::Variant pvUnit = ReadValue(ctx, "PV_Unit");
  if (pvUnit.NumberEquals(kUnitDegC) || pvUnit.NumberEquals(kUnitDegF) ||
      pvUnit.NumberEquals(kUnitDegR) || pvUnit.NumberEquals(kUnitKelvin)) {
    AddSensorTypes(out, kThermocoupleList);
  } else if (pvUnit.NumberEquals(kUnitMillivolt)) {
    AddSensorTypes(out, kMillivoltOnly);
  }  // any other unit: no type fits, the enumeration stays empty
}

// ---------------------------------------------------------------- connections

constexpr EnumRow kTwoWire{.value = 0, .description = "2 wire|de|2-Leiter"};
// The stored values are 0, 1 and 2. SensorType1Items compares Sensor_Connection_0 against 2
// directly, so the values of these rows must not change.
constexpr EnumRow kThreeWire{.value = 1, .description = "3 wire|de|3-Leiter"};
constexpr EnumRow kFourWire{.value = 2, .description = "4 wire|de|4-Leiter"};
// Also used on its own as the fixed enumeration of Sensor_Connection_1, which therefore never
// offers 4-wire.
constexpr EnumRow kTwoOrThreeWire[] = {kTwoWire, kThreeWire};

// Sensor 1 may be wired in 4-wire unless a resistance sensor 2 is measured as well.
void SensorConnection0Items(const Context& ctx, EnumSink& out) {
  // 2- and 3-wire are always offered. 4-wire is dropped only when Function_Mode is 1 (dual input)
  // and sensor 2's type is resistance-wired. For example, with single input, all three items
  // appear whatever sensor 2's type is.
  const bool sensor2Resistance = IsResistanceWiredType(SensorTypeOf(ctx, "Sensortype_1"));
  out.Add(kTwoOrThreeWire);
  if (sensor2Resistance && ValueIs(ctx, "Function_Mode", 1)) return;
  out.Add(kFourWire);
}

// ---------------------------------------------------------------- sensor units

constexpr EnumRow kTemperatureUnitItems[] = {
    Copied(kUnitDegC, "units_code"), Copied(kUnitDegF, "units_code"),
    Copied(kUnitDegR, "units_code"), Copied(kUnitKelvin, "units_code")};
// The millivolt and Ohm unit items take their descriptions from units_code, like the temperature
// items.
constexpr EnumRow kMillivoltUnitItem = Copied(kUnitMillivolt, "units_code");
constexpr EnumRow kOhmUnitItem = Copied(kUnitOhm, "units_code");

// A sensor's unit is chosen only in the PV mode in which that sensor takes no part in the PV
// (`ownMode`); its items then follow the sensor's type. In every other mode it has no items.
template <std::int32_t kOwnMode>
bool SensorUnitWritable(const Context& ctx) {
  // The PV_Mode check repeats the condition in SensorUnitItems. In any other mode the unit is both
  // locked and has no items.
  return !IsWriteLocked(ctx) && ValueIs(ctx, "PV_Mode", kOwnMode);
}

// The type variable is passed as a pointer to a char array template argument. That is why
// kSensortype0 and kSensortype1 are namespace-scope constexpr arrays and not string literals.
template <std::int32_t kOwnMode, const char* kTypeVariable>
void SensorUnitItems(const Context& ctx, EnumSink& out) {
  if (!ValueIs(ctx, "PV_Mode", kOwnMode)) return;
  const std::int64_t type = SensorTypeOf(ctx, kTypeVariable);
  // A millivolt type gives the millivolt unit and an Ohm type gives the Ohm unit. Any other code,
  // including one SensorTypeCode does not recognize, gives the four temperature units.
  if (IsMillivoltType(type)) {
    out.Add(kMillivoltUnitItem);
  } else if (IsOhmType(type)) {
    out.Add(kOhmUnitItem);
  } else {
    out.Add(kTemperatureUnitItems);
  }
}

constexpr char kSensortype0[] = "Sensortype_0";
constexpr char kSensortype1[] = "Sensortype_1";
// unit_0 uses kPvModeSensor2 and Unit_1 uses kPvModeSensor1. Each sensor's unit is editable only
// in the mode where the other sensor alone forms the PV.
constexpr auto Unit0Writable = SensorUnitWritable<kPvModeSensor2>;
constexpr auto Unit1Writable = SensorUnitWritable<kPvModeSensor1>;
constexpr auto Unit0Items = SensorUnitItems<kPvModeSensor2, kSensortype0>;
constexpr auto Unit1Items = SensorUnitItems<kPvModeSensor1, kSensortype1>;

// ---------------------------------------------------------------- other rules

bool FunctionModeWritable(const Context& ctx) {
  // Channels 0 is the one-channel item, so a one-channel device can never change Function_Mode,
  // even without write protection.
  return !IsWriteLocked(ctx) && !ValueIs(ctx, "Channels", 0);
}

// -40 degC to 85 degC expressed in the sensor's unit.
template <const char* kUnitVariable>
LiveRange RjFixedRange(const Context& ctx) {
  // Each branch is the same -40 to 85 degC span converted. For Kelvin, add 273.15: 233.15 and
  // 358.15. For degF, x*1.8+32: -40 and 185. For degR, add 459.67 to the degF values: 419.67 and
  // 644.67.
  const host::Variant unit = ReadValue(ctx, kUnitVariable);
  if (unit.NumberEquals(kUnitKelvin)) return {233.15, 358.15};
  if (unit.NumberEquals(kUnitDegF)) return {-40.0, 185.0};
  if (unit.NumberEquals(kUnitDegR)) return {419.67, 644.67};
  // millivolt, Ohm or an unrecognized unit also get the degC numbers unchanged.
  return {-40.0, 85.0};  // degC, and any other unit
}

// The case difference between unit_0 and Unit_1 matches the row names exactly. The reads go by the
// exact string.
constexpr char kUnit0[] = "unit_0";
constexpr char kUnit1[] = "Unit_1";

// ---------------------------------------------------------------- fixed items and texts

constexpr EnumRow kRjModeItems[] = {
    {.value = 1, .description = "internal|de|intern"},
    {.value = 3, .description = "external|de|extern"},
};

// Segments after |de| and |kt| are the other-language forms of the same unit text. The
// Two_Wire_Comp rows use it as a fixed unit, so it does not follow unit_0 or Unit_1.
constexpr std::string_view kOhmText = "ohm|de|Ohm|kt|.b.ohm.e.";

// One text for both RJ_Mode rows, so a change here changes what sensor 1 and sensor 2 show.
constexpr std::string_view kRjModeHelp =
    "For TC input only. Selection of cold junction position. Internal: The temperature measured "
    "by the internal cold junction of the transmitter is used as compensation. External: The "
    "preset temperature is used for compensation. "
    "|de|Nur für TC-Eingang. Auswahl der Lage der Vergleichsstelle. Intern: Die von der "
    "internen Vergleichsstelle des Transmitters gemessene Temperatur wird zur Kompensation "
    "verwendet. Extern: Die vorgegebene Temperatur wird zur Kompensation verwendet.";

// Shared by both Two_Wire_Comp rows. The 0 to 30 Ohm it states must stay in step with the min and
// max of kTwoWireCompType.
constexpr std::string_view kTwoWireCompHelp =
    "Correction value for compensation for the cable resistance when using 2 wire RTDs. 0 Ohm to "
    "30 Ohm can be set up."
    "|de|Korrekturwert zur Kompensation des Leitungswiderstands bei Verwendung von "
    "Widerstandsthermometern in 2-Leiter-Schaltung. Es können 0 Ohm bis 30 Ohm eingestellt "
    "werden.";

// Builds a one-value enumeration whose items come from a rule run against the live context, not
// from a fixed array. The sensor type, connection and unit rows get their changing choices this
// way.
constexpr TypeDesc LiveEnumerated(std::int32_t defaultValue, ItemsRule items) {
  return {
      .code = TypeCode::Enumerated, .size = 1, .defaultValue = defaultValue, .liveItems = items};
}

// A plain float with no format or range. The rows that use it are ReadOnly, and only their unit
// follows unit_0 or Unit_1.
constexpr TypeDesc kLimitType{.code = TypeCode::Float};
// Shown and edited with two decimals, and limited to 0 to 30.
constexpr TypeDesc kTwoWireCompType{
    .code = TypeCode::Float, .display = ".2f", .edit = ".2f", .min = 0, .max = 30};
// The range is a rule, not fixed numbers. With RjFixedRange, the allowed span is worked out from
// the sensor's current unit each time it is asked for.
constexpr TypeDesc RjFixedType(RangeRule range) {
  return {.code = TypeCode::Float, .display = ".2f", .edit = ".2f", .range = range};
}

// ---------------------------------------------------------------- action lists

constexpr Action kChannelsRead[] = {{"post_read_Channels"}};

// After an edit of Function_Mode, both per-sensor unit conversions appear, along with the PV unit
// and cold junction conversions.
constexpr Action kFunctionModeEdit[] = {
    {"single_sens_offline"},
    {"post_edit_function_mode"},
    {"fit_sensor_unit_to_pv_unit_offline"},
    {"post_edit_set_output_min_max_range_and_span_offline"},
    {"convert_pv_unit_related_values_offline"},
    {"convert_rj_values_related_pv_unit_offline"},
    {"convert_unit_0_related_values_offline"},
    {"convert_unit_1_related_values_offline"},
};

// A PV_Mode change lists change_sensortypes_offline, since the type items of both sensors depend
// on PV_Mode.
constexpr Action kPvModeEdit[] = {
    {"fit_sensor_unit_to_pv_unit_offline"},
    {"change_sensortypes_offline"},
    {"post_edit_set_output_min_max_range_and_span_offline"},
    {"convert_unit_0_related_values_offline"},
    {"convert_unit_1_related_values_offline"},
};

// PV_Unit drives the type lists of any sensor that takes part in the PV, so a unit change also
// lists change_sensortypes_offline.
constexpr Action kPvUnitEdit[] = {
    {"convert_pv_unit_related_values_offline"},
    {"convert_rj_values_related_pv_unit_offline"},
    {"convert_unit_0_related_values_offline"},
    {"convert_unit_1_related_values_offline"},
    {"change_sensortypes_offline"},
    {"post_edit_set_output_min_max_range_and_span_offline"},
};

// A type change on either sensor lists the conversions of both sensor units, not only sensor 1's.
constexpr Action kSensortype0Edit[] = {
    {"post_edit_fit_pv_mode_to_sensortypes_offline"},
    {"post_edit_set_output_min_max_range_and_span_offline"},
    {"post_edit_fit_units_to_sensortype_0_offline"},
    {"convert_unit_0_related_values_offline"},
    {"convert_unit_1_related_values_offline"},
};

// The same as kSensortype0Edit, except for the unit-fitting step, which names sensor type 1.
constexpr Action kSensortype1Edit[] = {
    {"post_edit_fit_pv_mode_to_sensortypes_offline"},
    {"post_edit_set_output_min_max_range_and_span_offline"},
    {"post_edit_fit_units_to_sensortype_1_offline"},
    {"convert_unit_0_related_values_offline"},
    {"convert_unit_1_related_values_offline"},
};

// SensorType1Items reads Sensor_Connection_0, so this single post-edit action follows a change of
// sensor 1's wiring.
constexpr Action kSensorConnection0Edit[] = {
    {"post_edit_fit_SensorConnection_1_to_Sensortype_0_offline"}};

// Also lists the conversion for unit 1, so editing one sensor's unit touches the values of both
// sensors.
constexpr Action kUnit0Edit[] = {
    {"post_edit_fit_units_to_sensortype_0_offline"},
    {"convert_unit_0_related_values_offline"},
    {"convert_unit_1_related_values_offline"},
};

// Mirrors kUnit0Edit, with the fitting step for sensor type 1.
constexpr Action kUnit1Edit[] = {
    {"post_edit_fit_units_to_sensortype_1_offline"},
    {"convert_unit_0_related_values_offline"},
    {"convert_unit_1_related_values_offline"},
};

// ---------------------------------------------------------------- rows, in registration order

constexpr VariableRow kRows[] = {
    {.name = "Channels",
     .label = "Device specification|de|Geräteausprägung",
     .help = "It is indicated, whether it is an one- or two canal device."
             "|de|Es wird angezeigt, ob es sich um ein Ein- oder Zweikanalgerät handelt.",
     .classes = kDevice,
     .write = UnlessWriteLocked,
     .type = EnumType(1, 1, kChannelItems),
     .postRead = kChannelsRead},
    {.name = "Function_Mode",
     .label = "Function mode|de|Funktion",
     .help = "Selection between one sensor input (sensor 1 only) and two sensor inputs (sensor 1 "
             "and sensor 2)."
             "|de|Auswahl zwischen einem Sensoreingang (nur Sensor 1) und zwei Sensoreingängen "
             "(Sensor 1 und Sensor 2).",
     .classes = kDevice,
     .write = FunctionModeWritable,
     .type = EnumType(1, 1, kFunctionModeItems),
     .postEdit = kFunctionModeEdit},
    {.name = "PV_Mode",
     .label = "PV mode|de|PV Modus",
     .help = "When measuring using two sensor inputs various calculation functions of the PV can "
             "be selected. If PV=SV1 is selected then sensor 2 can be individually set up and "
             "vice versa."
             "|de|Bei der Messung mit zwei Sensoreingängen können verschiedene "
             "Berechnungsfunktionen des PV gewählt werden. Ist PV=SV1 gewählt, kann Sensor 2 "
             "getrennt eingestellt werden und umgekehrt.",
     .classes = kDevice,
     .write = UnlessWriteLocked,
     .type = EnumType(1, 64, kPvModeItems),
     .postEdit = kPvModeEdit},
    {.name = "PV_Unit",
     .label = "PV unit|de|PV Einheit",
     .help = "Engineering unit of the primary variable (PV)."
             "|fr|Unité de la variable primaire (VP)."
             "|de|Einheit der Primärvariablen (PV)."
             "|kt|puraimari hennsuu (.b.PV.e.) no tanni.",
     .classes = kDevice,
     .write = UnlessWriteLocked,
     .type = EnumType(1, 37, kPvUnitItems),
     .postEdit = kPvUnitEdit},
    {.name = "Sensortype_0",
     .label = "Sensor type S1|de|Sensortyp Sensor 1",
     .help = "Selection of the sensor type of sensor 1. The types offered depend on the PV mode "
             "and on the PV unit."
             "|de|Auswahl des Sensortyps von Sensor 1. Die angebotenen Typen hängen vom PV Modus "
             "und von der PV Einheit ab.",
     .classes = kDevice,
     .write = UnlessWriteLocked,
     .type = LiveEnumerated(244, SensorType0Items),
     .postEdit = kSensortype0Edit},
    {.name = "min_sensor_0_range_local",
     .label = "Sensor 1 lower limit|de|Sensor 1 untere Messgrenze",
     .help = "Lower measuring limit of sensor 1 for the selected sensor type."
             "|de|Untere Messgrenze von Sensor 1 für den gewählten Sensortyp.",
     .classes = kLocal,
     .write = ReadOnly,
     .type = kLimitType,
     .unit = FollowsUnit(kUnit0)},
    {.name = "max_sensor_0_range_local",
     .label = "Sensor 1 upper limit|de|Sensor 1 obere Messgrenze",
     .help = "Upper measuring limit of sensor 1 for the selected sensor type."
             "|de|Obere Messgrenze von Sensor 1 für den gewählten Sensortyp.",
     .classes = kLocal,
     .write = ReadOnly,
     .type = kLimitType,
     .unit = FollowsUnit(kUnit0)},
    {.name = "sensor_0_min_span_local",
     .label = "sensor_0_min_span_local",
     .help = "",
     .classes = kLocal,
     .write = ReadOnly,
     .type = kLimitType,
     .unit = FollowsUnit(kUnit0)},
    {.name = "Sensor_Connection_0",
     .label = "Sensor connect. S1|de|Anschlussart S1",
     .help = "Allocation of connection mode (2-/3-/4-wire) on resistance thermometers and "
             "resistance transmitters."
             "|de|Zuordnung der Anschlussart (2-/3-/4-Leiter) bei Widerstandsthermometern und "
             "Widerstandsferngebern.",
     .classes = kDevice,
     .write = UnlessWriteLocked,
     .type = LiveEnumerated(2, SensorConnection0Items),
     .postEdit = kSensorConnection0Edit},
    {.name = "RJ_Mode_0",
     .label = "Cold junction S1|de|Vergleichstelle S1",
     .help = kRjModeHelp,
     .classes = kDevice,
     .write = UnlessWriteLocked,
     .type = EnumType(1, 3, kRjModeItems)},
    {.name = "RJ_Fixed_Value_0",
     .label = "External temp. S1|de|Externe Temp. S1",
     .help = "Temperature of the external cold junction of sensor 1, used for compensation when "
             "the cold junction is set to external. (-40 to 85 °C)"
             "|de|Temperatur der externen Vergleichsstelle von Sensor 1, die zur Kompensation "
             "verwendet wird, wenn die Vergleichsstelle auf extern steht. (-40 bis 85 °C)",
     .classes = kDevice,
     .write = UnlessWriteLocked,
     .type = RjFixedType(RjFixedRange<kUnit0>),
     .unit = FollowsUnit(kUnit0)},
    {.name = "Two_Wire_Comp_0",
     .label = "2-wire comp. S1|de|2-Leit. Komp. S1",
     .help = kTwoWireCompHelp,
     .classes = kDevice,
     .write = UnlessWriteLocked,
     .type = kTwoWireCompType,
     .unit = FixedUnit(kOhmText)},
    {.name = "unit_0",
     .label = "Measuring unit S1|de|Einheit Sensor 1",
     .help = "Display of sensor 1 engineering units. It can only be changed, if PV=SV2 is "
             "adjusted."
             "|de|Anzeige der Einheit von Sensor 1. Sie kann nur geändert werden, wenn PV=SV2 "
             "eingestellt ist.",
     .classes = kDevice,
     .write = Unit0Writable,
     .type = LiveEnumerated(37, Unit0Items),
     .postEdit = kUnit0Edit},
    {.name = "Sensortype_1",
     .label = "Sensor 2 type|de|Sensortyp Sensor 2",
     .help = "Selection of the sensor type of sensor 2. The types offered depend on the PV mode, "
             "on the PV unit and on the connection of sensor 1."
             "|de|Auswahl des Sensortyps von Sensor 2. Die angebotenen Typen hängen vom PV "
             "Modus, von der PV Einheit und von der Anschlussart von Sensor 1 ab.",
     .classes = kDevice,
     .write = UnlessWriteLocked,
     .type = LiveEnumerated(272, SensorType1Items),
     .postEdit = kSensortype1Edit},
    {.name = "max_sensor_1_range_local",
     .label = "Sensor 2 upper limit|de|Sensor 2 obere Messgrenze",
     .help = "Upper measuring limit of sensor 2 for the selected sensor type."
             "|de|Obere Messgrenze von Sensor 2 für den gewählten Sensortyp.",
     .classes = kLocal,
     .write = ReadOnly,
     .type = kLimitType,
     .unit = FollowsUnit(kUnit1)},
    {.name = "min_sensor_1_range_local",
     .label = "Sensor 2 lower limit|de|Sensor 2 untere Messgrenze",
     .help = "Lower measuring limit of sensor 2 for the selected sensor type."
             "|de|Untere Messgrenze von Sensor 2 für den gewählten Sensortyp.",
     .classes = kLocal,
     .write = ReadOnly,
     .type = kLimitType,
     .unit = FollowsUnit(kUnit1)},
    {.name = "sensor_1_min_span_local",
     .label = "sensor_1_min_span_local",
     .help = "",
     .classes = kLocal,
     .write = ReadOnly,
     .type = kLimitType,
     .unit = FollowsUnit(kUnit1)},
    {.name = "Sensor_Connection_1",
     .label = "Sensor 2 connect.|de|Anschlussart S2",
     .help = "Allocation of connection mode (2-/3-wire) on resistance thermometers and "
             "resistance transmitters. "
             "|de|Zuordnung der Anschlussart (2-/3-Leiter) bei Widerstandsthermometern und "
             "Widerstandsferngebern.",
     .classes = kDevice,
     .write = UnlessWriteLocked,
     .type = EnumType(1, 1, kTwoOrThreeWire)},
    {.name = "RJ_Mode_1",
     .label = "Cold junction S2|de|Vergleichstelle S2",
     .help = kRjModeHelp,
     .classes = kDevice,
     .write = UnlessWriteLocked,
     .type = EnumType(1, 3, kRjModeItems)},
    {.name = "RJ_Fixed_Value_1",
     .label = "External temp. S2|de|Externe Temp. S2",
     .help = "Temperature of the external cold junction of sensor 2, used for compensation when "
             "the cold junction is set to external. (-40 to 85 °C)"
             "|de|Temperatur der externen Vergleichsstelle von Sensor 2, die zur Kompensation "
             "verwendet wird, wenn die Vergleichsstelle auf extern steht. (-40 bis 85 °C)",
     .classes = kDevice,
     .write = UnlessWriteLocked,
     .type = RjFixedType(RjFixedRange<kUnit1>),
     .unit = FollowsUnit(kUnit1)},
    {.name = "Two_Wire_Comp_1",
     .label = "2-wire comp. S2|de|2-Leit. Komp. S2",
     .help = kTwoWireCompHelp,
     .classes = kDevice,
     .write = UnlessWriteLocked,
     .type = kTwoWireCompType,
     .unit = FixedUnit(kOhmText)},
    {.name = "Unit_1",
     .label = "Measuring unit S2|de|Einheit Sensor 2",
     .help = "Display of sensor 2 engineering units. It can only be changed, if PV=SV1 is "
             "adjusted."
             "|de|Anzeige der Einheit von Sensor 2. Sie kann nur geändert werden, wenn PV=SV1 "
             "eingestellt ist.",
     .classes = kDevice,
     .write = Unit1Writable,
     .type = LiveEnumerated(37, Unit1Items),
     .postEdit = kUnit1Edit},
};

}  // namespace

// The span refers to the namespace-scope constexpr array, which has static storage. It stays valid
// for the whole program, and the caller must not expect a copy.
std::span<const VariableRow> SensorChannelRows() { return kRows; }

}  // namespace ktr::vars
