// The reference engine's item objects: concrete implementations of the host interfaces that
// keep what the component set in plain public fields, so the engine (and its tests) can read a
// description back. Every operation the component calls is written to the recorder while
// recording is on.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/component_model.h"
#include "host/errors.h"
#include "host/items.h"
#include "host/method_env.h"

namespace engine {

using host::Ptr;
using host::Variant;
using host::VBool;

// ---------------------------------------------------------------- recording

// Text form of values in the log: numbers in decimal (floating point shortest round trip),
// texts in double quotes, Empty, True/False, dates as d/m/y.
std::string FormatVariant(const Variant& v);

// Log of the component's calls, shared through RecorderPtr by every object that records, so all
// their lines land in one ordered list.
class Recorder {
 public:
  // Off by default, so nothing is logged until the engine switches recording on; QuietRecording
  // turns it off only for a scope.
  bool on = false;
  std::vector<std::string> log;
  // A line logged while recording is off is dropped, not buffered for later.
  void Log(const std::string& line) {
    if (on) log.push_back(line);
  }
};
using RecorderPtr = std::shared_ptr<Recorder>;

// Recording paused for the life of the object: the engine's own work (descriptions it asks
// for itself) stays out of the log of the component's calls.
class QuietRecording {
 public:
  // Saves the state found on entry and restores exactly that, so nested quiet scopes unwind
  // correctly: with recording on, the outer scope saves true, the inner saves false, the inner
  // restores false, and the outer restores true.
  explicit QuietRecording(Recorder& recorder) : recorder_(recorder), was_(recorder.on) {
    recorder_.on = false;
  }
  ~QuietRecording() { recorder_.on = was_; }
  // Copying is deleted because two copies would each restore on destruction, and the later one
  // could bring back a stale state.
  QuietRecording(const QuietRecording&) = delete;
  QuietRecording& operator=(const QuietRecording&) = delete;

 private:
  Recorder& recorder_;
  bool was_;
};

// Arguments of a log line. Each keeps a view of its value and is written out only when the
// line is, so an operation formats nothing while recording is off.
struct TextArg {
  // Holds a reference, not a copy, so an argument must be consumed within the same Rec call that
  // built it; keeping one past the end of the statement would leave it dangling.
  const std::string& text;
};
struct NumberArg {
  // Held by value, so a number argument needs no lifetime care.
  std::int64_t number;
};
struct VariantArg {
  const Variant& value;
};
struct RefArg {
  const Ptr<host::ItemRef>& ref;
};
struct ObjectArg {
  // Only the address and the type name are kept; AppendArg writes the type in angle brackets, or
  // Nothing for a null pointer.
  const void* object;
  const char* type;
};
inline TextArg Arg(const std::string& s) { return {s}; }  // "text"
inline NumberArg Arg(std::int64_t v) { return {v}; }
inline VariantArg Arg(const Variant& v) { return {v}; }
inline RefArg Arg(const Ptr<host::ItemRef>& ref) { return {ref}; }  // ref(name,kind) or Nothing
inline ObjectArg ArgObject(const void* p, const char* type) {       // <type> or Nothing
  return {p, type};
}
void AppendArg(std::string& line, const TextArg& a);
void AppendArg(std::string& line, const NumberArg& a);
void AppendArg(std::string& line, const VariantArg& a);
void AppendArg(std::string& line, const RefArg& a);
void AppendArg(std::string& line, const ObjectArg& a);

// Base that gives each engine object its recorder and the Rec helper; a null recorder is allowed
// and simply means nothing is ever logged.
class Recorded {
 public:
  explicit Recorded(RecorderPtr rec) : rec_(std::move(rec)) {}
  const RecorderPtr& recorder() const { return rec_; }
  // A missing recorder counts as recording off, so objects built without one behave like objects
  // with recording paused.
  bool Recording() const { return rec_ && rec_->on; }

 protected:
  // Writes one log line of the form op(arg, arg, ...), with each argument formatted by the
  // AppendArg overload matching its Arg wrapper.
  template <class... A>
  void Rec(const char* op, const A&... args) const {
    // Returns before any string is built, so while recording is off a call costs only this check.
    if (!Recording()) return;
    std::string line = op;
    line += "(";
    bool first = true;
    ((line += (first ? "" : ", "), AppendArg(line, args), first = false), ...);
    line += ")";
    rec_->Log(line);
  }

