// Arrays and collections. The four parameter arrays of the device's general parameter access
// (commands 144 and 145) are derived from one parameter map, so index, value and unit of a
// parameter are written once. dynamic_variables maps the four HART dynamic-variable slots to
// the collections that name their members.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "commands/rows.h"
#include "frame/catalogue.h"

namespace ktr {

namespace {

// ---------------------------------------------------------------- the parameter map

constexpr std::string_view kNoValue;   // the index has no value element when read
// This and kNoValue are both empty views, and the picks below test only for emptiness. Either one
// therefore leaves the parameter out of that array. kNoUnit is a non-empty name, so a parameter
// marked kNoUnit still gets an element in the unit arrays, referring to nul_unit.
constexpr std::string_view kReadOnly;  // the index is not writable
constexpr std::string_view kNoUnit = "nul_unit";

// One device parameter. When written, the value variable is the one read.
struct Parameter {
  // The element index this parameter gets in every array derived from the map. The map lists
  // indices in ascending order with gaps, and Derive keeps that order.
  std::int32_t index;
  // kNoValue here removes the parameter from both value arrays. ValueWrite returns this same empty
  // view, so writability does not matter for it.
  std::string_view value;
  std::string_view readUnit;
  // Also acts as the writability flag. When it is empty, ValueWrite and UnitWrite both yield
  // nothing, so the parameter is missing from both write arrays. Example: index 0 appears in both
  // read arrays and in neither write array.
  std::string_view writeUnit;  // kReadOnly: not writable
};

// Any edit here changes the sizes of the derived arrays, and the static_assert further down then
// has to be updated to match.
constexpr Parameter kParameterMap[] = {
    // measured values and status words
    {0, "Out_Value", "PV_Unit", kReadOnly},
    {1, "Out_Value_4_20", kNoUnit, kReadOnly},
    {2, "Out_Value_Percent", kNoUnit, kReadOnly},
    {3, "Value_0", "unit_0", kReadOnly},
    {4, "Status_0", kNoUnit, kReadOnly},
    {5, "Value_1", "Unit_1", kReadOnly},
    {6, "Status_1", kNoUnit, kReadOnly},
    {7, "RJ_Value", "rj_unit", kReadOnly},
    // operating mode, output and safety settings
    {16, "Channels", kNoUnit, kReadOnly},
    {17, "Function_Mode", kNoUnit, kNoUnit},
    {18, "PV_Mode", kNoUnit, kNoUnit},
    {19, "PV_Unit", kNoUnit, "PV_Unit"},
    {20, "Out_Range_Low", "PV_Unit", "PV_Unit"},
    {21, "Out_Range_High", "PV_Unit", "PV_Unit"},
    {22, "Out_Mode", kNoUnit, kNoUnit},
    {23, "Out_Damping", kNoUnit, kNoUnit},
    {24, "Error_Mode", kNoUnit, kNoUnit},
    {25, "Trim_4mA", kNoUnit, kNoUnit},
    {26, "Trim_20mA", kNoUnit, kNoUnit},
    {27, "Hi_Alarm_Output", kNoUnit, kNoUnit},
    {28, "Out_Of_Range_Alarm", kNoUnit, kNoUnit},
    {32, "Extended_Functions", kNoUnit, kNoUnit},
    {33, "Drift_Alert_Value", kNoUnit, kNoUnit},
    {34, "Alarm_Ambient_Temp", kNoUnit, kNoUnit},
    {35, "Filter_50_60_Hz", kNoUnit, kNoUnit},
    {36, "Corrosion_Detection", kNoUnit, kNoUnit},
    {37, "Failure_Tolerance", kNoUnit, kNoUnit},
    {38, "Temperature_Threshold", kNoUnit, kNoUnit},
    {39, "Drift_Underusage", kNoUnit, kNoUnit},
    // sensor 1
    {48, "Sensortype_0", kNoUnit, "unit_0"},
    {49, "Sensor_Connection_0", kNoUnit, kNoUnit},
    {50, "RJ_Mode_0", kNoUnit, kNoUnit},
    {51, "RJ_Fixed_Value_0", "unit_0", "unit_0"},
    {52, "Two_Wire_Comp_0", kNoUnit, kNoUnit},
    {53, "Bias_0", "unit_0", "unit_0"},
    {54, "unit_0", "unit_0", "unit_0"},
    {55, "SV1_Serial_No", kNoUnit, kNoUnit},
    {56, "SV1_Coeff_x0", kNoUnit, kNoUnit},
    {57, "SV1_Coeff_x1", kNoUnit, kNoUnit},
    {58, "SV1_Coeff_x2", kNoUnit, kNoUnit},
    {59, "SV1_Coeff_x3", kNoUnit, kNoUnit},
    {60, "SV1_Coeff_x4", kNoUnit, kNoUnit},
    // sensor 2
    {64, "Sensortype_1", kNoUnit, "Unit_1"},
    {65, "Sensor_Connection_1", kNoUnit, kNoUnit},
    {66, "RJ_Mode_1", kNoUnit, kNoUnit},
    {67, "RJ_Fixed_Value_1", "Unit_1", "Unit_1"},
    {68, "Two_Wire_Comp_1", kNoUnit, kNoUnit},
    {69, "Bias_1", "Unit_1", "Unit_1"},
    {70, "Unit_1", "Unit_1", "Unit_1"},
    {71, "SV2_Serial_No", kNoUnit, kNoUnit},
    {72, "SV2_Coeff_x0", kNoUnit, kNoUnit},
    {73, "SV2_Coeff_x1", kNoUnit, kNoUnit},
    {74, "SV2_Coeff_x2", kNoUnit, kNoUnit},
    {75, "SV2_Coeff_x3", kNoUnit, kNoUnit},
    {76, "SV2_Coeff_x4", kNoUnit, kNoUnit},
    // display
    {80, "Display_Mode", kNoUnit, kNoUnit},
    {81, "Display_PV_Text", kNoUnit, kNoUnit},
    {82, "Decimal_Places", kNoUnit, kNoUnit},
    {83, "Display_Time", kNoUnit, kNoUnit},
    // Callendar-Van Dusen coefficients
    {96, "SV1_CalVanDusen_A", kNoUnit, kNoUnit},
    {97, "SV1_CalVanDusen_B", kNoUnit, kNoUnit},
    {98, "SV1_CalVanDusen_C", kNoUnit, kNoUnit},
    {99, "SV1_CalVanDusen_R0", kNoUnit, kNoUnit},
    {100, "SV2_CalVanDusen_A", kNoUnit, kNoUnit},
    {101, "SV2_CalVanDusen_B", kNoUnit, kNoUnit},
    {102, "SV2_CalVanDusen_C", kNoUnit, kNoUnit},
    {103, "SV2_CalVanDusen_R0", kNoUnit, kNoUnit},
    // minimum and maximum indicators
    {128, "Max_Indicator_0", "unit_0", "unit_0"},
    {129, "Min_Indicator_0", "unit_0", "unit_0"},
    {130, "Max_Indicator_1", "Unit_1", "Unit_1"},
    {131, "Min_Indicator_1", "Unit_1", "Unit_1"},
    {132, "RJ_Max_Indicator", "rj_unit", kReadOnly},
    {133, "RJ_Min_Indicator", "rj_unit", kReadOnly},
    // diagnostics, preset, key code and loop test
    {144, kNoValue, kNoUnit, kReadOnly},
    {145, "Last_Diagnostic1", kNoUnit, kNoUnit},
    {146, "Configuration_Changed", kNoUnit, kNoUnit},
    {147, "static_revision", kNoUnit, kReadOnly},
    {149, "Preset", kNoUnit, kNoUnit},
    {150, "KeyCode_Edit", kNoUnit, kNoUnit},
    {151, "Loop_Test", kNoUnit, kNoUnit},
    {152, "Loop_Test_Value", kNoUnit, kNoUnit},
    // identification and HART settings
    {162, "Device_Release", kNoUnit, kReadOnly},
    {164, "Serial_No", kNoUnit, kReadOnly},
    {166, "Software_Rev", kNoUnit, kReadOnly},
    {167, "Hardware_Rev", kNoUnit, kReadOnly},
    {169, "Certificates", kNoUnit, kReadOnly},
    {170, "response_preambles", kNoUnit, kNoUnit},
    {171, "polling_address", kNoUnit, kReadOnly},
    {247, "download_flag", kNoUnit, kNoUnit},
};

// ---------------------------------------------------------------- array elements

struct ElementRow {
  std::int32_t index = 0;
  std::string_view ref{};
  std::int32_t kind = host::kVariableKind;
  std::string_view description{};
};

// What one parameter array takes from a parameter: the referenced variable, or "" for none.
using Pick = std::string_view (*)(const Parameter&);

// Example for index 19: ValueRead gives PV_Unit, UnitRead gives nul_unit, ValueWrite gives
// PV_Unit, and UnitWrite gives PV_Unit.
constexpr std::string_view ValueRead(const Parameter& p) { return p.value; }
constexpr std::string_view UnitRead(const Parameter& p) { return p.readUnit; }
// Gated on writeUnit rather than on value. This keeps the value-write and unit-write arrays on
// exactly the same set of indices.
constexpr std::string_view ValueWrite(const Parameter& p) {
  return p.writeUnit.empty() ? std::string_view() : p.value;
}
constexpr std::string_view UnitWrite(const Parameter& p) { return p.writeUnit; }

// Evaluated at compile time so that the count can serve as the std::array size in Derive. The
// count and the fill loop use the same test, so the array is filled exactly.
template <Pick kPick>
constexpr std::size_t CountOf() {
  std::size_t n = 0;
  for (const Parameter& p : kParameterMap) n += kPick(p).empty() ? 0 : 1;
  return n;
}

// Two passes over the map are needed because the array size must be a constant expression before
// any element is written. Each element sets only index and ref; kind stays the variable kind and
// description stays empty.
template <Pick kPick>
constexpr auto Derive() {
  std::array<ElementRow, CountOf<kPick>()> elements{};
  std::size_t n = 0;
  for (const Parameter& p : kParameterMap) {
    // n advances only on a kept parameter, so elements stay packed in map order with no holes.
    if (!kPick(p).empty()) elements[n++] = {.index = p.index, .ref = kPick(p)};
  }
  return elements;
}

constexpr auto kValRead = Derive<ValueRead>();
constexpr auto kUnitRead = Derive<UnitRead>();
constexpr auto kValWrite = Derive<ValueWrite>();
constexpr auto kUnitWrite = Derive<UnitWrite>();
// 89 map entries. The value-read array drops index 144, which has no value, giving 88. The
// unit-read array keeps all 89 because no readUnit is empty. The two write arrays keep the 70
// entries left after the 19 read-only ones.
static_assert(kValRead.size() == 88 && kUnitRead.size() == 89 && kValWrite.size() == 70 &&
              kUnitWrite.size() == 70);

// Labels of the dynamic-variable slots; the collections carry the same texts as labels.
constexpr std::string_view kPvText = "PV|fr|VP|de|PV|kt|.b.PV.e.";
constexpr std::string_view kSvText = "SV|fr|SV|de|SV|kt|.b.SV.e.";
constexpr std::string_view kTvText = "TV|fr|TV|de|TV|kt|.b.TV.e.";
constexpr std::string_view kQvText = "4V|fr|Var 4|kt|4.b.V.e.";

// Element numbers 1 to 4 are the ones the Dyn fields in the command rows ask for. Each element
// refers to a collection, not a variable, so the member lookup in the commands goes through these
// collections.
constexpr ElementRow kDynamicVariables[] = {
    {1, "pv", host::kCollectionKind, kPvText},
    {2, "rj", host::kCollectionKind, kSvText},
    {3, "sv1", host::kCollectionKind, kTvText},
    {4, "sv2", host::kCollectionKind, kQvText},
};

// The span lets arrays of different lengths share one row type. DescribeArray reads
// kArrays[index], so the catalogue index is the row's position here.
struct ArrayRow {
  std::string_view name;
  std::span<const ElementRow> elements;
};

// The names are taken from these rows by NamesOf, so each name and its elements stay together when
// rows are added or reordered.
constexpr ArrayRow kArrays[] = {
    {"variable_array_val_read", kValRead},    {"variable_array_unit_read", kUnitRead},
    {"variable_array_val_write", kValWrite},  {"variable_array_unit_write", kUnitWrite},
    {"dynamic_variables", kDynamicVariables},
};

constexpr auto kArrayNames = commands::NamesOf<kArrays>();

// A fresh element list is set before any element is added, so each description starts from an
// empty list. Each element gets its index, a reference of the row's kind, its description and an
// empty help.
void DescribeArray(std::size_t index, const Context& ctx, host::ArrayItem& array) {
  array.SetElements(ctx.model.CreateElementList());
  for (const ElementRow& row : kArrays[index].elements) {
    auto element = ctx.model.CreateElement();
    element->SetIndex(row.index);
    // For dynamic_variables this is a collection reference. For the four parameter arrays it is a
    // variable reference named by the map.
    element->SetRef(NewRef(ctx, row.ref, row.kind));
    element->SetDescription(std::string(row.description));
    element->SetHelp("");
    array.Elements()->Add(element, 0, 0);
  }
}

// ---------------------------------------------------------------- collections

struct MemberRow {
  // The name the commands look up through dynamic_variables, for example DIGITAL_UNITS.
  std::string_view name;
  // The variable the member refers to. Several members may share one; in pv, loc_pv_unit backs
  // DIGITAL_UNITS, SENSOR_UNITS and RANGE_UNITS.
  std::string_view variable;
  std::string_view description;
};

using Members = commands::FixedList<MemberRow, 15>;

struct CollectionRow {
  std::string_view name{};
  std::optional<std::string_view> label{};  // with the help; neither is set when absent
  std::string_view help{};
  // The pv collection lists exactly 15 members, the full capacity of Members. Adding one there
  // needs a larger capacity.
  Members members{};
};

// Shared as the description of every DIGITAL_UNITS member.
constexpr std::string_view kUnitText = "Unit|fr|Unité phys|de|Phys.Einheit|kt|tanni";

// Commands 1, 2, 3, 14 and 15 reach these members by name through dynamic_variables. A member
// renamed here no longer matches the name those command rows ask for. DTMData has no label and so
// also gets no help.
constexpr CollectionRow kCollections[] = {
    {.name = "DTMData", .members = {{"TAG", "tag", ""}, {"ADDRESSNr", "polling_address", ""}}},
    {.name = "pv",
     .label = kPvText,
     .help = "Primary Variable- Digital representation that tracks the Analog Output(if it "
             "exists) Number 1, under normal operating modes."
             "|fr|Variable primaire- Représentation numérique qui suit la sortie analogique(si "
             "elle existe) numéro 1, dans les modes de fonctionnement normaux."
             "|de|Primärvariable- Digitale Darstellung, die dem Analogausgang(falls vorhanden) "
             "Nummer 1 folgt, in normalen Betriebsarten."
             "|kt|puraimari hennsuu- tuujouno dousa mo-dodeha anarogu syuturyoku(arebaai) "
             "banngou 1 ni tuizuisuru dezitaru hyougenndesu.",
     .members =
         {{"DIGITAL_VALUE", "loc_pv_value", ""},
          {"DIGITAL_UNITS", "loc_pv_unit", kUnitText},
          {"DAMPING_VALUE", "loc_pv_damping", "Damp|fr|Amort|de|Dämpfung|kt|dannpinngu"},
          {"ANALOG_VALUE", "loc_pv_analog_value", "AO"},
          {"ALARM_CODE", "loc_alarm_code",
           "AO Alrm typ|fr|Type al SA|de|An.ausg.Alarmtyp|kt|.b.AO .e.ara-mutaipu"},
          {"PERCENT_RANGE", "loc_percent_range", "%-RANGE"},
          {"TRANSFER_FUNCTION", "input_transfer_function",
           "Xfer fnctn|fr|Fonct tr|de|Uebertr.funkt.|kt|dennsou taipu"},
          {"UPPER_RANGE_VALUE", "loc_pv_upper_range_value", "URV|fr|VHE|de|Meßende|kt|.b.URV.e."},
          {"LOWER_RANGE_VALUE", "loc_pv_lower_range_value", "LRV|fr|VBE|de|Meßanfang|kt|.b.LRV.e."},
          {"SENSOR_UNITS", "loc_pv_unit",
           "Snsr unit|fr|Unité capt|de|Sensoreinheit|kt|sennsa-rimiltuto"},
          {"UPPER_SENSOR_LIMIT", "sensor_upper_limit",
           "USL|fr|MaxG|de|Ob.Meßb.grenze|kt|.b.USL.e."},
          {"LOWER_SENSOR_LIMIT", "sensor_lower_limit",
           "LSL|fr|MinG|de|Unt.Meßb.grenze|kt|.b.LSL.e."},
          {"MINIMUM_SPAN", "sensor_minimum_span", "span"},
          {"RANGE_UNITS", "loc_pv_unit", "Rnge unit|fr|Unité échelle|de|Einheit|kt|rennzi tanni"},
          {"SENSOR_SERIAL_NUMBER", "loc_pv_serial_number",
           "PV Snsr s/n|fr|N° série capt VP|de|PV Sens. Seriennr|kt|.b.PV .e.sennsa- "
           ".b.S/N.e."}}},
    {.name = "rj",
     .label = kSvText,
     .help = "Secondary Variable- Digital representation that tracks the Analog Output(if it "
             "exists) Number 2, under normal operating modes."
             "|fr|Variable secondaire- Représentation numérique qui suit la sortie "
             "analogique(si elle existe) numéro 2, dans les modes de fonctionnement normaux."
             "|de|Sekundärvariable- Digitale Darstellung, die dem Analogausgang(falls "
             "vorhanden) Nummer 2 folgt, in normalen Betriebsarten."
             "|kt|sekanndari hennsuu- tuujouno dousa mo-dodeha anarogu syuturyoku(arebaai) "
             "banngou 2 ni tuizuisuru dezitaru hyougenndesu.",
     .members = {{"DIGITAL_VALUE", "RJ_Value", ""}, {"DIGITAL_UNITS", "rj_unit", kUnitText}}},
    {.name = "sv1",
     .label = kTvText,
     .help = "Tertiary Variable- Digital representation that tracks Analog Output(if it exists) "
             "Number 3, under normal operating modes."
             "|fr|Variable tertiaire- Représentation numérique qui suit la sortie analogique(si "
             "elle existe) numéro 3, dans les modes de fonctionnement normaux."
             "|de|Tertiärvariable- Digitale Darstellung, die dem Analogausgang(falls vorhanden) "
             "Nummer 3 folgt, in normalen Betriebsarten."
             "|kt|tasiari hennsuu- tuujouno dousa mo-dodeha anarogu syuturyoku(arebaai) "
             "banngou 3 ni tuizuisuru dezitaru hyougenndesu.",
     .members = {{"DIGITAL_VALUE", "Value_0", ""}, {"DIGITAL_UNITS", "unit_0", kUnitText}}},
    {.name = "sv2",
     .label = kQvText,
     .help = "4th Variable- Digital representation that tracks Analog Output(if it exists) "
             "Number 4, under normal operating modes."
             "|fr|4ème variable- Représentation numérique qui suit la sortie analogique(si elle "
             "existe) numéro 4, dans les modes de fonctionnement normaux."
             "|de|4. Variable- Digitale Darstellung, die dem Analogausgang(falls vorhanden) "
             "Nummer 4 folgt, in normalen Betriebsarten."
             "|kt|dai 4 hennsuu- tuujouno dousa mo-dodeha anarogu syuturyoku(arebaai) "
             "banngou 4 ni tuizuisuru dezitaru hyougenndesu.",
     .members = {{"DIGITAL_VALUE", "Value_1", ""}, {"DIGITAL_UNITS", "Unit_1", kUnitText}}},
};

constexpr auto kCollectionNames = commands::NamesOf<kCollections>();

// Every member is described as a variable reference with an empty help, in row order.
void DescribeCollection(std::size_t index, const Context& ctx, host::CollectionItem& coll) {
  const CollectionRow& row = kCollections[index];
  // Label and help are set together or not at all, following the label's optional.
  if (row.label) {
    coll.SetLabel(std::string(*row.label));
    coll.SetHelp(std::string(row.help));
  }
  // As in DescribeArray, the member list is replaced before filling.
  coll.SetMembers(ctx.model.CreateMemberList());
  for (const MemberRow& m : row.members.view()) {
    auto member = ctx.model.CreateMember();
    member->SetName(std::string(m.name));
    member->SetRef(NewRef(ctx, m.variable, host::kVariableKind));
    member->SetDescription(std::string(m.description));
    member->SetHelp("");
    coll.Members()->Add(member);
  }
}

}  // namespace

// The catalogue is a function-local static, built on the first call and shared by later ones.
const ItemCatalogue<host::ArrayItem>& Arrays() {
  static const ItemCatalogue<host::ArrayItem> catalogue{kArrayNames, DescribeArray};
  return catalogue;
}

// Same first-call construction as Arrays.
const ItemCatalogue<host::CollectionItem>& Collections() {
  static const ItemCatalogue<host::CollectionItem> catalogue{kCollectionNames, DescribeCollection};
  return catalogue;
}

}  // namespace ktr
