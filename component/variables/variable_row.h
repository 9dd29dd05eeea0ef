// Variables: one row of constant data per variable, one template that turns a row into the
// engine calls of its attribute procedure, and the shared live rules.
//
// Adding a variable:
//   1. Its name goes into the registration table in catalogue.cpp, at its position. That table
//      is the only place that fixes the registration and routing order.
//   2. Its row goes into the file of its area (universal.cpp, local.cpp, display.cpp,
//      sensor_channels.cpp, output.cpp, calibration.cpp), in registration order, inside the
//      span that file returns. The catalogue finds the row by its name. A row is pure data; a
//      name without a row is registered but its procedures do nothing.
//
// Adding a rule: live behaviour is a plain function of the Context with one of the rule
// signatures below, written once and referenced from the rows by name:
//   WriteRule  (bool(const Context&))          - true when the variable may be written now
//   RangeRule  (LiveRange(const Context&))     - min and max computed from live values
//   ItemsRule  (void(const Context&, EnumSink&)) - enumeration items chosen from live values
//   UnitText / FollowsUnit                     - constant unit taken from a unit variable
// Shared rules used by several areas (IsWriteLocked, IsOfflineEdit, IsOnline, UnitText,
// CopiedDescription) are declared here and defined in variable_row.cpp; a rule used by one
// area only lives in that area's file.
//
// Example row:
//   {.name = "Out_Damping", .label = "Filter time|de|Filter", .help = kDampingHelp,
//    .classes = kDevice, .write = UnlessWriteLocked,
//    .type = {.code = TypeCode::Float, .display = "2.1f", .edit = ".1f", .min = 0, .max = 60},
//    .unit = FixedUnit("s|kt|.b.s.e.")}
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "frame/context.h"
#include "host/items.h"