 private:
  RecorderPtr rec_;
};

// ---------------------------------------------------------------- references and lists

class ItemRefObj : public host::ItemRef, public Recorded {
 public:
  using Recorded::Recorded;
  // Empty until Init is called.
  std::string name;
  // Stays at -1 until Init is called, so an uninitialised reference can be told apart from one of
  // kind 0.
  std::int32_t kind = -1;
  // The call is recorded before the fields change, and the log keeps the arguments as given.
  void Init(const std::string& n, std::int32_t k) override {
    Rec("ItemRef.Init", Arg(n), Arg(k));
    name = n;
    kind = k;
  }
  std::string Name() const override { return name; }
  std::int32_t Kind() const override { return kind; }
};

// Inserts in front for a nonzero "before", appends otherwise.
template <class T>
void PlaceInList(std::vector<T>& list, T item, std::int32_t before) {
  // Only "before" is consulted, and any nonzero value counts. With before = 3 the item goes to
  // position 0; with before = 0 it goes to the end. No other position is ever chosen.
  if (before != 0) {
    list.insert(list.begin(), std::move(item));
  } else {
    list.push_back(std::move(item));
  }
}

// Names of the references in a list, in order ("" for an empty reference).
std::vector<std::string> RefNames(const std::vector<Ptr<host::ItemRef>>& refs);

class CommandRefListObj : public host::CommandRefList, public Recorded {
 public:
  using Recorded::Recorded;
  // Kept in insertion order as shaped by PlaceInList; Names() reports them in this order.
  std::vector<Ptr<host::ItemRef>> refs;
  void Add(Ptr<host::ItemRef> ref, std::int32_t before, std::int32_t after) override {
    // "after" is written to the log but plays no part in where the reference is placed.
    Rec("CommandRefList.Add", Arg(ref), Arg(before), Arg(after));
    PlaceInList(refs, std::move(ref), before);
  }
  std::vector<std::string> Names() const { return RefNames(refs); }
};

class RefListObj : public host::RefList, public Recorded {
 public:
  using Recorded::Recorded;
  std::vector<Ptr<host::ItemRef>> refs;
  // Unlike CommandRefList.Add, this takes no position, so references always go to the end.
  void Add(Ptr<host::ItemRef> ref) override {
    Rec("RefList.Add", Arg(ref));
    refs.push_back(std::move(ref));
  }
  std::vector<std::string> Names() const { return RefNames(refs); }
};

class FlagSetObj : public host::FlagSet, public Recorded {
 public:
  // The creator picks the number of flags, and all of them start cleared.
  FlagSetObj(RecorderPtr rec, std::size_t size) : Recorded(std::move(rec)), flags(size, false) {}
  std::vector<bool> flags;
  void Set(std::int32_t index, VBool flag) override;
  // Indices of the flags that are set, ascending.
  std::vector<int> SetIndices() const;
};

class MethodFlagSetObj : public host::MethodFlagSet, public Recorded {
 public:
  // Always holds exactly 11 flags, all cleared at construction.
  explicit MethodFlagSetObj(RecorderPtr rec) : Recorded(std::move(rec)), flags(11, false) {}
  std::vector<bool> flags;
  void Set(std::int32_t index, VBool flag) override;
  std::vector<int> SetIndices() const;
};

// ---------------------------------------------------------------- type descriptions

class EnumItemObj : public host::EnumItem, public Recorded {
 public:
  using Recorded::Recorded;
  std::int32_t value = 0;
  std::string description;
  std::string help;
  void SetValue(std::int32_t v) override {
    Rec("EnumItem.SetValue", Arg(v));
    value = v;
  }
  void SetDescription(const std::string& t) override {
    Rec("EnumItem.SetDescription", Arg(t));
    description = t;
  }
  void SetHelp(const std::string& t) override {
    Rec("EnumItem.SetHelp", Arg(t));
    help = t;
  }
  std::string Description() override {
    Rec("EnumItem.Description");
    return description;
  }
};

class OutputStatusObj : public host::OutputStatus, public Recorded {
 public:
  using Recorded::Recorded;
  // Stays at -1 until SetOutputKind is called.
  std::int32_t kind = -1;
  // Every index ever set keeps an entry, even after being set to false, so a class cleared after
  // being set is still visible as false here.
  std::map<std::int32_t, bool> classes;
  void SetOutputKind(std::int32_t k) override {
    Rec("OutputStatus.SetOutputKind", Arg(k));
    kind = k;
  }
  void SetOutputClass(std::int32_t index, VBool flag) override {
    Rec("OutputStatus.SetOutputClass", Arg(index), Arg(flag));
    // Any nonzero VBool counts as true.
    classes[index] = flag != 0;
  }
};

class OutputStatusListObj : public host::OutputStatusList, public Recorded {
 public:
  using Recorded::Recorded;
  std::vector<Ptr<OutputStatusObj>> items;
  void Add(Ptr<host::OutputStatus> s) override;
};

class StatusInfoObj : public host::StatusInfo, public Recorded {
 public:
  using Recorded::Recorded;
  Ptr<OutputStatusListObj> outputStatuses;
  // Holds only the indices that are currently set: clearing erases the entry, unlike
  // OutputStatus's map.
  std::set<std::int32_t> statusClasses;
  void SetOutputStatuses(Ptr<host::OutputStatusList> list) override;
  Ptr<host::OutputStatusList> OutputStatuses() override {
    Rec("StatusInfo.OutputStatuses");
    return outputStatuses;
  }
  void SetStatusClass(std::int32_t index, VBool flag) override {
    Rec("StatusInfo.SetStatusClass", Arg(index), Arg(flag));
    if (flag) {
      statusClasses.insert(index);
    } else {
      // Erasing an index that was never set does nothing.
      statusClasses.erase(index);
    }
  }
};

class BitEnumItemObj : public host::BitEnumItem, public Recorded {
 public:
  using Recorded::Recorded;
  std::int32_t mask = 0;
  std::string description;
  std::string help;
  Ptr<host::ItemRef> actionRef;
  // Records that SetActionRef was called at all, because the reference it stored may itself be
  // null.
  bool actionRefSet = false;
  Ptr<host::FlagSet> itemClassFlags;
  // As with actionRefSet, this tells "set to null" apart from "never set".
  bool itemClassFlagsSet = false;
  Ptr<StatusInfoObj> statusInfo;
  bool statusInfoSet = false;
  void SetValue(std::int32_t m) override {
    Rec("BitEnumItem.SetValue", Arg(m));
    mask = m;
  }
  void SetDescription(const std::string& t) override {
    Rec("BitEnumItem.SetDescription", Arg(t));
    description = t;
  }
  void SetHelp(const std::string& t) override {
    Rec("BitEnumItem.SetHelp", Arg(t));
    help = t;
  }
  void SetActionRef(Ptr<host::ItemRef> ref) override {
    Rec("BitEnumItem.SetActionRef", Arg(ref));
    actionRef = std::move(ref);
    actionRefSet = true;
  }
  void SetItemClassFlags(Ptr<host::FlagSet> flags) override {
    // Only the flag set's identity goes into the log, not its flags, since they may still change
    // after this call.
    Rec("BitEnumItem.SetItemClassFlags", ArgObject(flags.get(), "FlagSet"));
    itemClassFlags = std::move(flags);
    itemClassFlagsSet = true;
  }
  void SetStatusInfo(Ptr<host::StatusInfo> info) override;
  Ptr<host::StatusInfo> StatusInfo() override {
    Rec("BitEnumItem.StatusInfo");
    return statusInfo;
  }
};

// Type codes of variable descriptions (TypeInfo.SetTypeCode).
enum TypeCode : std::int32_t {
  kFloat = 0,
  kSigned = 2,
  kUnsigned = 3,
  kEnumerated = 4,
  kBitEnumerated = 5,
  kPackedAscii = 8,
  kDate = 11,
};

class TypeInfoObj : public host::TypeInfo, public Recorded {
 public:
  using Recorded::Recorded;
  // Each optional stays empty until its setter runs, so the engine can tell "never described"
  // apart from "described as zero".
  std::optional<std::int32_t> typeCode;
  std::optional<std::int16_t> size;
  std::optional<Variant> scalingFactor;
  std::optional<std::int16_t> arithmeticFlag;
  // Both formats default to the printf general format until the component sets them.
  std::string displayFormat = "%G";
  std::string editFormat = "%G";
  // Keyed by index; setting the same index again overwrites the earlier value.
  std::map<std::int32_t, Variant> minValues;
  std::map<std::int32_t, Variant> maxValues;
  std::optional<std::int32_t> defaultValue;
  std::optional<std::int32_t> topMask;
  std::vector<Ptr<EnumItemObj>> enumItems;    // in the order added; a value added again replaces
  std::vector<Ptr<BitEnumItemObj>> bitItems;  // likewise by mask

