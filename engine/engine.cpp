/*
 * Hosts a compiled device-description component and answers its callbacks. The engine builds a
 * kernel and a component model that call back into Engine::Impl, then asks the component's data
 * model to describe items and run method bodies. Register must come first: its Init calls fill the
 * item registry and the command and relation lists, and kernel lookups of arrays, collections and
 * methods refuse names missing from the registry. Values live in one map. Each method run pushes a
 * RunState whose staged writes shadow that map until SaveValues copies them in. Calls through the
 * created objects go to one shared recorder, and the engine's own describe calls run with
 * recording paused.
 */
#include "engine/engine.h"

#include <cmath>
#include <set>
#include <utility>

#include "engine/functions.h"

namespace engine {

// ---------------------------------------------------------------- run state

namespace {

// One method run: staged writes over the data set, the last step status, what it did.
struct RunState {
  // Writes the method made through its environment that are not yet in the data set. SaveValues
  // moves them into the values map, and Run keeps whatever is left as the record's unsaved part.
  std::map<std::string, Variant> staged;
  // Result of the last step (SendCommand, ShowMessage, InvokeFunction) after any injected status
  // has replaced it. GetStatus returns it narrowed to 16 bits.
  int status = 0;
  RunRecord record;
  host::KeyedCollection locals;
};

// Wraps an integral reading into the width asked for, as the device's registers do.
template <class T>
T Narrow(const Variant& v) {
  // Rounds to the nearest integer, halves away from zero, then converts to T. The conversion keeps
  // the low bits: 2.5 read as int16 is 3, and 40000 is 40000 - 65536 = -25536.
  double d = v.AsDouble();
  // NaN and the infinities have no integer to round to, so they read as 0.
  if (!std::isfinite(d)) return T{0};
  // Beyond about ±9.2e18 the rounded value would not fit the int64_t that llround returns, so such
  // values read as 0 instead.
  if (d >= 9.2e18 || d <= -9.2e18) return T{0};
  return static_cast<T>(static_cast<std::int64_t>(std::llround(d)));
}

}  // namespace

// ---------------------------------------------------------------- engine internals

struct Engine::Impl : std::enable_shared_from_this<Engine::Impl> {
  std::shared_ptr<Component> component;
  // One recorder is shared by every object the engine creates, so a single log holds the
  // component's calls in the order they were made.
  RecorderPtr recorder = std::make_shared<Recorder>();
  // The data set. A name missing here reads as an empty Variant.
  std::map<std::string, Variant> values;
  std::optional<TransmitterIdentity> transmitter;
  std::vector<std::string> diagnostics;
  std::vector<ItemInfo> items;
  // Keyed by name and kind, so one name may be registered once per kind. RegistryObj::Add refuses
  // a second entry for the same pair.
  std::map<std::pair<std::string, std::int32_t>, Ptr<EntryObj>> entries;
  std::map<std::string, std::int32_t> kindByName;  // first registration of a name
  // The component fills these lists during Register. Every Init call receives both of them.
  Ptr<CommandRefListObj> commandList = std::make_shared<CommandRefListObj>(recorder);
  Ptr<CommandRefListObj> relationList = std::make_shared<CommandRefListObj>(recorder);

  // The four lookup overrides below are consulted by GetVariable, GetElement and GetMember, and
  // ClearLookupOverrides clears them together.
  std::map<std::string, Ptr<host::Variable>> variableOverrides;
  std::set<std::pair<std::string, int>> hiddenElements;
  std::set<std::pair<std::string, std::string>> hiddenMembers;
  std::map<std::pair<std::string, std::string>, std::pair<std::string, std::int32_t>>
      replacedMembers;
  std::map<std::string, Ptr<ArrayObj>> arrayCache;
  std::map<std::string, Ptr<CollectionObj>> collectionCache;
  // Built on the first CommandName call from the command list. If no command has a number, it
  // stays empty and is rebuilt on each later call.
  std::map<int, std::string> commandByNumber;

  std::shared_ptr<DeviceLink> device;
  std::map<std::string, std::vector<std::string>> abortMethods;
  // Statuses consumed one per method step by StepStatus, in front-to-back order.
  std::deque<int> injected;
  std::map<std::int32_t, EngineFunction> functions;
  std::function<void(const std::string&)> messageSink;
  // Read and GetMethodEnvironment both work on back(). Run pushes an entry on entry and pops it on
  // every exit.
  std::vector<std::shared_ptr<RunState>> runs;  // innermost last

  Ptr<host::Kernel> kernel;
  Ptr<host::ComponentModel> model;
  Engine* owner = nullptr;

  // Values as the component sees them at this moment.
  Variant Read(const std::string& name) const {
    // Only the innermost run's staged writes are looked at. An outer run's unsaved writes are not
    // visible here.
    if (!runs.empty()) {
      auto it = runs.back()->staged.find(name);
      if (it != runs.back()->staged.end()) return it->second;
    }
    auto it = values.find(name);
    return it == values.end() ? Variant() : it->second;
  }

