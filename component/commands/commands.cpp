// HART commands: one constant row per command, described by one template. Request and reply
// fields are listed in frame order; the template inserts each built item in front, so it
// builds every list from its last field to its first and the finished list is in frame order.
#include <cstdint>
#include <string>
#include <string_view>

#include "commands/rows.h"
#include "frame/catalogue.h"
#include "host/com.h"
#include "host/errors.h"

namespace ktr {

namespace {

using commands::FixedList;
using host::Ptr;

// ---------------------------------------------------------------- fields

// The source files the references were written in, as diagnostics name them. The universal
// source path carries two backslash characters between its parts.
constexpr std::string_view kUniversalSource = R"(00\\02\\0501\\UNIV5)";
// Dyn fields report against kUniversalSource and Sel fields against this one. The line and column
// numbers in the command rows are positions in these files.
constexpr std::string_view kDeviceSource = "11/ca/0203/KTR520_Commands_0203";

// MemberRef can report either text. SelectedRef reports only this one.
constexpr std::string_view kEvaluatesToNothing = "reference evaluates to Nothing";
constexpr std::string_view kMustBeVariable = "reference must evaluate to variable";

// Evaluate dispatches on this. A Constant never reaches Evaluate, because BuildItem handles it
// first.
enum class FieldKind {
  Variable,  // a variable by name
  Constant,  // a fixed value
  Member,    // a member of an element of dynamic_variables with a fixed index
  Selected,  // an element of a parameter array chosen by the value of an index variable
};

// One frame field.
struct Field {
  FieldKind kind = FieldKind::Variable;
  std::string_view name{};           // variable; member name; parameter array
  std::int16_t number = 0;           // constant value; element index of a member
  std::string_view indexVariable{};  // the variable whose value selects the element
  // Applied only to reference items. Example: hardware_revision and physical_signaling_code carry
  // disjoint masks, 0xF8 and 0x07, which together cover 0xFF.
  std::int32_t mask = 0;
  bool info = false;   // info flag
  bool index = false;  // index flag
  // Where the reference was written, for its diagnostics.
  std::string_view source{};
  // Used only for diagnostics. Report right-aligns each in three characters.
  int line = 0;
  int column = 0;
};

// Mask defaults to 0. Every other member keeps its default.
constexpr Field Var(std::string_view name, std::int32_t mask = 0) {
  return {.kind = FieldKind::Variable, .name = name, .mask = mask};
}
// The value is stored in number, so it must fit std::int16_t; 254 in the identity reply does.
constexpr Field Const(std::int16_t value) { return {.kind = FieldKind::Constant, .number = value}; }
// dynamic_variables[element].member
constexpr Field Dyn(std::int16_t element, std::string_view member, int line, int column) {
  // number holds the dynamic_variables element, 1 to 4; name holds the member looked up inside
  // that element's collection.
  return {.kind = FieldKind::Member,
          .name = member,
          .number = element,
          .source = kUniversalSource,
          .line = line,
          .column = column};
}
// array[indexVariable]
constexpr Field Sel(std::string_view array, std::string_view indexVariable, int line, int column) {
  // The array name goes into name; the index variable is read only when the command is described.
  return {.kind = FieldKind::Selected,
          .name = array,
          .indexVariable = indexVariable,
          .source = kDeviceSource,
          .line = line,
          .column = column};
}
// The request field whose value selects the parameter of commands 144 and 145.
constexpr Field IndexField(std::string_view name) {
  // Sets both the info and index flags. Only the first request field of commands 144 and 145 uses
  // this.
  Field f = Var(name);
  f.info = true;
  f.index = true;
  return f;
}
// Sets the info flag without the index flag. Only the unit field of command 145's request uses it.
constexpr Field WithInfo(Field f) {
  f.info = true;
  return f;
}

constexpr std::string_view kDynamicVariables = "dynamic_variables";

// ---------------------------------------------------------------- response codes

struct ResponseRow {
  std::int32_t value = 0;
  std::int32_t type = 0;
  std::string_view description{};
  // Keeps value and description and replaces only the type. Command 231 uses it to list codes 5
  // and 6 as data-entry errors.
  constexpr ResponseRow WithType(std::int32_t t) const { return {value, t, description}; }
};

enum ResponseType : std::int32_t {
  kSuccess = 0,
  kWarning = 2,
  kDataEntryError = 3,
  kModeError = 4,
  kMiscError = 6,
};

constexpr ResponseRow kNoError{
    0, kSuccess,
    "No specific error|fr|Pas d'erreur spécifique|de|Kein spez.Fehler|kt|tokuteino era-ha "
    "arimasenn"};
constexpr ResponseRow kInvalidSelection{
    2, kDataEntryError,
    "Invalid selection|fr|Mauvaise sélection|de|Ungültige Wahl|kt|mukouna senntakudesu"};
constexpr ResponseRow kTooHigh{
    3, kDataEntryError,
    "Value was too high|fr|Val trop haute|de|Wert war zu hoch|kt|suutiga takasugimasu"};
constexpr ResponseRow kTooLow{
    4, kDataEntryError,
    "Value was too low|fr|Val trop basse|de|Wert w.z.niedrig|kt|suutiga hikusugimasu"};
constexpr ResponseRow kTooFewBytes{
    5, kMiscError,
    "Too few data bytes received|fr|Trop peu d'octets reçus|de|Zu wenig Datenbytes "
    "empfang|kt|tadasiku tuusinnsaremasenndesita"};
constexpr ResponseRow kDeviceError{
    6, kMiscError,
    "Field device specific error|fr|Erreur spécifique instrument|de|Feldgeräte-spez.Fehler|kt|"
    "fwi-rudodebaisu era-"};
constexpr ResponseRow kWriteProtected{
    7, kModeError,
    "In write protect mode|fr|En mode protection d'écriture|de|Schreibschutz aktiv|kt|"
    "kakikomikinnsi mo-do"};
constexpr ResponseRow kUpdateFail{
    8, kWarning,
    "Update fail|fr|La mise à jour a échoué|de|Fehlerbehebung|kt|altupude-toni "
    "siltupaisimasita"};
// Shares value 8 with kUpdateFail. Each command lists only one of the two, so no command carries
// value 8 twice.
constexpr ResponseRow kNearestValue{8, kWarning, "Set to nearest possible value"};
constexpr ResponseRow kInvalidValueSelection{9, kDataEntryError, "Invalid value selection"};
constexpr ResponseRow kAccessRestricted{
    16, kModeError,
    "Access restricted|fr|Accès limité|de|Zugriff eingeschr|kt|siyouseigennsareteimasu"};
// Listed only by command 231.
constexpr ResponseRow kBusy{32, kModeError, "Busy"};

// ---------------------------------------------------------------- the catalogue

enum Operation : std::int32_t { kRead = 0, kWrite = 1, kAction = 2 };

using Fields = FixedList<Field, 13>;
using ResponseCodes = FixedList<ResponseRow, 9>;

// Capacities are filled exactly by the widest rows. kIdentityReply has 13 fields, and commands 145
// and 231 each list 9 codes.
struct CommandRow {
  std::string_view name{};
  std::int32_t number = 0;
  // Defaults to kRead. Commands 11 and 38 are kAction.
  std::int32_t operation = kRead;
  Fields request{};
  Fields reply{};
  ResponseCodes codes{};
};

// Reply of commands 0 and 11.
constexpr Fields kIdentityReply{Var("response_code"),
                                Var("device_status"),
                                Const(254),
                                Var("manufacturer_id"),
                                Var("device_type"),
                                Var("request_preambles"),
                                Var("universal_revision"),
                                Var("transmitter_revision"),
                                Var("software_revision"),
                                Var("hardware_revision", 0xF8),
                                Var("physical_signaling_code", 0x07),
                                Var("device_flags"),
                                Var("device_id")};

// The row's position is the catalogue index that DescribeCommand receives. It is not the HART
// command number, and the rows are not sorted by number (59 comes before 38).
constexpr CommandRow kCommands[] = {
    {.name = "read_unique_identifier",
     .number = 0,
     .operation = kRead,
     .reply = kIdentityReply,
     .codes = {kNoError, kDeviceError, kAccessRestricted}},
    {.name = "read_pv",
     .number = 1,
     .operation = kRead,
     .reply = {Var("response_code"), Var("device_status"), Dyn(1, "DIGITAL_UNITS", 668, 94),
               Dyn(1, "DIGITAL_VALUE", 668, 132)},
     .codes = {kNoError, kDeviceError, kUpdateFail, kAccessRestricted}},
    {.name = "read_pv_current_and_percent_range",
     .number = 2,
     .operation = kRead,
     .reply = {Var("response_code"), Var("device_status"), Dyn(1, "ANALOG_VALUE", 694, 94),
               Dyn(1, "PERCENT_RANGE", 694, 131)},
     .codes = {kNoError, kDeviceError, kUpdateFail, kAccessRestricted}},
    {.name = "read_dynamic_variables_and_pv_current",
     .number = 3,
     .operation = kRead,
     .reply = {Var("response_code"), Var("device_status"), Dyn(1, "ANALOG_VALUE", 721, 64),
               Dyn(1, "DIGITAL_UNITS", 722, 64), Dyn(1, "DIGITAL_VALUE", 722, 102),
               Dyn(2, "DIGITAL_UNITS", 723, 64), Dyn(2, "DIGITAL_VALUE", 723, 102),
               Dyn(3, "DIGITAL_UNITS", 724, 64), Dyn(3, "DIGITAL_VALUE", 724, 102),
               Dyn(4, "DIGITAL_UNITS", 725, 65), Dyn(4, "DIGITAL_VALUE", 725, 104)},
     .codes = {kNoError, kDeviceError, kUpdateFail, kAccessRestricted}},
    {.name = "write_polling_address",
     .number = 6,
     .operation = kWrite,
     .request = {Var("polling_address")},
     .reply = {Var("response_code"), Var("device_status"), Var("polling_address")},
     .codes = {kNoError, kInvalidSelection, kTooFewBytes, kDeviceError, kWriteProtected,
               kAccessRestricted}},
    {.name = "read_unique_identifier_with_tag",
     .number = 11,
     .operation = kAction,
     .request = {Var("tag")},
     .reply = kIdentityReply,
     .codes = {kNoError, kTooFewBytes, kDeviceError, kAccessRestricted}},
    {.name = "read_message",
     .number = 12,
     .operation = kRead,
     .reply = {Var("response_code"), Var("device_status"), Var("message")},
     .codes = {kNoError, kDeviceError, kAccessRestricted}},
    {.name = "read_tag_descriptor_date",
     .number = 13,
     .operation = kRead,
     .reply = {Var("response_code"), Var("device_status"), Var("tag"), Var("descriptor"),
               Var("date")},
     .codes = {kNoError, kDeviceError, kAccessRestricted}},
    {.name = "read_pv_sensor_info",
     .number = 14,
     .operation = kRead,
     .reply = {Var("response_code"), Var("device_status"), Dyn(1, "SENSOR_SERIAL_NUMBER", 928, 64),
               Dyn(1, "SENSOR_UNITS", 928, 109), Dyn(1, "UPPER_SENSOR_LIMIT", 929, 64),
               Dyn(1, "LOWER_SENSOR_LIMIT", 929, 107), Dyn(1, "MINIMUM_SPAN", 930, 64)},
     .codes = {kNoError, kDeviceError, kAccessRestricted}},
    {.name = "read_pv_output_info",
     .number = 15,
     .operation = kRead,
     .reply = {Var("response_code"), Var("device_status"), Dyn(1, "ALARM_CODE", 997, 64),
               Dyn(1, "TRANSFER_FUNCTION", 997, 99), Dyn(1, "RANGE_UNITS", 998, 64),
               Dyn(1, "UPPER_RANGE_VALUE", 998, 100), Dyn(1, "LOWER_RANGE_VALUE", 998, 142),
               Dyn(1, "DAMPING_VALUE", 999, 64), Var("write_protect"),
               Var("private_label_distributor")},
     .codes = {kNoError, kDeviceError, kAccessRestricted}},
    {.name = "read_final_assembly_number",
     .number = 16,
     .operation = kRead,
     .reply = {Var("response_code"), Var("device_status"), Var("final_assembly_number")},
     .codes = {kNoError, kDeviceError, kAccessRestricted}},
    {.name = "write_message",
     .number = 17,
     .operation = kWrite,
     .request = {Var("message")},
     .reply = {Var("response_code"), Var("device_status"), Var("message")},
     .codes = {kNoError, kTooFewBytes, kDeviceError, kWriteProtected, kAccessRestricted}},
    {.name = "write_tag_descriptor_date",
     .number = 18,
     .operation = kWrite,
     .request = {Var("tag"), Var("descriptor"), Var("date")},
     .reply = {Var("response_code"), Var("device_status"), Var("tag"), Var("descriptor"),
               Var("date")},
     .codes = {kNoError, kTooFewBytes, kDeviceError, kWriteProtected, kAccessRestricted}},
    {.name = "write_final_assembly_number",
     .number = 19,
     .operation = kWrite,
     .request = {Var("final_assembly_number")},
     .reply = {Var("response_code"), Var("device_status"), Var("final_assembly_number")},
     .codes = {kNoError, kTooFewBytes, kDeviceError, kWriteProtected, kAccessRestricted}},
    {.name = "write_number_of_response_preambles",
     .number = 59,
     .operation = kWrite,
     .request = {Var("response_preambles")},
     .reply = {Var("response_code"), Var("device_status"), Var("response_preambles")},
     .codes = {kNoError, kTooHigh, kTooLow, kTooFewBytes, kDeviceError, kWriteProtected,
               kAccessRestricted}},
    {.name = "reset_configuration_change_flag",
     .number = 38,
     .operation = kAction,
     .reply = {Var("response_code"), Var("device_status")},
     .codes = {kNoError, kDeviceError, kWriteProtected, kAccessRestricted}},
    // The device's general parameter access: the parameter is chosen by the current value of
    // the index variable, through the parameter arrays. Index, then unit, then value.
    {.name = "read_unit_parameter",
     .number = 144,
     .operation = kRead,
     .request = {IndexField("variable_array_index_read")},
     .reply = {Var("response_code"), Var("device_status"), Var("variable_array_index_read"),
               Sel("variable_array_unit_read", "variable_array_index_read", 38, 37),
               Sel("variable_array_val_read", "variable_array_index_read", 39, 36)},
     .codes = {kNoError, kInvalidSelection, kTooFewBytes}},
    {.name = "write_unit_parameter",
     .number = 145,
     .operation = kWrite,
     .request = {IndexField("variable_array_index_write"),
                 WithInfo(Sel("variable_array_unit_write", "variable_array_index_write", 61, 38)),
                 Sel("variable_array_val_write", "variable_array_index_write", 62, 37)},
     .reply = {Var("response_code"), Var("device_status"), Var("variable_array_index_write"),
               Sel("variable_array_unit_write", "variable_array_index_write", 69, 38),
               Sel("variable_array_val_write", "variable_array_index_write", 70, 37)},
     .codes = {kNoError, kInvalidSelection, kTooHigh, kTooLow, kTooFewBytes, kWriteProtected,
               kNearestValue, kInvalidValueSelection, kAccessRestricted}},
    {.name = "read_diagnostic",
     .number = 231,
     .operation = kRead,
     .request = {Const(0)},
     .reply = {Var("response_code"), Var("device_status"), Var("channel_command231"),
               Var("DeviceStatus_command231"), Var("StatusInformation_command231")},
     .codes = {kNoError, kInvalidSelection, kTooHigh, kTooLow,
               kTooFewBytes.WithType(kDataEntryError), kDeviceError.WithType(kDataEntryError),
               kWriteProtected, kAccessRestricted, kBusy}},
};

// Derived from the rows, so names and rows cannot drift apart.
constexpr auto kCommandNames = commands::NamesOf<kCommands>();

// ---------------------------------------------------------------- reference evaluation

// "<source>: <line>,<column>: <text>", line and column right-aligned in three characters.
std::string PositionText(int number) {
  // Example: 38 becomes " 38", 668 stays "668", and a value of four or more digits is left
  // unpadded.
  std::string digits = std::to_string(number);
  if (digits.size() < 3) digits.insert(0, 3 - digits.size(), ' ');
  return digits;
}

// Example: the unit field of command 144, with no element found, reports
// "11/ca/0203/KTR520_Commands_0203:  38, 37: reference evaluates to Nothing".
void Report(const Context& ctx, const Field& field, std::string_view text) {
  std::string message(field.source);
  message += ": ";
  message += PositionText(field.line);
  message += ",";
  message += PositionText(field.column);
  message += ": ";
  message += text;
  ctx.model.Diagnostics()->Report(message);
}

// The array item is held for as long as its entry is used.
struct ArrayLookup {
  // Members are destroyed in reverse order of declaration, so entry is released before array.
  Ptr<host::ArrayItem> array;
  Ptr<host::ItemEntry> entry;
};

// Every array the commands use is registered; an engine that does not find one fails the
// description instead of the component dereferencing nothing.
ArrayLookup FetchArray(const Context& ctx, std::string_view name) {
  ArrayLookup lookup;
  lookup.array = ctx.kernel.GetArray(NewRef(ctx, name, host::kArrayKind));
  // entry is fetched only when the array exists. The single null test below therefore covers a
  // missing array and a missing entry alike.
  if (lookup.array) lookup.entry = lookup.array->Entry();
  if (!lookup.entry) {
    // This throws instead of reporting, so a missing array ends the whole description rather than
    // one field.
    throw host::HostError(host::E_POINTER, "Kernel.GetArray",
                          "The array " + std::string(name) + " is not available");
  }
  return lookup;
}

// dynamic_variables[i].MEMBER: element, then member, then the member must be a variable.
Ptr<host::ItemRef> MemberRef(const Context& ctx, const Field& field) {
  // Fetched anew for every Dyn field. A missing dynamic_variables array throws here.
  const ArrayLookup array = FetchArray(ctx, kDynamicVariables);
  // Example: Dyn(1, "DIGITAL_UNITS", ...) asks for element 1, which arrays.cpp ties to the pv
  // collection.
  auto element = ctx.kernel.GetElement(array.entry->IndexTarget(), host::Variant(field.number));
  Ptr<host::ItemEntry> member;
  if (!element) {
    Report(ctx, field, kEvaluatesToNothing);
  } else {
    // The member is searched in the collection that the element refers to.
    member = ctx.kernel.GetMember(element->MemberTarget(), std::string(field.name));
  }
  if (!member) {
    Report(ctx, field, kEvaluatesToNothing);
    return nullptr;
  }
  auto ref = member->Ref();
  // A member that exists but does not refer to a variable gets the second diagnostic and no
  // reference.
  if (!ref || ref->Kind() != host::kVariableKind) {
    Report(ctx, field, kMustBeVariable);
    return nullptr;
  }
  return ref;
}

// array[indexVariable]: the index is read at this moment and passed on as the engine holds it.
Ptr<host::ItemRef> SelectedRef(const Context& ctx, const Field& field) {
  const ArrayLookup array = FetchArray(ctx, field.name);
  // The elements of a parameter array carry the parameter indices from the map. Parameter 144, for
  // example, has an element in the unit-read array but none in the value-read array.
  const host::Variant index = ReadValue(ctx, field.indexVariable);
  auto element = ctx.kernel.GetElement(array.entry->IndexTarget(), index);
  if (!element) {
    Report(ctx, field, kEvaluatesToNothing);
    return nullptr;
  }
  return element->Ref();
}

// Variable fields fall through to default and become plain variable references by name.
Ptr<host::ItemRef> Evaluate(const Context& ctx, const Field& field) {
  switch (field.kind) {
    case FieldKind::Member:
      return MemberRef(ctx, field);
    case FieldKind::Selected:
      return SelectedRef(ctx, field);
    default:
      return NewRef(ctx, field.name, host::kVariableKind);
  }
}

// ---------------------------------------------------------------- the template

Ptr<host::DataItem> BuildItem(const Context& ctx, const Field& field) {
  auto item = ctx.model.CreateDataItem();
  // A constant item carries only kind 0 and its value, with no reference, mask or flags.
  if (field.kind == FieldKind::Constant) {
    item->SetKind(0);
    item->SetConstant(field.number);
    return item;
  }
  // Kind 1 marks a reference item. When Evaluate returns null after a diagnostic, that null is
  // what SetRef receives.
  item->SetKind(1);
  item->SetRef(Evaluate(ctx, field));
  item->SetMask(field.mask);
  // Each flag is set only when true; otherwise the item's default is left alone.
  if (field.info) item->SetInfoFlag(host::kTrue);
  if (field.index) item->SetIndexFlag(host::kTrue);
  return item;
}

// Last field first, each inserted in front.
template <class ListOf>
void BuildList(const Context& ctx, const Fields& fields, ListOf list) {
  // Example: the reply of command 1 is built as DIGITAL_VALUE, DIGITAL_UNITS, device_status,
  // response_code. After each insertion in front, the list reads in frame order.
  auto view = fields.view();
  for (auto it = view.rbegin(); it != view.rend(); ++it) {
    auto item = BuildItem(ctx, *it);
    // The list is fetched again through the callable on each pass, not held across insertions.
    list()->Add(item, 1, 0);
  }
}

// Each command gets exactly one transaction, numbered 0. A row with no request fields still gets
// an empty request list.
void DescribeCommand(std::size_t index, const Context& ctx, host::Command& cmd) {
  const CommandRow& row = kCommands[index];
  cmd.SetNumber(row.number);
  cmd.SetOperation(row.operation);

  auto transaction = ctx.model.CreateTransaction();
  transaction->SetNumber(0);
  // Each list is set on the transaction before it is built, because the lambdas fetch the list
  // back through the transaction.
  transaction->SetRequest(ctx.model.CreateDataItemList());
  BuildList(ctx, row.request, [&] { return transaction->Request(); });
  transaction->SetReply(ctx.model.CreateDataItemList());
  BuildList(ctx, row.reply, [&] { return transaction->Reply(); });
  cmd.Transactions()->Add(transaction);

  cmd.SetResponseCodes(ctx.model.CreateResponseCodeList());
  // Codes are added in row order, each with an empty help.
  for (const ResponseRow& r : row.codes.view()) {
    auto code = ctx.model.CreateResponseCode();
    code->SetValue(r.value);
    code->SetType(r.type);
    code->SetDescription(std::string(r.description));
    code->SetHelp("");
    cmd.ResponseCodes()->Add(code);
  }
}

}  // namespace

// Built on the first call from the command names and DescribeCommand, then shared by later calls.
const ItemCatalogue<host::Command>& Commands() {
  static const ItemCatalogue<host::Command> catalogue{kCommandNames, DescribeCommand};
  return catalogue;
}

}  // namespace ktr