  void SetTypeCode(std::int32_t c) override {
    Rec("TypeInfo.SetTypeCode", Arg(c));
    typeCode = c;
  }
  void SetSize(std::int16_t s) override {
    Rec("TypeInfo.SetSize", Arg(s));
    size = s;
  }
  void SetScalingFactor(const Variant& v) override {
    Rec("TypeInfo.SetScalingFactor", Arg(v));
    scalingFactor = v;
  }
  void SetArithmeticFlag(std::int16_t f) override {
    Rec("TypeInfo.SetArithmeticFlag", Arg(f));
    arithmeticFlag = f;
  }
  void SetDisplayFormat(const std::string& f) override {
    Rec("TypeInfo.SetDisplayFormat", Arg(f));
    displayFormat = f;
  }
  void SetEditFormat(const std::string& f) override {
    Rec("TypeInfo.SetEditFormat", Arg(f));
    editFormat = f;
  }
  void SetMinValue(std::int32_t index, const Variant& v) override {
    Rec("TypeInfo.SetMinValue", Arg(index), Arg(v));
    minValues[index] = v;
  }
  void SetMaxValue(std::int32_t index, const Variant& v) override {
    Rec("TypeInfo.SetMaxValue", Arg(index), Arg(v));
    maxValues[index] = v;
  }
  void SetDefaultValue(std::int32_t v) override {
    Rec("TypeInfo.SetDefaultValue", Arg(v));
    defaultValue = v;
  }
  void SetTopMask(std::int32_t m) override {
    Rec("TypeInfo.SetTopMask", Arg(m));
    topMask = m;
  }
  void AddEnumItem(std::int32_t value, Ptr<host::EnumItem> item) override;
  Ptr<host::EnumItem> GetEnumItem(std::int32_t value) override;
  void AddBitEnumItem(std::int32_t mask, Ptr<host::BitEnumItem> item) override;