  // Runs f with recording paused (engine work the component did not ask for).
  template <class F>
  auto Quietly(F&& f) {
    // Recording stays paused for the duration of f, and f's result is passed through.
    QuietRecording quiet(*recorder);
    return f();
  }

  Ptr<VariableObj> NewVariable(const std::string& name) {
    // The variable reads values through Read, so a description computed during a run sees that
    // run's staged values.
    auto v =
        std::make_shared<VariableObj>(recorder, [this](const std::string& n) { return Read(n); });
    v->ref = MakeRef(name, host::kVariableKind);
    return v;
  }
  Ptr<ItemRefObj> MakeRef(const std::string& name, std::int32_t kind) {
    auto r = std::make_shared<ItemRefObj>(recorder);
    r->name = name;
    r->kind = kind;
    return r;
  }

  std::string Fail(host::HRESULT hr, const std::string& what) {
    // The component itself turns a failed result code into the text used in errors.
    return component->Describe(reinterpret_cast<host::IUnknown*>(&component->model()), hr, what);
  }
  void Check(host::HRESULT hr, const std::string& what) {
    // Converts any failed result into an EngineError carrying both the text and the code.
    if (host::Failed(hr)) throw EngineError(Fail(hr, what), hr);
  }

  Ptr<VariableObj> DescribeVariable(const std::string& name, bool typeOnly) {
    auto obj = NewVariable(name);
    Ptr<host::Variable> io = obj;
    Ptr<host::Variable> result;
    auto& m = component->model();
    // ComputeVarType when only the type is wanted, ComputeVarAttrs for the full description.
    host::HRESULT hr = typeOnly ? m.ComputeVarType(kernel, model, name, io, &result)
                                : m.ComputeVarAttrs(kernel, model, name, io, &result);
    Check(hr, (typeOnly ? "ComputeVarType(" : "ComputeVarAttrs(") + name + ")");
    // The component may hand back an object of its own in result. When it leaves result null, the
    // object passed in, filled in place, is used instead. The last argument names the kind in
    // Own's errors.
    return Own<VariableObj>(result ? result : io, "variable");
  }

  // Describes one item through the data model's operation `op`, named `opName` in errors.
  template <class Obj, class Iface>
  Ptr<Obj> DescribeItem(const std::string& name, std::int32_t kind,
                        host::HRESULT (host::IDDDataModel::*op)(host::KernelPtr, host::ModelPtr,
                                                                const std::string&, Ptr<Iface>&,
                                                                Ptr<Iface>*),
                        const char* opName, const char* what) {
    auto obj = std::make_shared<Obj>(recorder);
    obj->ref = MakeRef(name, kind);
    Ptr<Iface> io = obj, result;
    Check((component->model().*op)(kernel, model, name, io, &result),
          std::string(opName) + "(" + name + ")");
    // Same rule as DescribeVariable: the returned object if there is one, otherwise the object
    // passed in.
    return Own<Obj>(result ? result : io, what);
  }
  Ptr<ArrayObj> DescribeArray(const std::string& name) {
    return DescribeItem<ArrayObj>(name, host::kArrayKind, &host::IDDDataModel::ComputeArrayAttrs,
                                  "ComputeArrayAttrs", "array");
  }
  Ptr<CollectionObj> DescribeCollection(const std::string& name) {
    return DescribeItem<CollectionObj>(name, host::kCollectionKind,
                                       &host::IDDDataModel::ComputeCollectionAttrs,
                                       "ComputeCollectionAttrs", "collection");
  }
  Ptr<CommandObj> DescribeCommand(const std::string& name) {
    return DescribeItem<CommandObj>(name, host::kCommandKind, &host::IDDDataModel::ComputeCmdAttrs,
                                    "ComputeCmdAttrs", "command");
  }

  // Arrays and collections carry no conditions: their descriptions are computed once.
  const ArrayObj& CachedArray(const std::string& name) {
    auto it = arrayCache.find(name);
    if (it == arrayCache.end()) {
      // Described quietly on first use. Every later lookup reuses this description for the rest of
      // the engine's life.
      it = arrayCache.emplace(name, Quietly([&] { return DescribeArray(name); })).first;
    }
    return *it->second;
  }
  const CollectionObj& CachedCollection(const std::string& name) {
    auto it = collectionCache.find(name);
    if (it == collectionCache.end()) {
      it = collectionCache.emplace(name, Quietly([&] { return DescribeCollection(name); })).first;
    }
    return *it->second;
  }

  // A registry-like entry for a resolved element or member reference.
  Ptr<EntryObj> EntryFor(const Ptr<host::ItemRef>& ref) {
    if (!ref) return nullptr;
    // The holder keeps the reference alive inside the entry and is what the entry's lambda hands
    // back.
    auto holder = std::make_shared<Ptr<host::ItemRef>>(ref);
    auto entry = std::make_shared<EntryObj>(
        recorder, [holder] { return *holder; }, ref->Kind(), holder);
    if (ref->Kind() == host::kVariableKind) {
      std::string name = ref->Name();
      // A variable entry resolves through GetVariable when asked, not now, so an override added
      // later still applies.
      entry->asVariable = [this, name]() -> Ptr<host::Variable> { return GetVariable(name); };
    }
    return entry;
  }

