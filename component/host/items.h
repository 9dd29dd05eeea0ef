// The engine objects the component calls. The engine implements every class here; the
// component only calls them. Operation names are those of the engine interfaces. Objects are
// shared by std::shared_ptr; an empty pointer stands for "nothing" (an empty reference).
//
// Scalar arguments that the engine interface passes by reference are passed by value here;
// nothing the component relies on is written back through them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/variant.h"

namespace host {

// This shorthand is the ownership model for every engine interface in the host headers,
// ComponentModel's factory results included.
template <class T>
using Ptr = std::shared_ptr<T>;

// Item kind codes.
enum ItemKind : std::int32_t {
  // The codes are not contiguous: 3, 6 and 7 have no enumerator. ItemRef::Kind returns a plain
  // int32, so a kind is compared as an integer against these values.
  kVariableKind = 0,
  kCommandKind = 1,
  kMenuKind = 2,
  kMethodKind = 4,
  kRelationKind = 5,
  kArrayKind = 8,
  kCollectionKind = 9,
};

// These forward declarations let ItemEntry name Ptr<Variable> and Ptr<MethodItem> before those
// classes are defined. A shared_ptr to an incomplete type is enough for a declaration.
class Variable;
class MethodItem;
class ItemEntry;

// ---------------------------------------------------------------- references and the registry

class ItemRef {
 public:
  virtual ~ItemRef() = default;
  // The name and kind given here are what Name and Kind later report. The same reference object is
  // the key passed to ItemRegistry::Find and to the Kernel getters.
  virtual void Init(const std::string& name, std::int32_t kind) = 0;
  virtual std::string Name() const = 0;
  virtual std::int32_t Kind() const = 0;
};

// Opaque handle taken by Kernel::GetElement / Kernel::GetMember.
class LookupTarget {
 public:
  virtual ~LookupTarget() = default;
};

// The registry record of one item. It comes from Item::Entry, or from Kernel::GetElement and
// GetMember when an array element or collection member is looked up.
class ItemEntry {
 public:
  virtual ~ItemEntry() = default;
  virtual Ptr<ItemRef> Ref() = 0;
  // Raise a HostError when the entry is not of that kind.
  virtual Ptr<Variable> AsVariable() = 0;
  virtual Ptr<MethodItem> AsMethod() = 0;
  // Pass this handle as the target of Kernel::GetElement. MemberTarget's handle goes to
  // Kernel::GetMember instead.
  virtual Ptr<LookupTarget> IndexTarget() = 0;
  virtual Ptr<LookupTarget> MemberTarget() = 0;
};

// Entries go in with Add and are looked up again by their ItemRef with Find.
class ItemRegistry {
 public:
  virtual ~ItemRegistry() = default;
  virtual void Add(Ptr<ItemEntry> entry) = 0;
  virtual Ptr<ItemEntry> Find(Ptr<ItemRef> ref) = 0;
};

class DiagnosticsLog {
 public:
  virtual ~DiagnosticsLog() = default;
  // Takes free text and is reached through ComponentModel::Diagnostics.
  virtual void Report(const std::string& text) = 0;
};

// Reference list with positions: Add(ref, 1, 0) inserts in front, Add(ref, 0, 0) appends.
// Used for the engine's command and relation lists and for action lists.
class CommandRefList {
 public:
  virtual ~CommandRefList() = default;
  // DataItemList, MenuItemList and ElementList have an Add with the same before and after pair.
  virtual void Add(Ptr<ItemRef> ref, std::int32_t before, std::int32_t after) = 0;
};

// Plain reference list of a relation; Add appends.
class RefList {
 public:
  virtual ~RefList() = default;
  // Relation's Left and Right sides each hold one of these, made with
  // ComponentModel::CreateRefList.
  virtual void Add(Ptr<ItemRef> ref) = 0;
};

// Every registrable item object: it takes its reference and yields its registry entry.
class Item {
 public:
  // Variable, Command, Menu, MethodItem, Relation, ArrayItem and CollectionItem derive from this
  // class. Each of them therefore takes a reference with SetRef and yields its registry entry with
  // Entry.
  virtual ~Item() = default;
  virtual void SetRef(Ptr<ItemRef> ref) = 0;
  virtual Ptr<ItemEntry> Entry() = 0;
};

// ---------------------------------------------------------------- variables

class FlagSet {
 public:
  virtual ~FlagSet() = default;
  // Indexed boolean flags. Variable::ClassFlags yields one, and BitEnumItem::SetItemClassFlags
  // takes one.
  virtual void Set(std::int32_t index, VBool flag) = 0;
};

// An enumeration value of a variable's type. TypeInfo::AddEnumItem stores it under a value, and
// TypeInfo::GetEnumItem returns it for that value.
class EnumItem {
 public:
  virtual ~EnumItem() = default;
  virtual void SetValue(std::int32_t value) = 0;
  virtual void SetDescription(const std::string& text) = 0;
  virtual void SetHelp(const std::string& text) = 0;
  virtual std::string Description() = 0;
};

class OutputStatus {
 public:
  virtual ~OutputStatus() = default;
  virtual void SetOutputKind(std::int32_t kind) = 0;
  virtual void SetOutputClass(std::int32_t index, VBool flag) = 0;
};

class OutputStatusList {
 public:
  virtual ~OutputStatusList() = default;
  virtual void Add(Ptr<OutputStatus> status) = 0;
};

class StatusInfo {
 public:
  virtual ~StatusInfo() = default;
  // StatusInfo holds its OutputStatus entries in an OutputStatusList. The list is set here and
  // read back with OutputStatuses.
  virtual void SetOutputStatuses(Ptr<OutputStatusList> list) = 0;
  virtual Ptr<OutputStatusList> OutputStatuses() = 0;
  virtual void SetStatusClass(std::int32_t index, VBool flag) = 0;
};

// One bit of a bit-enumerated type. TypeInfo::AddBitEnumItem stores it keyed by its mask. Besides
// its text, it can carry an action reference, class flags and a StatusInfo.
class BitEnumItem {
 public:
  virtual ~BitEnumItem() = default;
  virtual void SetValue(std::int32_t mask) = 0;
  virtual void SetDescription(const std::string& text) = 0;
  virtual void SetHelp(const std::string& text) = 0;
  virtual void SetActionRef(Ptr<ItemRef> ref) = 0;
  virtual void SetItemClassFlags(Ptr<FlagSet> flags) = 0;
  virtual void SetStatusInfo(Ptr<host::StatusInfo> info) = 0;
  virtual Ptr<host::StatusInfo> StatusInfo() = 0;
};

// Describes a variable's value: its type code, size, scaling, formats, limits and enumerations. It
// is attached with Variable::SetTypeInfo.
class TypeInfo {
 public:
  virtual ~TypeInfo() = default;
  virtual void SetTypeCode(std::int32_t code) = 0;
  virtual void SetSize(std::int16_t size) = 0;
  virtual void SetScalingFactor(const Variant& value) = 0;
  virtual void SetArithmeticFlag(std::int16_t flag) = 0;
  virtual void SetDisplayFormat(const std::string& format) = 0;
  virtual void SetEditFormat(const std::string& format) = 0;
  // SetMinValue and SetMaxValue take an index, so a type may have more than one lower and upper
  // limit.
  virtual void SetMinValue(std::int32_t index, const Variant& value) = 0;
  virtual void SetMaxValue(std::int32_t index, const Variant& value) = 0;
  virtual void SetDefaultValue(std::int32_t value) = 0;
  virtual void SetTopMask(std::int32_t mask) = 0;
  // The value passed here is the key that GetEnumItem later looks up; a lookup with any other
  // value raises.
  virtual void AddEnumItem(std::int32_t value, Ptr<EnumItem> item) = 0;
  // Raises a HostError when no item has that value.
  virtual Ptr<EnumItem> GetEnumItem(std::int32_t value) = 0;
  virtual void AddBitEnumItem(std::int32_t mask, Ptr<BitEnumItem> item) = 0;
};

// Besides its label and help, a variable carries its validity, type description, unit text, and
// the action lists run after an edit and after a read. Value returns its current Variant.
class Variable : public Item {
 public:
  virtual void SetValid(VBool flag) = 0;
  virtual VBool IsValid() = 0;
  virtual void SetLabel(const std::string& text) = 0;
  virtual void SetHelp(const std::string& text) = 0;
  virtual Ptr<FlagSet> ClassFlags() = 0;
  virtual void SetHandling(std::int32_t index, VBool flag) = 0;
  virtual Ptr<host::TypeInfo> TypeInfo() = 0;
  virtual void SetTypeInfo(Ptr<host::TypeInfo> typeInfo) = 0;
  virtual void SetConstantUnit(const std::string& text) = 0;
  virtual void SetPostEditActions(Ptr<CommandRefList> list) = 0;
  virtual void SetPostReadActions(Ptr<CommandRefList> list) = 0;
  virtual Variant Value() = 0;
};

// ---------------------------------------------------------------- commands

class DataItem {
 public:
  // One entry of a transaction's request or reply. It has a kind and either a referenced item or a
  // constant, a mask, and index and info flags.
  virtual ~DataItem() = default;
  virtual void SetKind(std::int32_t kind) = 0;
  virtual void SetRef(Ptr<ItemRef> ref) = 0;
  virtual void SetMask(std::int32_t mask) = 0;
  virtual void SetConstant(std::int16_t value) = 0;
  virtual void SetIndexFlag(VBool flag) = 0;
  virtual void SetInfoFlag(VBool flag) = 0;
};

class DataItemList {
 public:
  virtual ~DataItemList() = default;
  virtual void Add(Ptr<DataItem> item, std::int32_t before, std::int32_t after) = 0;
};

// Request and Reply are each a DataItemList, made with ComponentModel::CreateDataItemList.
class Transaction {
 public:
  virtual ~Transaction() = default;
  virtual void SetNumber(std::int32_t number) = 0;
  virtual void SetRequest(Ptr<DataItemList> list) = 0;
  virtual Ptr<DataItemList> Request() = 0;
  virtual void SetReply(Ptr<DataItemList> list) = 0;
  virtual Ptr<DataItemList> Reply() = 0;
};

// Reached through Command::Transactions. ComponentModel offers CreateTransaction but no factory
// for this list.
class TransactionList {
 public:
  virtual ~TransactionList() = default;
  virtual void Add(Ptr<Transaction> transaction) = 0;
};

class ResponseCode {
 public:
  virtual ~ResponseCode() = default;
  virtual void SetValue(std::int32_t value) = 0;
  virtual void SetType(std::int32_t type) = 0;
  virtual void SetDescription(const std::string& text) = 0;
  virtual void SetHelp(const std::string& text) = 0;
};

class ResponseCodeList {
 public:
  virtual ~ResponseCodeList() = default;
  virtual void Add(Ptr<ResponseCode> code) = 0;
};

// A command has a number and an operation, a list of transactions and a list of response codes.
class Command : public Item {
 public:
  virtual void SetNumber(std::int32_t number) = 0;
  virtual void SetOperation(std::int32_t operation) = 0;
  virtual Ptr<TransactionList> Transactions() = 0;
  virtual void SetResponseCodes(Ptr<ResponseCodeList> list) = 0;
  virtual Ptr<ResponseCodeList> ResponseCodes() = 0;
};

// ---------------------------------------------------------------- menus

class MenuItem {
 public:
  // Points at a menu entry's item through SetRef and carries indexed qualifier flags.
  virtual ~MenuItem() = default;
  virtual void SetRef(Ptr<ItemRef> ref) = 0;
  virtual void SetQualifier(std::int32_t index, VBool flag) = 0;
};

class MenuItemList {
 public:
  virtual ~MenuItemList() = default;
  virtual void Add(Ptr<MenuItem> item, std::int32_t before, std::int32_t after) = 0;
};

// Menus are Items, so a menu is registered and referenced like any other item.
class Menu : public Item {
 public:
  virtual void SetLabel(const std::string& text) = 0;
  virtual void SetItems(Ptr<MenuItemList> list) = 0;
  virtual Ptr<MenuItemList> Items() = 0;
};

// ---------------------------------------------------------------- methods

class MethodFlagSet {
 public:
  // Has the same shape as FlagSet but is a separate type, so the two cannot be used in place of
  // each other.
  virtual ~MethodFlagSet() = default;
  virtual void Set(std::int32_t index, VBool flag) = 0;
};

// MethodItem can report IsValid but has no SetValid, unlike Variable.
class MethodItem : public Item {
 public:
  virtual void SetLabel(const std::string& text) = 0;
  virtual void SetHelp(const std::string& text) = 0;
  virtual Ptr<MethodFlagSet> ClassFlags() = 0;
  virtual VBool IsValid() = 0;
};

// ---------------------------------------------------------------- relations, arrays, collections

class Relation : public Item {
 public:
  virtual void SetLeft(Ptr<RefList> list) = 0;
  virtual Ptr<RefList> Left() = 0;
  virtual void SetRight(Ptr<RefList> list) = 0;
  virtual Ptr<RefList> Right() = 0;
};

// An array element pairs an integer index with the item it refers to.
class Element {
 public:
  virtual ~Element() = default;
  virtual void SetIndex(std::int32_t index) = 0;
  virtual void SetRef(Ptr<ItemRef> ref) = 0;
  virtual void SetDescription(const std::string& text) = 0;
  virtual void SetHelp(const std::string& text) = 0;
};

class ElementList {
 public:
  virtual ~ElementList() = default;
  virtual void Add(Ptr<Element> element, std::int32_t before, std::int32_t after) = 0;
};

// Its elements are held in an ElementList, made with CreateElementList and filled through
// ElementList::Add.
class ArrayItem : public Item {
 public:
  virtual void SetElements(Ptr<ElementList> list) = 0;
  virtual Ptr<ElementList> Elements() = 0;
};

// A collection member pairs a name with the item it refers to. Kernel::GetMember looks members up
// by that name.
class Member {
 public:
  virtual ~Member() = default;
  virtual void SetName(const std::string& name) = 0;
  virtual void SetRef(Ptr<ItemRef> ref) = 0;
  virtual void SetDescription(const std::string& text) = 0;
  virtual void SetHelp(const std::string& text) = 0;
};

class MemberList {
 public:
  virtual ~MemberList() = default;
  virtual void Add(Ptr<Member> member) = 0;
};

// Its members are held in a MemberList, made with CreateMemberList; that list's Add takes no
// position arguments.
class CollectionItem : public Item {
 public:
  virtual void SetLabel(const std::string& text) = 0;
  virtual void SetHelp(const std::string& text) = 0;
  virtual void SetMembers(Ptr<MemberList> list) = 0;
  virtual Ptr<MemberList> Members() = 0;
};

// Engine objects this device never touches; they only pass through.
class UnitRelation {
 public:
  virtual ~UnitRelation() = default;
};
class WriteAsOneRelation {
 public:
  virtual ~WriteAsOneRelation() = default;
};
class EditDisplay {
 public:
  virtual ~EditDisplay() = default;
};

// ---------------------------------------------------------------- kernel

class ArrayItem;
class CollectionItem;

// The engine's runtime lookup. The Compute calls and ExecuteMethodBody receive it as KernelPtr,
// and its getters turn an ItemRef into the live typed object.
class Kernel {
 public:
  virtual ~Kernel() = default;
  virtual Ptr<Variable> GetVariable(Ptr<ItemRef> ref) = 0;
  virtual Ptr<ArrayItem> GetArray(Ptr<ItemRef> ref) = 0;
  virtual Ptr<CollectionItem> GetCollection(Ptr<ItemRef> ref) = 0;
  virtual Ptr<MethodItem> GetMethod(Ptr<ItemRef> ref) = 0;
  // Yield nothing (an empty pointer) when the array has no such element or the collection no
  // such member. The index is passed exactly as the caller holds it.
  virtual Ptr<ItemEntry> GetElement(Ptr<LookupTarget> target, const Variant& index) = 0;
  // The name is matched against the collection's member names. An empty pointer comes back when
  // there is no such member, so check the result before use.
  virtual Ptr<ItemEntry> GetMember(Ptr<LookupTarget> target, const std::string& name) = 0;
};

}  // namespace host