  // Lookups for the engine: nullptr when absent.
  const EnumItemObj* FindEnum(std::int32_t value) const;
  std::optional<Variant> Min() const;
  std::optional<Variant> Max() const;

 private:
  // Position of each value in enumItems, so long code tables are filled and searched in
  // constant time per item.
  std::unordered_map<std::int32_t, std::size_t> enumIndex_;
};

// ---------------------------------------------------------------- registry entries

// The registry entry of an item: its reference and the engine object behind it.
class EntryObj : public host::ItemEntry, public Recorded {
 public:
  // The entry keeps its item alive: a registry that holds only entries still reaches the
  // items behind them.
  EntryObj(RecorderPtr rec, std::function<Ptr<host::ItemRef>()> ref, std::int32_t kind,
           std::shared_ptr<void> owner);
  // Calls ref_ on every request, so it reflects a SetRef made on the item after the entry was
  // created.
  Ptr<host::ItemRef> Ref() override;
  Ptr<host::Variable> AsVariable() override;
  Ptr<host::MethodItem> AsMethod() override;
  Ptr<host::LookupTarget> IndexTarget() override;
  Ptr<host::LookupTarget> MemberTarget() override;

  // Name of the item's current reference, through Ref().
  std::string Name() const;
  std::int32_t Kind() const { return kind_; }

  // Set by the object that owns this entry.
  std::function<Ptr<host::Variable>()> asVariable;
  std::function<Ptr<host::MethodItem>()> asMethod;

