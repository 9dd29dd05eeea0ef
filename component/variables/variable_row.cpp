// The one attribute-procedure template of the variables and the shared live rules.
#include "variables/variable_row.h"

#include <algorithm>

namespace ktr::vars {

namespace {

// Number of class-flag indices, 0 to 12, that ClearClassFlags clears and SetClasses scans. A bit
// of a row's classes at 13 or above is never copied as a flag, so kOnlineDynamic (bit 16) acts
// only through the DYNAMIC branch of SetClasses.
constexpr std::int32_t kClassFlagCount = 13;
constexpr std::int32_t kDynamicIndex = 9;
constexpr std::int32_t kWriteIndex = 0;
constexpr std::int32_t kReadIndex = 1;
// The codes SetUnit tries against a followed unit variable run from here to kLastUnitText, and
// each one must have a case in UnitText.
constexpr std::int32_t kFirstUnitText = 32;  // degC
constexpr std::int32_t kLastUnitText = 37;   // ohm

// Defaults are written first: scaling 1, "%G" for display and edit, arithmetic flag 0. The row's
// formats then replace them. A live range rule wins over the static bounds, which are not written
// when it is set. For example, min 0 and max 60 go over as two 32-bit integer Variants for range
// 0.
void DescribeArithmetic(const TypeDesc& type, const Context& ctx, host::TypeInfo& ti) {
  ti.SetScalingFactor(host::Variant(std::int32_t{1}));
  ti.SetDisplayFormat("%G");
  ti.SetEditFormat("%G");
  ti.SetArithmeticFlag(0);
  if (!type.display.empty()) ti.SetDisplayFormat(std::string(type.display));
  if (!type.edit.empty()) ti.SetEditFormat(std::string(type.edit));
  if (type.range) {
    const LiveRange r = type.range(ctx);
    ti.SetMinValue(0, r.min);
    ti.SetMaxValue(0, r.max);
    return;
  }
  if (type.min.present) ti.SetMinValue(0, type.min.ToVariant());
  if (type.max.present) ti.SetMaxValue(0, type.max.ToVariant());
}

// Help, action reference and item class flags are always blanked. With withStatusInfo, the item
// gets a new StatusInfo with an empty output-status list, each listed status class set true and
// one OutputStatus per output row. Otherwise its status info is set to null.
void AddBitItem(const BitRow& row, bool withStatusInfo, const Context& ctx, host::TypeInfo& ti) {
  auto item = ctx.model.CreateBitEnumItem();
  item->SetValue(row.mask);
  // A copied description is read at this call from the table's item whose value equals the bit
  // mask.
  item->SetDescription(row.copyFrom.empty() ? std::string(row.description)
                                            : CopiedDescription(ctx, row.copyFrom, row.mask));
  item->SetHelp("");
  item->SetActionRef(nullptr);
  item->SetItemClassFlags(nullptr);
  if (withStatusInfo) {
    auto info = ctx.model.CreateStatusInfo();
    info->SetOutputStatuses(ctx.model.CreateOutputStatusList());
    for (std::int32_t statusClass : row.statusClasses)
      info->SetStatusClass(statusClass, host::kTrue);
    for (const OutputStatusRow& out : row.outputs) {
      auto status = ctx.model.CreateOutputStatus();
      status->SetOutputKind(out.kind);
      status->SetOutputClass(0, host::ToVBool(out.class0));
      status->SetOutputClass(1, host::ToVBool(out.class1));
      info->OutputStatuses()->Add(status);
    }
    item->SetStatusInfo(info);
  } else {
    item->SetStatusInfo(nullptr);
  }
  ti.AddBitEnumItem(row.mask, item);
}

// Only Float and Signed get a newly created TypeInfo; every other code writes into the TypeInfo
// the variable already holds. PackedAscii and Date receive only the type code and the size.
void DescribeType(const TypeDesc& type, const Context& ctx, host::Variable& obj) {
  const bool fresh = type.code == TypeCode::Float || type.code == TypeCode::Signed;
  if (fresh) obj.SetTypeInfo(ctx.model.CreateTypeInfo());
  auto ti = obj.TypeInfo();
  ti->SetTypeCode(static_cast<std::int32_t>(type.code));
  if (type.size != 0) ti->SetSize(type.size);
  switch (type.code) {
    case TypeCode::Float:
    case TypeCode::Signed:
    case TypeCode::Unsigned:
      DescribeArithmetic(type, ctx, *ti);
      break;
    case TypeCode::Enumerated: {
      ti->SetDefaultValue(type.defaultValue);
      EnumSink sink(ctx, *ti);
      // A live items rule replaces the fixed items entirely; the sink receives only what the rule
      // adds.
      if (type.liveItems) {
        type.liveItems(ctx, sink);
      } else {
        sink.Add(type.items);
      }
      break;
    }
    case TypeCode::BitEnumerated: {
      std::int32_t top = 0;
      // The top mask is the largest mask, or 0 with no bits; masks 1, 4 and 2 give 4. It is set
      // before any item is added.
      for (const BitRow& row : type.bits) top = std::max(top, row.mask);
      ti->SetTopMask(top);
      for (const BitRow& row : type.bits) AddBitItem(row, type.statusInfo, ctx, *ti);
      break;
    }
    case TypeCode::PackedAscii:
    case TypeCode::Date:
      break;
  }
}

// Entries gated by OfflineEdit are dropped while the gate is closed. The finished list always
// replaces the variable's post-edit or post-read list, even when every entry was dropped and it is
// empty.
void SetActions(const Context& ctx, std::span<const Action> actions, bool gateOpen,
                host::Variable& obj, bool postEdit) {
  auto list = ctx.model.CreateCommandRefList();
  // Each entry is inserted in front, so the list is built last entry first.
  for (auto it = actions.rbegin(); it != actions.rend(); ++it) {
    if (it->gate == Gate::OfflineEdit && !gateOpen) continue;
    list->Add(NewRef(ctx, it->method, host::kMethodKind), 1, 0);
  }
  if (postEdit) {
    obj.SetPostEditActions(list);
  } else {
    obj.SetPostReadActions(list);
  }
}

}  // namespace

host::Variant Number::ToVariant() const {
  // Integral bounds are truncated to 32 bits; other bounds keep their double value.
  if (integral) return host::Variant(static_cast<std::int32_t>(value));
  return host::Variant(value);
}

// ---------------------------------------------------------------- template steps

void ClearClassFlags(const Context&, host::FlagSet& flags) {
  for (std::int32_t i = 0; i < kClassFlagCount; ++i) flags.Set(i, host::kFalse);
}

void ClearHandling(const Context&, host::Variable& obj) {
  obj.SetHandling(kWriteIndex, host::kFalse);
  obj.SetHandling(kReadIndex, host::kFalse);
}

// Clearing first makes every flag missing from classes end up false. DYNAMIC is also set when
// index 8 has been handled, the row asks for kOnlineDynamic and the context is online. For
// example, kDevice | kOnlineDynamic while online yields flags 8 and 9.
void SetClasses(const Context& ctx, host::Variable& obj, std::uint32_t classes) {
  auto flags = obj.ClassFlags();
  ClearClassFlags(ctx, *flags);
  for (std::int32_t i = 0; i < kClassFlagCount; ++i) {
    if (classes & (1u << i)) flags->Set(i, host::kTrue);
    if (i == kDynamicIndex - 1 && (classes & kOnlineDynamic) && IsOnline(ctx)) {
      flags->Set(kDynamicIndex, host::kTrue);  // after DEVICE, while online
    }
  }
}

// Reading is always allowed. Writing is allowed only if the rule returns true at this call, so the
// result holds until the procedure runs again.
void SetHandling(const Context& ctx, host::Variable& obj, WriteRule write) {
  ClearHandling(ctx, obj);
  obj.SetHandling(kReadIndex, host::kTrue);
  if (write(ctx)) obj.SetHandling(kWriteIndex, host::kTrue);
}

void SetUnit(const Context& ctx, host::Variable& obj, const Unit& unit) {
  if (unit.follows.empty()) {
    obj.SetConstantUnit(std::string(unit.fixed));
    return;
  }
  // The unit starts empty and stays empty unless the followed variable's value equals one of the
  // codes from 32 to 37.
  obj.SetConstantUnit("");
  const host::Variant code = ReadValue(ctx, unit.follows);
  for (std::int32_t c = kFirstUnitText; c <= kLastUnitText; ++c) {
    if (code.NumberEquals(c)) obj.SetConstantUnit(std::string(UnitText(c)));
  }
}

void ApplyValidity(const VariableRow& row, host::Variable& obj) {
  // Validity is only ever set true here; Untouched leaves it as it is and nothing sets it false.
  if (row.valid == Validity::SetValid) obj.SetValid(host::kTrue);
}

// Classes of 0, a null write rule, an absent unit and empty action lists each skip their step, so
// the engine keeps its own value for those attributes.
void ApplyRow(const VariableRow& row, const Context& ctx, host::Variable& obj) {
  ApplyValidity(row, obj);
  if (row.label) obj.SetLabel(std::string(*row.label));
  if (row.help) obj.SetHelp(std::string(*row.help));
  if (row.classes != 0) SetClasses(ctx, obj, row.classes);
  if (row.write) SetHandling(ctx, obj, row.write);
  DescribeType(row.type, ctx, obj);
  if (row.unit.present) SetUnit(ctx, obj, row.unit);
  if (!row.postEdit.empty()) {
    // The gate is read only for a list that has gated entries.
    const bool gated = std::any_of(row.postEdit.begin(), row.postEdit.end(),
                                   [](const Action& a) { return a.gate == Gate::OfflineEdit; });
    // The gate is open only when the list has a gated entry and the context is in offline edit. A
    // list whose entries are all Always never reads the offline state and passes a closed gate
    // that skips none of them.
    SetActions(ctx, row.postEdit, gated && IsOfflineEdit(ctx), obj, true);
  }
  // Post-read lists pass an open gate, so no entry is dropped.
  if (!row.postRead.empty()) SetActions(ctx, row.postRead, true, obj, false);
}

// ---------------------------------------------------------------- enumeration items

void EnumSink::Add(std::int32_t value, const std::string& description, const std::string& help) {
  // Each call creates a new item; the value is both the item's value and its key in the type
  // description.
  auto item = ctx_.model.CreateEnumItem();
  item->SetValue(value);
  item->SetDescription(description);
  item->SetHelp(help);
  typeInfo_.AddEnumItem(value, item);
}

void EnumSink::Add(const EnumRow& row) {
  // Only the description is copied from the table; the help still comes from the row.
  Add(row.value,
      row.copyFrom.empty() ? std::string(row.description)
                           : CopiedDescription(ctx_, row.copyFrom, row.value),
      std::string(row.help));
}

void EnumSink::Add(std::span<const EnumRow> rows) {
  for (const EnumRow& row : rows) Add(row);
}

// ---------------------------------------------------------------- shared rules

bool IsOnline(const Context& ctx) { return ValueIs(ctx, "__QZV__OnlineMode", 1); }

// An online mode other than 0 or 1 counts as not locked.
bool IsWriteLocked(const Context& ctx) {
  if (ValueIs(ctx, "__QZV__OnlineMode", 1)) return ValueIs(ctx, "write_protect", 1);
  if (ValueIs(ctx, "__QZV__OnlineMode", 0)) {
    return ValueIs(ctx, "__QZVsingleStorage_write_protect_offline", 1);
  }
  return false;
}

bool IsOfflineEdit(const Context& ctx) {
  return ValueIs(ctx, "__QZV__OnlineMode", 0) &&
         ValueIs(ctx, "__QZVsingleStorage_DownloadActive", 0);
}

// The default case returns "" for any code outside 32 to 37, but SetUnit never passes such a code.
std::string_view UnitText(std::int64_t code) {
  switch (code) {
    case 32:
      return "degC|fr|°C|de|°C|kt|.b.degC.e.";
    case 33:
      return "degF|fr|°F|de|°F|kt|.b.degF.e.";
    case 34:
      return "degR|fr|°R|de|°R|kt|.b.degR.e.";
    case 35:
      return "Kelvin|de|Kelvin|kt|.b.Kelvin.e.";
    case 36:
      return "mV|kt|.b.mV.e.";
    case 37:
      return "ohm|de|Ohm|kt|.b.ohm.e.";
    default:
      return "";
  }
}

std::string CopiedDescription(const Context& ctx, std::string_view table, std::int32_t value) {
  // The table name is resolved to a variable reference, fetched through the kernel, and the
  // description of its enumeration item with this value is returned.
  auto variable = ctx.kernel.GetVariable(NewRef(ctx, table, host::kVariableKind));
  return variable->Entry()->AsVariable()->TypeInfo()->GetEnumItem(value)->Description();
}

// These three rules are meant for VariableRow::write; UnlessWriteLocked re-checks the lock state
// at every call.
bool ReadOnly(const Context&) { return false; }
bool ReadWrite(const Context&) { return true; }
bool UnlessWriteLocked(const Context& ctx) { return !IsWriteLocked(ctx); }

}  // namespace ktr::vars