  Ptr<host::Variable> GetVariable(const std::string& name) {
    // An override replaces the engine's own variable object entirely, description included.
    if (auto it = variableOverrides.find(name); it != variableOverrides.end()) return it->second;
    auto v = NewVariable(name);
    // The kernel's variable carries its described type, so copied enumeration texts resolve.
    v->describeOnDemand = [this, name](VariableObj& target) {
      Quietly([&] {
        auto described = DescribeVariable(name, false);
        target.typeInfo = described->typeInfo;
        target.label = described->label;
        target.help = described->help;
        target.unit = described->unit;
        return 0;
      });
    };
    return v;
  }

  std::string CommandName(int number) {
    if (commandByNumber.empty()) {
      Quietly([&] {
        for (const auto& name : commandList->Names()) {
          auto c = DescribeCommand(name);
          // Commands without a number are skipped. When two commands share a number, emplace keeps
          // the first in list order.
          if (c->number) commandByNumber.emplace(*c->number, name);
        }
        return 0;
      });
    }
    auto it = commandByNumber.find(number);
    return it == commandByNumber.end() ? std::string() : it->second;
  }

  int StepStatus(int real) {
    // An injected status replaces the real one, one per step. With {0, 2} injected, the first step
    // reports 0 and the second 2 whatever the device said, and the third reports its real status.
    if (!injected.empty()) {
      int s = injected.front();
      injected.pop_front();
      return s;
    }
    return real;
  }

  RunRecord Run(const std::string& name, bool inAbort);
};

namespace {

// ---------------------------------------------------------------- kernel

class KernelObj : public host::Kernel, public Recorded {
 public:
  explicit KernelObj(Engine::Impl* e) : Recorded(e->recorder), e_(e) {}
  Ptr<host::Variable> GetVariable(Ptr<host::ItemRef> ref) override {
    Rec("Kernel.GetVariable", Arg(ref));
    // Unlike arrays, collections and methods, a variable is not checked against the registry. Name
    // throws for a null reference.
    return e_->GetVariable(Name(ref));
  }
  Ptr<host::ArrayItem> GetArray(Ptr<host::ItemRef> ref) override {
    return Resolve<ArrayObj>("Kernel.GetArray", ref, host::kArrayKind, "array");
  }
  Ptr<host::CollectionItem> GetCollection(Ptr<host::ItemRef> ref) override {
    return Resolve<CollectionObj>("Kernel.GetCollection", ref, host::kCollectionKind, "collection");
  }
  Ptr<host::MethodItem> GetMethod(Ptr<host::ItemRef> ref) override {
    return Resolve<MethodItemObj>("Kernel.GetMethod", ref, host::kMethodKind, "method");
  }
  Ptr<host::ItemEntry> GetElement(Ptr<host::LookupTarget> target, const Variant& index) override {
    Rec("Kernel.GetElement", ArgObject(target.get(), "Target"), Arg(index));
    auto t = Target(target);
    // A non-numeric index finds nothing.
    if (!index.IsNumeric()) return nullptr;
    // Any number may come in (a fraction, NaN, far beyond every index): it is compared with
    // the indices as it is, never cut to an integer.
    const double want = index.AsDouble();
    if (t->kind != host::kArrayKind) return nullptr;
    const auto& array = e_->CachedArray(t->name);
    if (!array.elements) return nullptr;
    for (const auto& el : array.elements->items) {
      // Exact comparison: 2.0 matches element 2, while 2.5 or NaN match no element.
      if (static_cast<double>(el->index) != want) continue;
      // A hidden element reads as absent even though the array description holds it.
      if (e_->hiddenElements.count({t->name, el->index})) return nullptr;
      return e_->EntryFor(el->ref);
    }
    return nullptr;
  }
  Ptr<host::ItemEntry> GetMember(Ptr<host::LookupTarget> target, const std::string& name) override {
    Rec("Kernel.GetMember", ArgObject(target.get(), "Target"), Arg(name));
    auto t = Target(target);
    // Hiding is checked before replacement, so hiding wins when both are set for the same pair. A
    // replacement applies even when the target is not a collection.
    if (e_->hiddenMembers.count({t->name, name})) return nullptr;
    if (auto it = e_->replacedMembers.find({t->name, name}); it != e_->replacedMembers.end()) {
      return e_->EntryFor(e_->MakeRef(it->second.first, it->second.second));
    }
    if (t->kind != host::kCollectionKind) return nullptr;
    const auto& collection = e_->CachedCollection(t->name);
    if (!collection.members) return nullptr;
    for (const auto& m : collection.members->items) {
      // The first member with that name in description order is the one returned.
      if (m->name == name) return e_->EntryFor(m->ref);
    }
    return nullptr;
  }