 private:
  // Produces the item's current reference on demand instead of a copy taken when the entry was
  // made.
  std::function<Ptr<host::ItemRef>()> ref_;
  std::int32_t kind_;
  // Type-erased ownership of the item behind the entry; this is what keeps the item alive while
  // only the entry is held.
  std::shared_ptr<void> owner_;
};

// Lookup handle: the name and kind of the array or collection to search.
class TargetObj : public host::LookupTarget {
 public:
  // A plain value holder with no recording; whoever searches reads name and kind directly.
  TargetObj(std::string n, std::int32_t k) : name(std::move(n)), kind(k) {}
  std::string name;
  std::int32_t kind;
};

// Shared base of the registrable item objects.
template <class Iface>
class ItemObj : public Iface, public Recorded, public std::enable_shared_from_this<ItemObj<Iface>> {
 public:
  // type_ prefixes the log lines of the shared members, for example "Menu.SetRef"; kind_ is handed
  // to each entry this item makes.
  ItemObj(RecorderPtr rec, const char* type, std::int32_t kind)
      : Recorded(std::move(rec)), type_(type), kind_(kind) {}
  Ptr<host::ItemRef> ref;
  void SetRef(Ptr<host::ItemRef> r) override {
    // Checked first so the operation name is only built while recording; the c_str buffer lives
    // until the end of this statement, long enough for Rec to copy it.
    if (Recording()) Rec((std::string(type_) + ".SetRef").c_str(), Arg(r));
    ref = std::move(r);
  }
  // While someone still holds the last entry, the same object is returned again. Once all holders
  // let go, the weak pointer expires and the next call makes a fresh entry.
  Ptr<host::ItemEntry> Entry() override {
    if (Recording()) Rec((std::string(type_) + ".Entry").c_str());
    Ptr<EntryObj> entry = entry_.lock();
    if (!entry) {
      entry = MakeEntry();
      entry_ = entry;
    }
    return entry;
  }
  // "" when no reference has been set.
  std::string Name() const { return ref ? ref->Name() : std::string(); }

 protected:
  virtual Ptr<EntryObj> MakeEntry() {
    // shared_from_this requires the item to be owned by a std::shared_ptr already; otherwise it
    // throws std::bad_weak_ptr, so items must be created through make_shared or a shared_ptr.
    auto self = this->shared_from_this();
    return std::make_shared<EntryObj>(
        recorder(),
        [w = std::weak_ptr(self)]() -> Ptr<host::ItemRef> {
          auto s = w.lock();
          return s ? s->ref : nullptr;
        },
        kind_, self);
  }
  const char* type_;
  std::int32_t kind_;
  std::weak_ptr<EntryObj> entry_;  // the entry owns the item, not the other way round
};

// ---------------------------------------------------------------- variables

// Where a variable reads its current value.
using ValueReader = std::function<Variant(const std::string& name)>;

class VariableObj : public ItemObj<host::Variable> {
 public:
  // reader_ is the source Value() reads from; the variable itself stores no current value.
  VariableObj(RecorderPtr rec, ValueReader reader);
  // Variables start valid, readable and writable until the component says otherwise.
  bool valid = true;
  std::optional<std::string> label;
  std::optional<std::string> help;
  Ptr<FlagSetObj> classFlags;
  bool readable = true;
  bool writable = true;
  Ptr<TypeInfoObj> typeInfo;
  std::optional<std::string> unit;
  // Empty until the component sets post-edit actions, as distinct from being set to an empty list.
  std::optional<std::vector<std::string>> postEdit;
  std::optional<std::vector<std::string>> postRead;

  // Called the first time TypeInfo() is asked for on an object the kernel handed out, so a
  // code table's enumeration is described before it is read.
  std::function<void(VariableObj&)> describeOnDemand;

  void SetValid(VBool f) override {
    Rec("Variable.SetValid", Arg(f));
    // Any nonzero flag counts as valid.
    valid = f != 0;
  }
  VBool IsValid() override {
    Rec("Variable.IsValid");
    // Reports the stored bool back in the host's boolean form.
    return host::ToVBool(valid);
  }
  void SetLabel(const std::string& t) override {
    Rec("Variable.SetLabel", Arg(t));
    label = t;
  }
  void SetHelp(const std::string& t) override {
    Rec("Variable.SetHelp", Arg(t));
    help = t;
  }
  Ptr<host::FlagSet> ClassFlags() override {
    Rec("Variable.ClassFlags");
    return classFlags;
  }
  void SetHandling(std::int32_t index, VBool flag) override;
  Ptr<host::TypeInfo> TypeInfo() override;
  void SetTypeInfo(Ptr<host::TypeInfo> t) override;
  void SetConstantUnit(const std::string& t) override {
    Rec("Variable.SetConstantUnit", Arg(t));
    unit = t;
  }
  void SetPostEditActions(Ptr<host::CommandRefList> list) override;
  void SetPostReadActions(Ptr<host::CommandRefList> list) override;
  Variant Value() override;

 protected:
  Ptr<EntryObj> MakeEntry() override;