namespace ktr::vars {

// ---------------------------------------------------------------- vocabulary

// Text handed to the engine; nullopt means the step is absent (no SetLabel / SetHelp call).
using Text = std::optional<std::string_view>;

enum class Validity : std::uint8_t {
  SetValid,   // SetValid(true) as the first call of the attribute and validity procedures
  Untouched,  // validity is left as the engine object holds it
};

// Class flags as a bit set over the flag indices; kOnlineDynamic adds DYNAMIC (9) while
// __QZV__OnlineMode = 1.
enum ClassBits : std::uint32_t {
  kHart = 1u << 7,
  kDevice = 1u << 8,
  kDynamic = 1u << 9,
  kDiagnostic = 1u << 10,
  kLocal = 1u << 12,
  kOnlineDynamic = 1u << 16,
};

enum class TypeCode : std::int32_t {
  Float = 0,
  Signed = 2,
  Unsigned = 3,
  Enumerated = 4,
  BitEnumerated = 5,
  PackedAscii = 8,
  Date = 11,
};

// A range bound as the engine receives it: integral constants go over as 32-bit integers,
// the others as doubles. A default-constructed Number is absent.
struct Number {
  double value = 0;
  bool integral = false;
  bool present = false;
  constexpr Number() = default;
  constexpr Number(int v) : value(v), integral(true), present(true) {}
  constexpr Number(double v) : value(v), integral(false), present(true) {}
  host::Variant ToVariant() const;
};

// One enumeration item. With copyFrom set, the description is read at every call from the
// item of the same value of that code-table variable, never stored here.
struct EnumRow {
  std::int32_t value = 0;
  std::string_view description{};
  std::string_view help{};
  std::string_view copyFrom{};
};
constexpr EnumRow Copied(std::int32_t value, std::string_view table) {
  return EnumRow{.value = value, .description = {}, .help = {}, .copyFrom = table};
}

// Status details of one bit item: DD status classes and output statuses.
struct OutputStatusRow {
  std::int32_t kind = 0;
  bool class0 = false;
  bool class1 = false;
};
struct BitRow {
  std::int32_t mask = 0;
  std::string_view description{};
  std::string_view copyFrom{};  // as EnumRow::copyFrom
  std::span<const std::int32_t> statusClasses{};
  std::span<const OutputStatusRow> outputs{};
};

class EnumSink;

using WriteRule = bool (*)(const Context& ctx);
struct LiveRange {
  host::Variant min;
  host::Variant max;
};
using RangeRule = LiveRange (*)(const Context& ctx);
using ItemsRule = void (*)(const Context& ctx, EnumSink& out);

struct TypeDesc {
  TypeCode code = TypeCode::Unsigned;
  std::int16_t size = 0;       // 0: no SetSize (floating point)
  std::string_view display{};  // arithmetic types: replaces "%G" when set
  std::string_view edit{};     // likewise
  Number min{};                // static range 0
  Number max{};
  RangeRule range = nullptr;  // live range 0 (in place of min/max)
  // Enumerated: default value, then the fixed items or the live items.
  std::int32_t defaultValue = 0;
  std::span<const EnumRow> items{};
  ItemsRule liveItems = nullptr;
  // Bit-enumerated: the items; statusInfo says whether each gets a new StatusInfo (otherwise
  // SetStatusInfo receives an empty reference). The top mask is the largest mask.
  std::span<const BitRow> bits{};
  bool statusInfo = false;
};

// An enumerated type with fixed items.
constexpr TypeDesc EnumType(std::int16_t size, std::int32_t defaultValue,
                            std::span<const EnumRow> items) {
  return {.code = TypeCode::Enumerated, .size = size, .defaultValue = defaultValue, .items = items};
}

struct Unit {
  std::string_view fixed{};
  std::string_view follows{};  // unit variable whose value selects UnitText
  bool present = false;
};
constexpr Unit FixedUnit(std::string_view text) {
  return Unit{.fixed = text, .follows = {}, .present = true};
}
constexpr Unit FollowsUnit(std::string_view unitVariable) {
  return Unit{.fixed = {}, .follows = unitVariable, .present = true};
}

// An action-list entry. Post-edit entries are gated by IsOfflineEdit unless marked Always;
// post-read entries are never gated.
enum class Gate : std::uint8_t { OfflineEdit, Always };
struct Action {
  std::string_view method{};
  Gate gate = Gate::OfflineEdit;
};

// Write rule nullptr: the procedure has no handling step (the engine's default applies).
struct VariableRow {
  std::string_view name{};
  Validity valid = Validity::SetValid;
  Text label{};
  Text help{};
  std::uint32_t classes = 0;  // 0: no class step
  WriteRule write = nullptr;
  TypeDesc type{};
  Unit unit{};
  std::span<const Action> postEdit{};  // first to last as the engine receives them
  std::span<const Action> postRead{};
};

// ---------------------------------------------------------------- the row spans per area

std::span<const VariableRow> UniversalRows();      // universal.cpp
std::span<const VariableRow> LocalRows();          // local.cpp
std::span<const VariableRow> DisplayRows();        // display.cpp
std::span<const VariableRow> SensorChannelRows();  // sensor_channels.cpp
std::span<const VariableRow> OutputRows();         // output.cpp
std::span<const VariableRow> CalibrationRows();    // calibration.cpp

// ---------------------------------------------------------------- the template

// The attribute procedure of a row: validity, label, help, classes, handling, type, items,
// unit, action lists, in this order.
void ApplyRow(const VariableRow& row, const Context& ctx, host::Variable& obj);
// The validity procedure of a row.
void ApplyValidity(const VariableRow& row, host::Variable& obj);

// Steps of the template, for rules that need one of them alone.
void ClearClassFlags(const Context& ctx, host::FlagSet& flags);
void ClearHandling(const Context& ctx, host::Variable& obj);
void SetClasses(const Context& ctx, host::Variable& obj, std::uint32_t classes);
void SetHandling(const Context& ctx, host::Variable& obj, WriteRule write);
void SetUnit(const Context& ctx, host::Variable& obj, const Unit& unit);

// Adds enumeration items to a type description, one new EnumItem each.
class EnumSink {
 public:
  EnumSink(const Context& ctx, host::TypeInfo& typeInfo) : ctx_(ctx), typeInfo_(typeInfo) {}
  void Add(const EnumRow& row);
  void Add(std::span<const EnumRow> rows);
  void Add(std::int32_t value, const std::string& description, const std::string& help = "");
  const Context& context() const { return ctx_; }

 private:
  const Context& ctx_;
  host::TypeInfo& typeInfo_;
};

// ---------------------------------------------------------------- shared rules

// __QZV__OnlineMode = 1.
bool IsOnline(const Context& ctx);
// (online mode 1 and write_protect = 1) or (online mode 0 and the offline write protection 1).
bool IsWriteLocked(const Context& ctx);
// Online mode 0 and no download running: post-edit lists are filled only then.
bool IsOfflineEdit(const Context& ctx);
// Constant-unit text of HART unit codes 32 to 37; "" for any other code.
std::string_view UnitText(std::int64_t code);
// Description of item `value` of a code-table variable, read through the engine now.
std::string CopiedDescription(const Context& ctx, std::string_view table, std::int32_t value);

// Write rules shared by many rows.
bool ReadOnly(const Context& ctx);
bool ReadWrite(const Context& ctx);
bool UnlessWriteLocked(const Context& ctx);

}  // namespace ktr::vars