 private:
  // A reference to a registered item of the kind, as a fresh object of that kind.
  template <class Obj>
  Ptr<Obj> Resolve(const char* operation, const Ptr<host::ItemRef>& ref, std::int32_t kind,
                   const char* what) {
    Rec(operation, Arg(ref));
    Registered(ref, kind, what);
    auto obj = std::make_shared<Obj>(e_->recorder);
    obj->ref = e_->MakeRef(Name(ref), kind);
    // The object only names the item. Its description is not computed here.
    return obj;
  }
  static std::string Name(const Ptr<host::ItemRef>& ref) {
    if (!ref) throw host::HostError(host::kInvalidArgument, "Kernel", "No item reference");
    return ref->Name();
  }
  void Registered(const Ptr<host::ItemRef>& ref, std::int32_t kind, const char* what) {
    // The name must be registered with this very kind. The same name under another kind does not
    // count.
    if (!e_->entries.count({Name(ref), kind})) {
      throw host::HostError(host::kNotFound, "Kernel",
                            std::string("No ") + what + " named " + Name(ref) + " is registered");
    }
  }
  static TargetObj* Target(const Ptr<host::LookupTarget>& target) {
    // Only the engine's own TargetObj carries the name and kind that lookups need, so any other
    // target is refused.
    auto* t = dynamic_cast<TargetObj*>(target.get());
    if (!t) throw host::HostError(host::kInvalidArgument, "Kernel", "Not a lookup target");
    return t;
  }
  Engine::Impl* e_;
};

// ---------------------------------------------------------------- registry and diagnostics

class RegistryObj : public host::ItemRegistry, public Recorded {
 public:
  explicit RegistryObj(Engine::Impl* e) : Recorded(e->recorder), e_(e) {}
  void Add(Ptr<host::ItemEntry> entry) override {
    Rec("ItemRegistry.Add", ArgObject(entry.get(), "ItemEntry"));
    auto own = Own<EntryObj>(entry, "registry entry");
    if (!own) throw host::HostError(host::kInvalidArgument, "ItemRegistry.Add", "No entry");
    const std::string name = own->Name();
    const std::int32_t kind = own->Kind();
    // A duplicate is refused before items and kindByName are touched, so items lists each
    // registered pair exactly once.
    if (!e_->entries.emplace(std::make_pair(name, kind), own).second) {
      throw host::HostError(host::kInvalidArgument, "ItemRegistry.Add",
                            "Item registered twice: " + name);
    }
    e_->items.push_back({name, kind});
    // emplace keeps the kind of the first registration when a name returns under another kind.
    e_->kindByName.emplace(name, kind);
  }
  Ptr<host::ItemEntry> Find(Ptr<host::ItemRef> ref) override {
    Rec("ItemRegistry.Find", Arg(ref));
    if (!ref) throw host::HostError(host::kInvalidArgument, "ItemRegistry.Find", "No reference");
    // A missing item throws kNotFound rather than returning null.
    auto it = e_->entries.find({ref->Name(), ref->Kind()});
    if (it == e_->entries.end()) {
      throw host::HostError(host::kNotFound, "ItemRegistry.Find",
                            "No item named " + ref->Name() + " is registered");
    }
    return it->second;
  }

 private:
  Engine::Impl* e_;
};

class DiagnosticsObj : public host::DiagnosticsLog, public Recorded {
 public:
  explicit DiagnosticsObj(Engine::Impl* e) : Recorded(e->recorder), e_(e) {}
  void Report(const std::string& text) override {
    Rec("DiagnosticsLog.Report", Arg(text));
    e_->diagnostics.push_back(text);
  }

 private:
  Engine::Impl* e_;
};

// ---------------------------------------------------------------- method environment

class ValuesOfRun : public ValueAccess {
 public:
  ValuesOfRun(Engine::Impl* e, std::shared_ptr<RunState> run) : e_(e), run_(std::move(run)) {}
  // This run's staged value first, then the saved data set.
  Variant Get(const std::string& name) override {
    auto it = run_->staged.find(name);
    if (it != run_->staged.end()) return it->second;
    auto v = e_->values.find(name);
    return v == e_->values.end() ? Variant() : v->second;
  }
  // Writes are only staged here. They reach the data set when the method calls SaveValues.
  void Set(const std::string& name, const Variant& value) override { run_->staged[name] = value; }