 private:
  ValueReader reader_;
};

// ---------------------------------------------------------------- commands

class DataItemObj : public host::DataItem, public Recorded {
 public:
  using Recorded::Recorded;
  std::int32_t kind = -1;
  Ptr<host::ItemRef> ref;
  // Distinguishes a reference explicitly set, possibly to null, from one never set.
  bool refSet = false;
  std::int32_t mask = 0;
  // A 16-bit value, stored as given.
  std::int16_t constant = 0;
  bool indexFlag = false;
  bool infoFlag = false;
  void SetKind(std::int32_t k) override {
    Rec("DataItem.SetKind", Arg(k));
    kind = k;
  }
  void SetRef(Ptr<host::ItemRef> r) override {
    Rec("DataItem.SetRef", Arg(r));
    ref = std::move(r);
    refSet = true;
  }
  void SetMask(std::int32_t m) override {
    Rec("DataItem.SetMask", Arg(m));
    mask = m;
  }
  void SetConstant(std::int16_t v) override {
    Rec("DataItem.SetConstant", Arg(v));
    constant = v;
  }
  void SetIndexFlag(VBool f) override {
    Rec("DataItem.SetIndexFlag", Arg(f));
    indexFlag = f != 0;
  }
  void SetInfoFlag(VBool f) override {
    Rec("DataItem.SetInfoFlag", Arg(f));
    infoFlag = f != 0;
  }
  // Name of the referenced variable, "" when there is no reference.
  std::string RefName() const { return ref ? ref->Name() : std::string(); }
};

class DataItemListObj : public host::DataItemList, public Recorded {
 public:
  using Recorded::Recorded;
  std::vector<Ptr<DataItemObj>> items;
  void Add(Ptr<host::DataItem> item, std::int32_t before, std::int32_t after) override;
};

class TransactionObj : public host::Transaction, public Recorded {
 public:
  using Recorded::Recorded;
  // Stays at -1 until SetNumber is called.
  std::int32_t number = -1;
  // Both lists stay null until the component sets them, and the getters then return null.
  Ptr<DataItemListObj> request;
  Ptr<DataItemListObj> reply;
  void SetNumber(std::int32_t n) override {
    Rec("Transaction.SetNumber", Arg(n));
    number = n;
  }
  void SetRequest(Ptr<host::DataItemList> list) override;
  Ptr<host::DataItemList> Request() override {
    Rec("Transaction.Request");
    return request;
  }
  void SetReply(Ptr<host::DataItemList> list) override;
  Ptr<host::DataItemList> Reply() override {
    Rec("Transaction.Reply");
    return reply;
  }
};

class TransactionListObj : public host::TransactionList, public Recorded {
 public:
  using Recorded::Recorded;
  std::vector<Ptr<TransactionObj>> items;
  void Add(Ptr<host::Transaction> t) override;
};

class ResponseCodeObj : public host::ResponseCode, public Recorded {
 public:
  using Recorded::Recorded;
  // value and type stay at -1 until set, so an undescribed response code can be recognised.
  std::int32_t value = -1;
  std::int32_t type = -1;
  std::string description;
  std::string help;
  void SetValue(std::int32_t v) override {
    Rec("ResponseCode.SetValue", Arg(v));
    value = v;
  }
  void SetType(std::int32_t t) override {
    Rec("ResponseCode.SetType", Arg(t));
    type = t;
  }
  void SetDescription(const std::string& t) override {
    Rec("ResponseCode.SetDescription", Arg(t));
    description = t;
  }
  void SetHelp(const std::string& t) override {
    Rec("ResponseCode.SetHelp", Arg(t));
    help = t;
  }
};

class ResponseCodeListObj : public host::ResponseCodeList, public Recorded {
 public:
  using Recorded::Recorded;
  std::vector<Ptr<ResponseCodeObj>> items;
  void Add(Ptr<host::ResponseCode> c) override;
};

class CommandObj : public ItemObj<host::Command> {
 public:
  explicit CommandObj(RecorderPtr rec);
  // Both stay empty until set, so a command without a number can be told apart from one numbered
  // 0.
  std::optional<std::int32_t> number;
  std::optional<std::int32_t> operation;
  // Transactions() returns whatever this holds; the component has no setter for it in this class.
  Ptr<TransactionListObj> transactions;
  Ptr<ResponseCodeListObj> responseCodes;
  void SetNumber(std::int32_t n) override {
    Rec("Command.SetNumber", Arg(n));
    number = n;
  }
  void SetOperation(std::int32_t o) override {
    Rec("Command.SetOperation", Arg(o));
    operation = o;
  }
  Ptr<host::TransactionList> Transactions() override {
    Rec("Command.Transactions");
    return transactions;
  }
  void SetResponseCodes(Ptr<host::ResponseCodeList> list) override;
  Ptr<host::ResponseCodeList> ResponseCodes() override {
    Rec("Command.ResponseCodes");
    return responseCodes;
  }
};

// ---------------------------------------------------------------- menus

class MenuItemObj : public host::MenuItem, public Recorded {
 public:
  using Recorded::Recorded;
  Ptr<host::ItemRef> ref;
  // Holds only the qualifier indices that are currently set; a zero flag erases the index.
  std::set<std::int32_t> qualifiers;
  void SetRef(Ptr<host::ItemRef> r) override {
    Rec("MenuItem.SetRef", Arg(r));
    ref = std::move(r);
  }
  void SetQualifier(std::int32_t index, VBool flag) override {
    Rec("MenuItem.SetQualifier", Arg(index), Arg(flag));
    if (flag) {
      qualifiers.insert(index);
    } else {
      qualifiers.erase(index);
    }
  }
  // True exactly while qualifier index 1 is set; clearing it with a zero flag makes this false
  // again.
  bool ReadOnly() const { return qualifiers.count(1) != 0; }
};

class MenuItemListObj : public host::MenuItemList, public Recorded {
 public:
  using Recorded::Recorded;
  std::vector<Ptr<MenuItemObj>> items;
  void Add(Ptr<host::MenuItem> item, std::int32_t before, std::int32_t after) override;
};

class MenuObj : public ItemObj<host::Menu> {
 public:
  // The kind is fixed here, so every entry of a menu carries host::kMenuKind.
  explicit MenuObj(RecorderPtr rec) : ItemObj(std::move(rec), "Menu", host::kMenuKind) {}
  std::optional<std::string> label;
  Ptr<MenuItemListObj> items;
  void SetLabel(const std::string& t) override {
    Rec("Menu.SetLabel", Arg(t));
    label = t;
  }
  void SetItems(Ptr<host::MenuItemList> list) override;
  Ptr<host::MenuItemList> Items() override {
    Rec("Menu.Items");
    return items;
  }
};

// ---------------------------------------------------------------- methods

class MethodItemObj : public ItemObj<host::MethodItem> {
 public:
  explicit MethodItemObj(RecorderPtr rec);
  std::optional<std::string> label;
  std::optional<std::string> help;
  Ptr<MethodFlagSetObj> classFlags;
  // Methods start valid, and IsValid reports this field.
  bool valid = true;
  void SetLabel(const std::string& t) override {
    Rec("MethodItem.SetLabel", Arg(t));
    label = t;
  }
  void SetHelp(const std::string& t) override {
    Rec("MethodItem.SetHelp", Arg(t));
    help = t;
  }
  Ptr<host::MethodFlagSet> ClassFlags() override {
    Rec("MethodItem.ClassFlags");
    return classFlags;
  }
  VBool IsValid() override {
    Rec("MethodItem.IsValid");
    return host::ToVBool(valid);
  }

