/*
 * Implements the description objects that the component fills through host calls. Each setter
 * first records its call and arguments with Rec, then takes the host object over with Own into the
 * engine's own type, replacing what was held. Ordered lists place new items through PlaceInList.
 * Type descriptions index enumeration items by value. Entries reach their variable or method
 * through closures over weak pointers, so an entry never keeps its item alive. FormatVariant and
 * the AppendArg overloads render the arguments of recorded call lines.
 */
#include "engine/objects.h"

#include <charconv>
#include <cstdio>

namespace engine {

std::string FormatVariant(const Variant& v) {
  using T = Variant::Type;
  switch (v.type()) {
    case T::Empty:
      return "Empty";
    case T::Bool:
      return v.AsBool() ? "True" : "False";
    case T::Byte:
    case T::Int16:
    case T::Int32:
      // The integer kinds pass through double, which holds each of them exactly.
      return std::to_string(static_cast<long long>(v.AsDouble()));
    case T::Float:
    case T::Double: {
      char buf[64];
      double d = v.AsDouble();
      // to_chars writes the shortest text that reads back to the same value; a Float formatted as
      // float shows 0.1f as "0.1", not as its double digits.
      auto r = v.type() == T::Float ? std::to_chars(buf, buf + sizeof buf, static_cast<float>(d))
                                    : std::to_chars(buf, buf + sizeof buf, d);
      return std::string(buf, r.ptr);
    }
    case T::String:
      return "\"" + v.AsString() + "\"";
    case T::Date: {
      const auto& d = v.AsDate();
      // Day/month/year without zero padding, with the year counted from 1900.
      return std::to_string(d.day) + "/" + std::to_string(d.month) + "/" +
             std::to_string(1900 + d.yearSince1900);
    }
  }
  // Reached only for a type value outside the listed kinds.
  return "?";
}

void AppendArg(std::string& line, const TextArg& a) {
  // The text goes between quotes as it stands.
  line += '"';
  line += a.text;
  line += '"';
}
void AppendArg(std::string& line, const NumberArg& a) { line += std::to_string(a.number); }
void AppendArg(std::string& line, const VariantArg& a) { line += FormatVariant(a.value); }
void AppendArg(std::string& line, const RefArg& a) {
  if (!a.ref) {
    line += "Nothing";
    return;
  }
  // Shown as ref(name,kind), with the kind as its number.
  line += "ref(" + a.ref->Name() + "," + std::to_string(a.ref->Kind()) + ")";
}
void AppendArg(std::string& line, const ObjectArg& a) {
  // Only the object's type name is shown, not its contents.
  line += a.object ? std::string("<") + a.type + ">" : std::string("Nothing");
}

std::vector<std::string> RefNames(const std::vector<Ptr<host::ItemRef>>& refs) {
  std::vector<std::string> out;
  out.reserve(refs.size());
  // A null reference keeps its place in the list as an empty name.
  for (const auto& r : refs) out.push_back(r ? r->Name() : std::string());
  return out;
}

namespace {
void SetFlag(std::vector<bool>& flags, std::int32_t index, VBool flag, const char* what) {
  // An index outside the flag count throws an invalid-argument error; any nonzero flag counts as
  // true.
  if (index < 0 || static_cast<std::size_t>(index) >= flags.size()) {
    throw host::HostError(host::kInvalidArgument, what, "Flag index out of range");
  }
  flags[static_cast<std::size_t>(index)] = flag != 0;
}
std::vector<int> Indices(const std::vector<bool>& flags) {
  std::vector<int> out;
  for (std::size_t i = 0; i < flags.size(); ++i)
    if (flags[i]) out.push_back(static_cast<int>(i));
  return out;
}
}  // namespace

void FlagSetObj::Set(std::int32_t index, VBool flag) {
  Rec("FlagSet.Set", Arg(index), Arg(flag));
  SetFlag(flags, index, flag, "FlagSet.Set");
}
std::vector<int> FlagSetObj::SetIndices() const { return Indices(flags); }

void MethodFlagSetObj::Set(std::int32_t index, VBool flag) {
  Rec("MethodFlagSet.Set", Arg(index), Arg(flag));
  SetFlag(flags, index, flag, "MethodFlagSet.Set");
}
std::vector<int> MethodFlagSetObj::SetIndices() const { return Indices(flags); }

void OutputStatusListObj::Add(Ptr<host::OutputStatus> s) {
  Rec("OutputStatusList.Add", ArgObject(s.get(), "OutputStatus"));
  items.push_back(Own<OutputStatusObj>(s, "output status"));
}

void StatusInfoObj::SetOutputStatuses(Ptr<host::OutputStatusList> list) {
  Rec("StatusInfo.SetOutputStatuses", ArgObject(list.get(), "OutputStatusList"));
  outputStatuses = Own<OutputStatusListObj>(list, "output status list");
}

void BitEnumItemObj::SetStatusInfo(Ptr<host::StatusInfo> info) {
  Rec("BitEnumItem.SetStatusInfo", ArgObject(info.get(), "StatusInfo"));
  statusInfo = Own<StatusInfoObj>(info, "status info");
  statusInfoSet = true;
}

void TypeInfoObj::AddEnumItem(std::int32_t value, Ptr<host::EnumItem> item) {
  Rec("TypeInfo.AddEnumItem", Arg(value), ArgObject(item.get(), "EnumItem"));
  auto own = Own<EnumItemObj>(item, "enumeration item");
  if (!own) throw host::HostError(host::kInvalidArgument, "TypeInfo.AddEnumItem", "No item");
  // An item added again under the same value replaces the earlier one.
  auto [it, added] = enumIndex_.emplace(value, enumItems.size());
  if (added) {
    enumItems.push_back(own);
  } else {
    enumItems[it->second] = own;
  }
}

Ptr<host::EnumItem> TypeInfoObj::GetEnumItem(std::int32_t value) {
  Rec("TypeInfo.GetEnumItem", Arg(value));
  // Throws for an unknown value, while FindEnum returns null.
  if (auto it = enumIndex_.find(value); it != enumIndex_.end()) return enumItems[it->second];
  throw host::HostError(host::kInvalidArgument, "TypeInfo.GetEnumItem",
                        "No enumeration item with value " + std::to_string(value));
}

void TypeInfoObj::AddBitEnumItem(std::int32_t mask, Ptr<host::BitEnumItem> item) {
  Rec("TypeInfo.AddBitEnumItem", Arg(mask), ArgObject(item.get(), "BitEnumItem"));
  auto own = Own<BitEnumItemObj>(item, "bit enumeration item");
  if (!own) throw host::HostError(host::kInvalidArgument, "TypeInfo.AddBitEnumItem", "No item");
  // Items are matched by mask with a linear search; a repeated mask replaces its item in place,
  // keeping its position.
  for (auto& b : bitItems) {
    if (b->mask == mask) {
      b = own;
      return;
    }
  }
  bitItems.push_back(own);
}

const EnumItemObj* TypeInfoObj::FindEnum(std::int32_t value) const {
  auto it = enumIndex_.find(value);
  return it == enumIndex_.end() ? nullptr : enumItems[it->second].get();
}
std::optional<Variant> TypeInfoObj::Min() const {
  // Only the bounds stored under key 0 count as the range.
  auto it = minValues.find(0);
  if (it == minValues.end()) return std::nullopt;
  return it->second;
}
std::optional<Variant> TypeInfoObj::Max() const {
  auto it = maxValues.find(0);
  if (it == maxValues.end()) return std::nullopt;
  return it->second;
}

EntryObj::EntryObj(RecorderPtr rec, std::function<Ptr<host::ItemRef>()> ref, std::int32_t kind,
                   std::shared_ptr<void> owner)
    : Recorded(std::move(rec)), ref_(std::move(ref)), kind_(kind), owner_(std::move(owner)) {}

Ptr<host::ItemRef> EntryObj::Ref() {
  Rec("ItemEntry.Ref");
  return ref_();
}
std::string EntryObj::Name() const {
  auto r = ref_();
  return r ? r->Name() : std::string();
}
// Only VariableObj::MakeEntry sets asVariable, so entries of every other kind throw a type
// mismatch here.
Ptr<host::Variable> EntryObj::AsVariable() {
  Rec("ItemEntry.AsVariable");
  if (!asVariable) {
    throw host::HostError(host::kTypeMismatch, "ItemEntry.AsVariable",
                          "Type mismatch: " + Name() + " is not a variable");
  }
  return asVariable();
}
Ptr<host::MethodItem> EntryObj::AsMethod() {
  Rec("ItemEntry.AsMethod");
  if (!asMethod) {
    throw host::HostError(host::kTypeMismatch, "ItemEntry.AsMethod",
                          "Type mismatch: " + Name() + " is not a method");
  }
  return asMethod();
}
// Index and member targets are built alike, from the entry's name and kind.
Ptr<host::LookupTarget> EntryObj::IndexTarget() {
  Rec("ItemEntry.IndexTarget");
  return std::make_shared<TargetObj>(Name(), kind_);
}
Ptr<host::LookupTarget> EntryObj::MemberTarget() {
  Rec("ItemEntry.MemberTarget");
  return std::make_shared<TargetObj>(Name(), kind_);
}

VariableObj::VariableObj(RecorderPtr rec, ValueReader reader)
    : ItemObj(rec, "Variable", host::kVariableKind),
      classFlags(std::make_shared<FlagSetObj>(rec, 13)),
      typeInfo(std::make_shared<TypeInfoObj>(rec)),
      reader_(std::move(reader)) {}

void VariableObj::SetHandling(std::int32_t index, VBool flag) {
  Rec("Variable.SetHandling", Arg(index), Arg(flag));
  // Handling index 1 is reading and 0 is writing; any other index throws.
  if (index == 1) {
    readable = flag != 0;
  } else if (index == 0) {
    writable = flag != 0;
  } else {
    throw host::HostError(host::kInvalidArgument, "Variable.SetHandling",
                          "Handling index out of range");
  }
}

Ptr<host::TypeInfo> VariableObj::TypeInfo() {
  Rec("Variable.TypeInfo");
  if (describeOnDemand) {
    // The callback is moved out and cleared before it runs, so it runs at most once, and a
    // TypeInfo call made from inside it returns without running it again.
    auto describe = std::move(describeOnDemand);
    describeOnDemand = nullptr;
    describe(*this);
  }
  return typeInfo;
}

void VariableObj::SetTypeInfo(Ptr<host::TypeInfo> t) {
  Rec("Variable.SetTypeInfo", ArgObject(t.get(), "TypeInfo"));
  typeInfo = Own<TypeInfoObj>(t, "type description");
}

namespace {
std::vector<std::string> ActionNames(const Ptr<host::CommandRefList>& list) {
  auto own = Own<CommandRefListObj>(list, "reference list");
  return own ? own->Names() : std::vector<std::string>{};
}
}  // namespace

void VariableObj::SetPostEditActions(Ptr<host::CommandRefList> list) {
  Rec("Variable.SetPostEditActions", ArgObject(list.get(), "CommandRefList"));
  // The list is reduced to its command names; when Own yields nothing, the list becomes empty.
  postEdit = ActionNames(list);
}
void VariableObj::SetPostReadActions(Ptr<host::CommandRefList> list) {
  Rec("Variable.SetPostReadActions", ArgObject(list.get(), "CommandRefList"));
  postRead = ActionNames(list);
}

Variant VariableObj::Value() {
  Rec("Variable.Value");
  // Without a reader the value is Empty.
  return reader_ ? reader_(Name()) : Variant();
}

Ptr<EntryObj> VariableObj::MakeEntry() {
  auto entry = ItemObj::MakeEntry();
  // After the variable is gone, lock yields null, and AsVariable returns null.
  std::weak_ptr<ItemObj<host::Variable>> self = shared_from_this();
  entry->asVariable = [self]() -> Ptr<host::Variable> { return self.lock(); };
  return entry;
}

void DataItemListObj::Add(Ptr<host::DataItem> item, std::int32_t before, std::int32_t after) {
  Rec("DataItemList.Add", ArgObject(item.get(), "DataItem"), Arg(before), Arg(after));
  // The position comes from `before` alone; `after` is only recorded.
  PlaceInList(items, Own<DataItemObj>(item, "data item"), before);
}

void TransactionObj::SetRequest(Ptr<host::DataItemList> list) {
  Rec("Transaction.SetRequest", ArgObject(list.get(), "DataItemList"));
  request = Own<DataItemListObj>(list, "data item list");
}
void TransactionObj::SetReply(Ptr<host::DataItemList> list) {
  Rec("Transaction.SetReply", ArgObject(list.get(), "DataItemList"));
  reply = Own<DataItemListObj>(list, "data item list");
}

void TransactionListObj::Add(Ptr<host::Transaction> t) {
  Rec("TransactionList.Add", ArgObject(t.get(), "Transaction"));
  items.push_back(Own<TransactionObj>(t, "transaction"));
}

void ResponseCodeListObj::Add(Ptr<host::ResponseCode> c) {
  Rec("ResponseCodeList.Add", ArgObject(c.get(), "ResponseCode"));
  items.push_back(Own<ResponseCodeObj>(c, "response code"));
}

CommandObj::CommandObj(RecorderPtr rec)
    : ItemObj(rec, "Command", host::kCommandKind),
      transactions(std::make_shared<TransactionListObj>(rec)) {}

void CommandObj::SetResponseCodes(Ptr<host::ResponseCodeList> list) {
  Rec("Command.SetResponseCodes", ArgObject(list.get(), "ResponseCodeList"));
  responseCodes = Own<ResponseCodeListObj>(list, "response code list");
}

void MenuItemListObj::Add(Ptr<host::MenuItem> item, std::int32_t before, std::int32_t after) {
  Rec("MenuItemList.Add", ArgObject(item.get(), "MenuItem"), Arg(before), Arg(after));
  PlaceInList(items, Own<MenuItemObj>(item, "menu item"), before);
}

void MenuObj::SetItems(Ptr<host::MenuItemList> list) {
  Rec("Menu.SetItems", ArgObject(list.get(), "MenuItemList"));
  items = Own<MenuItemListObj>(list, "menu item list");
}

MethodItemObj::MethodItemObj(RecorderPtr rec)
    : ItemObj(rec, "MethodItem", host::kMethodKind),
      classFlags(std::make_shared<MethodFlagSetObj>(rec)) {}

Ptr<EntryObj> MethodItemObj::MakeEntry() {
  auto entry = ItemObj::MakeEntry();
  std::weak_ptr<ItemObj<host::MethodItem>> self = shared_from_this();
  // Same weak-pointer scheme as for variables, so AsMethod answers only for method entries.
  entry->asMethod = [self]() -> Ptr<host::MethodItem> { return self.lock(); };
  return entry;
}

void RelationObj::SetLeft(Ptr<host::RefList> list) {
  Rec("Relation.SetLeft", ArgObject(list.get(), "RefList"));
  left = Own<RefListObj>(list, "reference list");
}
void RelationObj::SetRight(Ptr<host::RefList> list) {
  Rec("Relation.SetRight", ArgObject(list.get(), "RefList"));
  right = Own<RefListObj>(list, "reference list");
}

void ElementListObj::Add(Ptr<host::Element> e, std::int32_t before, std::int32_t after) {
  Rec("ElementList.Add", ArgObject(e.get(), "Element"), Arg(before), Arg(after));
  PlaceInList(items, Own<ElementObj>(e, "element"), before);
}

void ArrayObj::SetElements(Ptr<host::ElementList> list) {
  Rec("ArrayItem.SetElements", ArgObject(list.get(), "ElementList"));
  elements = Own<ElementListObj>(list, "element list");
}

// Members are appended in call order, with no position argument.
void MemberListObj::Add(Ptr<host::Member> m) {
  Rec("MemberList.Add", ArgObject(m.get(), "Member"));
  items.push_back(Own<MemberObj>(m, "member"));
}

void CollectionObj::SetMembers(Ptr<host::MemberList> list) {
  Rec("CollectionItem.SetMembers", ArgObject(list.get(), "MemberList"));
  members = Own<MemberListObj>(list, "member list");
}

}  // namespace engine