 private:
  Engine::Impl* e_;
  std::shared_ptr<RunState> run_;
};

class EnvironmentObj : public host::MethodEnvironment,
                       public host::MethodUi,
                       public host::MethodEnvironmentObject,
                       public Recorded,
                       public std::enable_shared_from_this<EnvironmentObj> {
 public:
  // values_ is built from run_, which is declared before it and so is already initialised.
  // Reordering these members would hand values_ an empty pointer.
  EnvironmentObj(Engine::Impl* e, std::shared_ptr<RunState> run, std::string method)
      : Recorded(e->recorder),
        e_(e),
        run_(std::move(run)),
        method_(std::move(method)),
        values_(e, run_) {}

  Ptr<host::MethodEnvironment> AsMethodEnvironment() override {
    // shared_from_this works here because GetMethodEnvironment creates this object with
    // make_shared.
    return std::static_pointer_cast<host::MethodEnvironment>(shared_from_this());
  }
  Ptr<host::MethodUi> AsMethodUi() override {
    return std::static_pointer_cast<host::MethodUi>(shared_from_this());
  }

  // The mask calls are recorded and have no further effect on the engine.
  void SetMaskA(std::uint8_t mask, std::int32_t value) override {
    Rec("MethodEnvironment.SetMaskA", Arg(mask), Arg(value));
  }
  void SetMaskB(std::int32_t value) override { Rec("MethodEnvironment.SetMaskB", Arg(value)); }
  void SetMaskC(std::uint8_t mask, std::int32_t value) override {
    Rec("MethodEnvironment.SetMaskC", Arg(mask), Arg(value));
  }
  std::int16_t GetInt(const std::string& name) override {
    Rec("MethodEnvironment.GetInt", Arg(name));
    return Narrow<std::int16_t>(values_.Get(name));
  }
  VBool SetInt(const std::string& name, std::int16_t value) override {
    Rec("MethodEnvironment.SetInt", Arg(name), Arg(value));
    // Stored with the int16 type, so a later GetFloat or GetLong of the same name converts from
    // it.
    values_.Set(name, Variant(value));
    return host::kTrue;
  }
  std::int32_t GetLong(const std::string& name) override {
    Rec("MethodEnvironment.GetLong", Arg(name));
    return Narrow<std::int32_t>(values_.Get(name));
  }
  VBool SetLong(const std::string& name, std::int32_t value) override {
    Rec("MethodEnvironment.SetLong", Arg(name), Arg(value));
    values_.Set(name, Variant(value));
    return host::kTrue;
  }
  float GetFloat(const std::string& name) override {
    Rec("MethodEnvironment.GetFloat", Arg(name));
    // A stored single-precision value as it is: through a double a HART NaN would come back
    // quieted, another bit pattern than the one read from the wire.
    return values_.Get(name).AsFloat();
  }
  VBool SetFloat(const std::string& name, float value) override {
    Rec("MethodEnvironment.SetFloat", Arg(name), Arg(Variant(value)));
    values_.Set(name, Variant(value));
    return host::kTrue;
  }
  VBool Assign(const std::string& destination, const std::string& source) override {
    Rec("MethodEnvironment.Assign", Arg(destination), Arg(source));
    // Copies the source as the run sees it, staged or saved. An absent source stages an empty
    // Variant under the destination.
    values_.Set(destination, values_.Get(source));
    return host::kTrue;
  }
  std::int32_t SaveValues() override {
    Rec("MethodEnvironment.SaveValues");
    // Counts every call, including one with nothing staged.
    ++run_->record.saves;
    // Staged writes are copied in name order, since staged is a map, and each one is added to the
    // record.
    for (auto& [name, value] : run_->staged) {
      e_->values[name] = value;
      run_->record.saved.emplace_back(name, value);
    }
    run_->staged.clear();
    return 0;
  }
  std::int32_t SendCommand(std::int32_t number) override {
    Rec("MethodEnvironment.SendCommand", Arg(number));
    run_->record.commands.push_back(number);
    // Without a device or a command of that number, the step reports 1.
    int status = 1;  // no device, or no such command: the step fails
    const std::string name = e_->CommandName(number);
    if (e_->device && !name.empty()) {
      // Described now, so commands that select a parameter use the index just written.
      auto command = e_->Quietly([&] { return e_->DescribeCommand(name); });
      status = e_->device->Transact(*command, values_);
    }
    // An injected status, if any, replaces the device's answer.
    run_->status = e_->StepStatus(status);
    return run_->status;
  }
  std::int16_t GetStatus() override {
    Rec("MethodEnvironment.GetStatus");
    return static_cast<std::int16_t>(run_->status);
  }
  std::vector<Ptr<host::ItemRef>> AbortMethods() override {
    Rec("MethodEnvironment.AbortMethods");
    std::vector<Ptr<host::ItemRef>> out;
    if (auto it = e_->abortMethods.find(method_); it != e_->abortMethods.end()) {
      for (const auto& n : it->second) out.push_back(e_->MakeRef(n, host::kMethodKind));
    }
    return out;
  }
  void SetLocals(const host::KeyedCollection& locals) override {
    Rec("MethodEnvironment.SetLocals", Arg(static_cast<std::int64_t>(locals.size())));
    run_->locals = locals;
  }
  std::int32_t ShowMessage(const std::string& text, std::int16_t flags) override {
    Rec("MethodEnvironment.ShowMessage", Arg(text), Arg(flags));
    run_->record.messages.push_back(text);
    if (e_->messageSink) e_->messageSink(text);
    // A message step consumes an injected status as well. Its real status is 0.
    run_->status = e_->StepStatus(0);
    return 0;
  }
  Variant InvokeFunction(std::int32_t function, const Variant& argument) override {
    Rec("MethodUi.InvokeFunction", Arg(function), Arg(argument));
    // A function number with nothing installed gives status 1 and an empty result. An installed
    // function starts from 0 and may set the status itself.
    int status = 1;
    Variant result;
    if (auto it = e_->functions.find(function); it != e_->functions.end()) {
      status = 0;
      result = it->second(*e_->owner, values_, argument, status);
    }
    run_->status = e_->StepStatus(status);
    return result;
  }

 private:
  Engine::Impl* e_;
  std::shared_ptr<RunState> run_;
  std::string method_;
  ValuesOfRun values_;
};

// ---------------------------------------------------------------- component model

class ModelObj : public host::ComponentModel, public Recorded {
 public:
  explicit ModelObj(Engine::Impl* e)
      : Recorded(e->recorder),
        e_(e),
        registry_(std::make_shared<RegistryObj>(e)),
        diagnostics_(std::make_shared<DiagnosticsObj>(e)) {}