 protected:
  Ptr<EntryObj> MakeEntry() override;
};

// ---------------------------------------------------------------- relations, arrays, collections

class RelationObj : public ItemObj<host::Relation> {
 public:
  explicit RelationObj(RecorderPtr rec)
      : ItemObj(std::move(rec), "Relation", host::kRelationKind) {}
  // Transfer::Edit reads the right list as the variables whose edit triggers a reread, and the
  // left list as the variables reread; a relation missing either list is skipped there.
  Ptr<RefListObj> left;
  Ptr<RefListObj> right;
  void SetLeft(Ptr<host::RefList> list) override;
  Ptr<host::RefList> Left() override {
    Rec("Relation.Left");
    return left;
  }
  void SetRight(Ptr<host::RefList> list) override;
  Ptr<host::RefList> Right() override {
    Rec("Relation.Right");
    return right;
  }
};

class ElementObj : public host::Element, public Recorded {
 public:
  using Recorded::Recorded;
  // Starts at 0 until SetIndex is called.
  std::int32_t index = 0;
  Ptr<host::ItemRef> ref;
  std::string description;
  std::string help;
  void SetIndex(std::int32_t i) override {
    Rec("Element.SetIndex", Arg(i));
    index = i;
  }
  void SetRef(Ptr<host::ItemRef> r) override {
    Rec("Element.SetRef", Arg(r));
    ref = std::move(r);
  }
  void SetDescription(const std::string& t) override {
    Rec("Element.SetDescription", Arg(t));
    description = t;
  }
  void SetHelp(const std::string& t) override {
    Rec("Element.SetHelp", Arg(t));
    help = t;
  }
};

class ElementListObj : public host::ElementList, public Recorded {
 public:
  using Recorded::Recorded;
  std::vector<Ptr<ElementObj>> items;
  // "before" and "after" are part of the host signature.
  void Add(Ptr<host::Element> e, std::int32_t before, std::int32_t after) override;
};

class ArrayObj : public ItemObj<host::ArrayItem> {
 public:
  // The kind is fixed here, so entries of arrays carry host::kArrayKind.
  explicit ArrayObj(RecorderPtr rec) : ItemObj(std::move(rec), "ArrayItem", host::kArrayKind) {}
  Ptr<ElementListObj> elements;
  void SetElements(Ptr<host::ElementList> list) override;
  Ptr<host::ElementList> Elements() override {
    Rec("ArrayItem.Elements");
    return elements;
  }
};

class MemberObj : public host::Member, public Recorded {
 public:
  using Recorded::Recorded;
  // The member's own name, separate from the name of the item its reference points at.
  std::string name;
  Ptr<host::ItemRef> ref;
  std::string description;
  std::string help;
  void SetName(const std::string& n) override {
    Rec("Member.SetName", Arg(n));
    name = n;
  }
  void SetRef(Ptr<host::ItemRef> r) override {
    Rec("Member.SetRef", Arg(r));
    ref = std::move(r);
  }
  void SetDescription(const std::string& t) override {
    Rec("Member.SetDescription", Arg(t));
    description = t;
  }
  void SetHelp(const std::string& t) override {
    Rec("Member.SetHelp", Arg(t));
    help = t;
  }
};

class MemberListObj : public host::MemberList, public Recorded {
 public:
  using Recorded::Recorded;
  std::vector<Ptr<MemberObj>> items;
  // Takes no position argument.
  void Add(Ptr<host::Member> m) override;
};

class CollectionObj : public ItemObj<host::CollectionItem> {
 public:
  // The kind is fixed here, so entries of collections carry host::kCollectionKind.
  explicit CollectionObj(RecorderPtr rec)
      : ItemObj(std::move(rec), "CollectionItem", host::kCollectionKind) {}
  std::optional<std::string> label;
  std::optional<std::string> help;
  Ptr<MemberListObj> members;
  void SetLabel(const std::string& t) override {
    Rec("CollectionItem.SetLabel", Arg(t));
    label = t;
  }
  void SetHelp(const std::string& t) override {
    Rec("CollectionItem.SetHelp", Arg(t));
    help = t;
  }
  void SetMembers(Ptr<host::MemberList> list) override;
  Ptr<host::MemberList> Members() override {
    Rec("CollectionItem.Members");
    return members;
  }
};

class LocalArrayObj : public host::LocalArray, public Recorded {
 public:
  using Recorded::Recorded;
  // Starts at 0 until SetLength is called, and is stored as given.
  std::int32_t length = 0;
  void SetLength(std::int32_t n) override {
    Rec("LocalArray.SetLength", Arg(n));
    length = n;
  }
};

// Pass-through objects of the three operations this device never fills.
class UnitRelationObj : public host::UnitRelation {};
// No members of its own: an object the component can receive and hand back, with nothing kept.
class WriteAsOneRelationObj : public host::WriteAsOneRelation {};
class EditDisplayObj : public host::EditDisplay {};

// Downcast of an engine object the component handed back; raises a type-mismatch error when
// the object is not one of this engine's.
template <class Concrete, class Iface>
Ptr<Concrete> Own(const Ptr<Iface>& p, const char* what) {
  // A null pointer passes through as null without any error, so callers must still check the
  // result.
  if (!p) return nullptr;
  // dynamic_pointer_cast shares ownership with p, so the result keeps the object alive as long as
  // p would.
  auto c = std::dynamic_pointer_cast<Concrete>(p);
  if (!c) {
    // Raised only when p is non-null but of a foreign implementation; "what" names the expected
    // kind in the message, for example "Type mismatch: not an engine TypeInfo".
    throw host::HostError(host::kTypeMismatch, "engine",
                          std::string("Type mismatch: not an engine ") + what);
  }
  return c;
}

}  // namespace engine