  Ptr<host::ItemRegistry> Items() override {
    Rec("ComponentModel.Items");
    return registry_;
  }
  Ptr<host::DiagnosticsLog> Diagnostics() override {
    Rec("ComponentModel.Diagnostics");
    return diagnostics_;
  }
  Ptr<host::MethodEnvironmentObject> GetMethodEnvironment(Ptr<host::ItemEntry> obj,
                                                          const std::string& name) override {
    Rec("ComponentModel.GetMethodEnvironment", ArgObject(obj.get(), "ItemEntry"), Arg(name));
    if (e_->runs.empty()) {
      // A body called without a run of the engine's own gets a run of its own, which lasts
      // as long as the engine.
      e_->runs.push_back(std::make_shared<RunState>());
    }
    // Each body entered is listed in the innermost run's record, nested bodies included.
    e_->runs.back()->record.methodsRun.push_back(name);
    return std::make_shared<EnvironmentObj>(e_, e_->runs.back(), name);
  }

// Each generated Create method records the call and returns a fresh object sharing the engine's
// recorder.
#define KTR_CREATE(Type, Obj)                   \
  Ptr<host::Type> Create##Type() override {     \
    Rec("ComponentModel.Create" #Type);         \
    return std::make_shared<Obj>(e_->recorder); \
  }
  KTR_CREATE(ItemRef, ItemRefObj)
  KTR_CREATE(CommandRefList, CommandRefListObj)
  KTR_CREATE(RefList, RefListObj)
  KTR_CREATE(TypeInfo, TypeInfoObj)
  KTR_CREATE(EnumItem, EnumItemObj)
  KTR_CREATE(BitEnumItem, BitEnumItemObj)
  KTR_CREATE(StatusInfo, StatusInfoObj)
  KTR_CREATE(OutputStatusList, OutputStatusListObj)
  KTR_CREATE(OutputStatus, OutputStatusObj)
  KTR_CREATE(Command, CommandObj)
  KTR_CREATE(Transaction, TransactionObj)
  KTR_CREATE(DataItemList, DataItemListObj)
  KTR_CREATE(DataItem, DataItemObj)
  KTR_CREATE(ResponseCodeList, ResponseCodeListObj)
  KTR_CREATE(ResponseCode, ResponseCodeObj)
  KTR_CREATE(Menu, MenuObj)
  KTR_CREATE(MenuItemList, MenuItemListObj)
  KTR_CREATE(MenuItem, MenuItemObj)
  KTR_CREATE(MethodItem, MethodItemObj)
  KTR_CREATE(Relation, RelationObj)
  KTR_CREATE(ArrayItem, ArrayObj)
  KTR_CREATE(ElementList, ElementListObj)
  KTR_CREATE(Element, ElementObj)
  KTR_CREATE(CollectionItem, CollectionObj)
  KTR_CREATE(MemberList, MemberListObj)
  KTR_CREATE(Member, MemberObj)
  KTR_CREATE(LocalArray, LocalArrayObj)
#undef KTR_CREATE
  Ptr<host::Variable> CreateVariable() override {
    Rec("ComponentModel.CreateVariable");
    // The variable reads through Read, like the engine's own variables.
    return std::make_shared<VariableObj>(e_->recorder,
                                         [e = e_](const std::string& n) { return e->Read(n); });
  }

 private:
  Engine::Impl* e_;
  Ptr<RegistryObj> registry_;
  Ptr<DiagnosticsObj> diagnostics_;
};

}  // namespace

RunRecord Engine::Impl::Run(const std::string& name, bool inAbort) {
  auto run = std::make_shared<RunState>();
  runs.push_back(run);
  // Pops this run on every exit, including when Check throws, so the stack stays balanced.
  struct Pop {
    std::vector<std::shared_ptr<RunState>>& runs;
    ~Pop() { runs.pop_back(); }
  } pop{runs};
  Ptr<host::ItemEntry> entry;
  // A registered method entry is used when there is one. Otherwise an unregistered entry is made
  // on the spot.
  if (auto it = entries.find({name, host::kMethodKind}); it != entries.end()) {
    entry = it->second;
  } else {
    entry = EntryFor(MakeRef(name, host::kMethodKind));
  }
  VBool abort = host::ToVBool(inAbort);
  // The body calls back through GetMethodEnvironment, which takes runs.back(): the run just
  // pushed.
  Check(component->model().ExecuteMethodBody(kernel, model, name, entry, abort),
        "ExecuteMethodBody(" + name + ")");
  // What the run did not save is discarded with it; the record tells what that was.
  run->record.unsaved = std::move(run->staged);
  return std::move(run->record);
}

int ScriptedDevice::Transact(const CommandObj& command, ValueAccess& values) {
  // A command without a number is logged as -1.
  int number = command.number.value_or(-1);
  sent.push_back(number);
  auto it = answers.find(number);
  // A command with no scripted answer succeeds with status 0.
  return it == answers.end() ? 0 : it->second(command, values);
}

// ---------------------------------------------------------------- Engine

Engine::Engine(std::shared_ptr<Component> component) : impl_(std::make_unique<Impl>()) {
  // Every describe and run call goes through the component, so an engine without one is refused at
  // construction.
  if (!component) throw EngineError("no component");
  impl_->component = std::move(component);
  impl_->owner = this;
  impl_->kernel = std::make_shared<KernelObj>(impl_.get());
  impl_->model = std::make_shared<ModelObj>(impl_.get());
  // Installed last, once the kernel and model objects exist.
  InstallStandardFunctions(*this);
}

Engine::~Engine() = default;

void Engine::Register() {
  auto& m = impl_->component->model();
  auto model = impl_->model;
  Ptr<host::CommandRefList> commands = impl_->commandList;
  Ptr<host::CommandRefList> relations = impl_->relationList;
  // The Init calls run in this fixed order, and Check throws at the first failure, so later ones
  // are not made.
  impl_->Check(m.InitVariables(model, commands, relations), "InitVariables");
  impl_->Check(m.InitCommands(model, commands, relations), "InitCommands");
  impl_->Check(m.InitMenus(model, commands, relations), "InitMenus");
  impl_->Check(m.InitMethods(model, commands, relations), "InitMethods");
  impl_->Check(m.InitRelations(model, commands, relations), "InitRelations");
  impl_->Check(m.InitArrays(model, commands, relations), "InitArrays");
  impl_->Check(m.InitCollections(model, commands, relations), "InitCollections");
  impl_->Check(m.InitEditDisplays(model, commands, relations), "InitEditDisplays");
}

const std::vector<ItemInfo>& Engine::Items() const { return impl_->items; }
std::optional<std::int32_t> Engine::KindOf(const std::string& name) const {
  auto it = impl_->kindByName.find(name);
  if (it == impl_->kindByName.end()) return std::nullopt;
  return it->second;
}
std::vector<std::string> Engine::CommandList() const { return impl_->commandList->Names(); }
std::vector<std::string> Engine::RelationList() const { return impl_->relationList->Names(); }

// Reads saved values only, never a run's staged writes.
Variant Engine::GetValue(const std::string& name) const {
  auto it = impl_->values.find(name);
  return it == impl_->values.end() ? Variant() : it->second;
}
void Engine::SetValue(const std::string& name, const Variant& value) {
  impl_->values[name] = value;
}
void Engine::ClearValue(const std::string& name) { impl_->values.erase(name); }
const std::map<std::string, Variant>& Engine::Values() const { return impl_->values; }
void Engine::SetTransmitter(std::optional<TransmitterIdentity> transmitter) {
  impl_->transmitter = std::move(transmitter);
}
const std::optional<TransmitterIdentity>& Engine::Transmitter() const { return impl_->transmitter; }

Ptr<VariableObj> Engine::DescribeVariable(const std::string& name) {
  return impl_->DescribeVariable(name, false);
}
Ptr<VariableObj> Engine::DescribeVariableType(const std::string& name) {
  return impl_->DescribeVariable(name, true);
}
bool Engine::VariableValidity(const std::string& name) {
  Ptr<host::Variable> obj = impl_->NewVariable(name);
  VBool valid = host::kFalse;
  impl_->Check(
      impl_->component->model().ComputeVarValidity(impl_->kernel, impl_->model, name, obj, &valid),
      "ComputeVarValidity(" + name + ")");
  // The component reports validity as a VBool. Any nonzero value counts as valid.
  return valid != 0;
}
Ptr<CommandObj> Engine::DescribeCommand(const std::string& name) {
  return impl_->DescribeCommand(name);
}
Ptr<MenuObj> Engine::DescribeMenu(const std::string& name) {
  return impl_->DescribeItem<MenuObj>(name, host::kMenuKind, &host::IDDDataModel::ComputeMenuAttrs,
                                      "ComputeMenuAttrs", "menu");
}
Ptr<MethodItemObj> Engine::DescribeMethod(const std::string& name) {
  return impl_->DescribeItem<MethodItemObj>(name, host::kMethodKind,
                                            &host::IDDDataModel::ComputeMethodAttrs,
                                            "ComputeMethodAttrs", "method");
}
bool Engine::MethodValidity(const std::string& name) {
  auto obj = std::make_shared<MethodItemObj>(impl_->recorder);
  obj->ref = impl_->MakeRef(name, host::kMethodKind);
  Ptr<host::MethodItem> io = obj;
  VBool valid = host::kFalse;
  impl_->Check(impl_->component->model().ComputeMethodValidity(impl_->kernel, impl_->model, name,
                                                               io, &valid),
               "ComputeMethodValidity(" + name + ")");
  return valid != 0;
}
Ptr<RelationObj> Engine::DescribeRelation(const std::string& name) {
  return impl_->DescribeItem<RelationObj>(name, host::kRelationKind,
                                          &host::IDDDataModel::ComputeRefreshSpecifier,
                                          "ComputeRefreshSpecifier", "relation");
}
Ptr<ArrayObj> Engine::DescribeArray(const std::string& name) { return impl_->DescribeArray(name); }
Ptr<CollectionObj> Engine::DescribeCollection(const std::string& name) {
  return impl_->DescribeCollection(name);
}

std::vector<std::string>& Engine::Diagnostics() { return impl_->diagnostics; }
Recorder& Engine::Recording() { return *impl_->recorder; }
Ptr<host::Kernel> Engine::KernelObject() { return impl_->kernel; }
Ptr<host::ComponentModel> Engine::ModelObject() { return impl_->model; }
Component& Engine::component() { return *impl_->component; }

void Engine::OverrideVariable(const std::string& name, Ptr<host::Variable> variable) {
  impl_->variableOverrides[name] = std::move(variable);
}
void Engine::HideElement(const std::string& array, int index) {
  impl_->hiddenElements.insert({array, index});
}
void Engine::HideMember(const std::string& collection, const std::string& member) {
  impl_->hiddenMembers.insert({collection, member});
}
void Engine::ReplaceMember(const std::string& collection, const std::string& member,
                           const std::string& refName, std::int32_t refKind) {
  impl_->replacedMembers[{collection, member}] = {refName, refKind};
}
void Engine::ClearLookupOverrides() {
  impl_->hiddenElements.clear();
  impl_->hiddenMembers.clear();
  impl_->replacedMembers.clear();
  impl_->variableOverrides.clear();
}

void Engine::SetDevice(std::shared_ptr<DeviceLink> device) { impl_->device = std::move(device); }
std::shared_ptr<DeviceLink> Engine::Device() const { return impl_->device; }
void Engine::SetAbortMethods(const std::string& method, std::vector<std::string> abortMethods) {
  impl_->abortMethods[method] = std::move(abortMethods);
}
// Replaces any statuses still queued from before.
void Engine::InjectStepStatuses(std::deque<int> statuses) { impl_->injected = std::move(statuses); }
void Engine::SetFunction(std::int32_t number, EngineFunction function) {
  impl_->functions[number] = std::move(function);
}
void Engine::SetMessageSink(std::function<void(const std::string&)> sink) {
  impl_->messageSink = std::move(sink);
}

RunRecord Engine::RunMethod(const std::string& name, bool inAbort) {
  return impl_->Run(name, inAbort);
}

namespace {
// The unsaved part of `from` is not carried over.
void Append(RunRecord& into, const RunRecord& from) {
  into.messages.insert(into.messages.end(), from.messages.begin(), from.messages.end());
  into.commands.insert(into.commands.end(), from.commands.begin(), from.commands.end());
  into.saved.insert(into.saved.end(), from.saved.begin(), from.saved.end());
  into.saves += from.saves;
  into.methodsRun.insert(into.methodsRun.end(), from.methodsRun.begin(), from.methodsRun.end());
}
}  // namespace

RunRecord Engine::EditValue(const std::string& name, const Variant& value) {
  // Described before the write, so the post-edit list is the one for the old value.
  auto description = DescribeVariable(name);
  // Written straight into the data set, not staged. Each post-edit method then runs in list order
  // in a run of its own.
  impl_->values[name] = value;
  RunRecord all;
  if (description->postEdit) {
    // If a method throws, the new value stays written and the records gathered so far are not
    // returned.
    for (const auto& method : *description->postEdit) Append(all, RunMethod(method));
  }
  return all;
}

RunRecord Engine::AfterRead(const std::string& name) {
  auto description = DescribeVariable(name);
  RunRecord all;
  // Each post-read method runs in list order in a run of its own, and their records are merged.
  if (description->postRead) {
    for (const auto& method : *description->postRead) Append(all, RunMethod(method));
  }
  return all;
}

}  // namespace engine
