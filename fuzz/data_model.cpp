// The data-model surface of the component through the engine: a sequence of operations of any
// kind, on any name (registered, near-misses, empty, very long, with an embedded NUL, raw
// bytes), over a data set holding any value for any variable (empty, wrong type, NaN,
// infinities, huge, negative, texts, dates), with method runs that meet random step
// statuses, abort lists and device replies.
//
// An error raised to the engine through the component's boundary is a normal outcome; a
// crash, a sanitizer report, a leak, a hang or an escaped exception is a failure. A name the
// component does not know for an operation must leave the engine untouched.
#include <deque>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "fuzz/fuzz_target.h"

namespace {

using engine::Engine;
using engine::EngineError;

std::shared_ptr<engine::Component> Shared() {
  static const std::shared_ptr<engine::Component> component =
      engine::Component::LoadFile(engine::Component::DefaultPath());
  return component;
}

KTR_FUZZ_AT_START(Shared())

// A name for an operation: mostly registered ones, so the fuzzer reaches the item procedures.
std::string AnyName(fuzz::Reader& r, const std::vector<engine::ItemInfo>& items) {
  const std::string& known = items[r.Below(static_cast<std::uint32_t>(items.size()))].name;
  switch (r.Below(10)) {
    case 0: {  // near-miss
      std::string s = known;
      switch (r.Below(5)) {
        case 0:
          return s + " ";
        case 1:
          return " " + s;
        case 2:
          s.pop_back();
          return s;
        case 3:
          s[r.Below(static_cast<std::uint32_t>(s.size()))] ^= 0x20;  // case flip
          return s;
        default:
          return s + "_";
      }
    }
    case 1:
      return {};
    case 2:  // very long
      return std::string(std::size_t{1} << (8 + r.Below(9)), static_cast<char>('A' + r.Below(26)));
    case 3:  // embedded NUL
      return r.Bool() ? known + std::string(1, '\0') + r.Text(4) : std::string(1, '\0') + known;
    case 4:
      return r.Text(24);
    default:
      return known;
  }
}

// A device whose every answer the input decides: the step status, and any value for each
// variable the reply carries.
class FuzzedDevice : public engine::DeviceLink {
 public:
  explicit FuzzedDevice(fuzz::Reader& r) : r_(r) {}
  int Transact(const engine::CommandObj& command, engine::ValueAccess& values) override {
    const int status = Status(r_);
    if (status == 0 && command.transactions && !command.transactions->items.empty()) {
      const auto& reply = command.transactions->items.front()->reply;
      if (reply) {
        for (const auto& item : reply->items) {
          if (item->kind == 1 && item->ref && r_.Bool()) {
            values.Set(item->ref->Name(), fuzz::AnyValue(r_));
          }
        }
      }
    }
    return status;
  }
  static int Status(fuzz::Reader& r) {
    switch (r.Below(4)) {
      case 0:
        return static_cast<int>(r.Below(258)) + 1;
      case 1:
        return -static_cast<int>(r.Below(3)) - 1;
      default:
        return 0;
    }
  }

 private:
  fuzz::Reader& r_;
};

// Runs one operation; an engine error is an answer like any other.
template <class F>
void Attempt(F&& f) {
  try {
    f();
  } catch (const EngineError&) {
  }
}

// The component's name of a kind for a name, checked against the registration.
bool Registered(const Engine& e, const std::string& name, std::int32_t kind) {
  for (const auto& item : e.Items()) {
    if (item.name == name && item.kind == kind) return true;
  }
  return false;
}

// An operation on a name the component does not know must not call the engine at all, except
// that a validity operation reads the validity of the object it was given (`allowed`).
template <class F>
void Untouched(Engine& e, const std::string& name, std::int32_t kind, F&& f,
               const char* allowed = nullptr) {
  if (Registered(e, name, kind)) {
    Attempt(f);
    return;
  }
  auto& rec = e.Recording();
  rec.log.clear();
  rec.on = true;
  try {
    f();
  } catch (const EngineError& err) {
    rec.on = false;
    fuzz::Fail("unregistered name " + name + " raised: " + err.what());
  }
  rec.on = false;
  for (const auto& line : rec.log) {
    if (!allowed || line != allowed) fuzz::Fail("unregistered name " + name + " reached " + line);
  }
  rec.log.clear();
}

void ComputeUntouchedKinds(Engine& e, fuzz::Reader& r, const std::string& name) {
  auto& m = e.component().model();
  auto kernel = e.KernelObject();
  auto model = e.ModelObject();
  auto& rec = e.Recording();
  rec.log.clear();
  rec.on = true;
  host::HRESULT hr = host::S_OK;
  switch (r.Below(4)) {
    case 0: {
      host::Ptr<host::UnitRelation> obj = std::make_shared<engine::UnitRelationObj>(), out;
      hr = m.ComputeUnitSpecifier(kernel, model, name, obj, &out);
      if (out != obj) fuzz::Fail("ComputeUnitSpecifier replaced its object");
      break;
    }
    case 1: {
      host::Ptr<host::WriteAsOneRelation> obj = std::make_shared<engine::WriteAsOneRelationObj>(),
                                          out;
      hr = m.ComputeWriteAsOneSpecifier(kernel, model, name, obj, &out);
      if (out != obj) fuzz::Fail("ComputeWriteAsOneSpecifier replaced its object");
      break;
    }
    case 2: {
      host::Ptr<host::EditDisplay> obj = std::make_shared<engine::EditDisplayObj>(), out;
      hr = m.ComputeEditDisplayAttrs(kernel, model, name, obj, &out);
      if (out != obj) fuzz::Fail("ComputeEditDisplayAttrs replaced its object");
      break;
    }
    default: {
      std::shared_ptr<host::AutomationCollection> attrs;
      hr = m.GetCompilerAttrs(&attrs);
      if (!attrs || attrs->Count() != 0) fuzz::Fail("compiler attributes not an empty collection");
      break;
    }
  }
  rec.on = false;
  if (host::Failed(hr)) fuzz::Fail("an operation that does nothing failed");
  if (!rec.log.empty()) fuzz::Fail("an operation that does nothing reached " + rec.log.front());
}

void DeviceInformation(fuzz::Reader& r) {
  auto& info = Shared()->info();
  std::string text;
  std::int32_t app = 0;
  std::string name, description;
  const auto id = static_cast<std::int32_t>(r.U32());
  switch (r.Below(3)) {
    case 0:
      info.StdMenuEntry(r.Bool() ? static_cast<std::int32_t>(r.Below(16)) - 1 : id, &text);
      break;
    case 1:
      info.ExtMenuEntry(id, &text);
      break;
    default:
      info.GetExtMenuDescription(id, &app, &name, &description);
      break;
  }
}

void RunMethod(Engine& e, fuzz::Reader& r, const std::string& name) {
  std::vector<std::string> aborts;
  const auto count = r.Below(4);
  for (std::uint32_t i = 0; i < count; ++i) aborts.push_back(AnyName(r, e.Items()));
  // Only a method the component runs asks for its abort list.
  if (Registered(e, name, host::kMethodKind)) e.SetAbortMethods(name, aborts);
  std::deque<int> statuses;
  const auto steps = r.Below(6);
  for (std::uint32_t i = 0; i < steps; ++i) statuses.push_back(FuzzedDevice::Status(r));
  e.InjectStepStatuses(std::move(statuses));
  const bool inAbort = r.Below(4) == 0;
  Untouched(e, name, host::kMethodKind, [&] { e.RunMethod(name, inAbort); });
}

// One engine for the whole run (registration is the costly part); each input starts from an
// empty data set, no device, no queued statuses and no abort lists, and leaves it so.
class Session {
 public:
  Session() : e_(TheEngine()) { Reset(); }
  ~Session() { Reset(); }
  Engine& engine() { return e_; }

 private:
  static Engine& TheEngine() {
    static const std::unique_ptr<Engine> e = [] {
      auto engine = std::make_unique<Engine>(Shared());
      engine->Register();
      return engine;
    }();
    return *e;
  }
  void Reset() {
    std::vector<std::string> names;
    for (const auto& [name, value] : e_.Values()) names.push_back(name);
    for (const auto& name : names) e_.ClearValue(name);
    for (const auto& item : e_.Items()) {
      if (item.kind == host::kMethodKind) e_.SetAbortMethods(item.name, {});
    }
    e_.InjectStepStatuses({});
    e_.SetDevice(nullptr);
    e_.SetFunction(4002, [](Engine&, engine::ValueAccess&, const host::Variant&, int& status) {
      status = 1;  // no such function
      return host::Variant();
    });
    e_.Diagnostics().clear();
    e_.Recording().on = false;
    e_.Recording().log.clear();
  }
  Engine& e_;
};

}  // namespace

KTR_FUZZ_TARGET(data_model) {
  fuzz::Reader r(data, size);
  Session session;
  Engine& e = session.engine();
  if (r.Bool()) e.SetDevice(std::make_shared<FuzzedDevice>(r));
  e.SetFunction(4002,
                [&r](Engine&, engine::ValueAccess& values, const host::Variant&, int& status) {
                  status = FuzzedDevice::Status(r);
                  if (r.Bool()) values.Set("QZVsingleStorage__Channels_LOCAL", fuzz::AnyValue(r));
                  return fuzz::AnyValue(r);
                });

  for (int op = 0; op < 48 && !r.Empty(); ++op) {
    const std::string name = AnyName(r, e.Items());
    switch (r.Below(18)) {
      case 0:
      case 1:
      case 2:
        e.SetValue(name, fuzz::AnyValue(r));
        break;
      case 3:
        e.ClearValue(name);
        break;
      case 4:
        Untouched(e, name, host::kVariableKind, [&] { e.DescribeVariable(name); });
        break;
      case 5:
        Untouched(e, name, host::kVariableKind, [&] { e.DescribeVariableType(name); });
        break;
      case 6:
        Untouched(
            e, name, host::kVariableKind,
            [&] {
              if (!e.VariableValidity(name) && !Registered(e, name, host::kVariableKind)) {
                fuzz::Fail("an unknown variable turned invalid");
              }
            },
            "Variable.IsValid()");
        break;
      case 7:
        Untouched(e, name, host::kCommandKind, [&] { e.DescribeCommand(name); });
        break;
      case 8:
        Untouched(e, name, host::kMenuKind, [&] { e.DescribeMenu(name); });
        break;
      case 9:
        Untouched(e, name, host::kMethodKind, [&] { e.DescribeMethod(name); });
        break;
      case 10:
        Untouched(
            e, name, host::kMethodKind,
            [&] {
              if (!e.MethodValidity(name) && !Registered(e, name, host::kMethodKind)) {
                fuzz::Fail("an unknown method turned invalid");
              }
            },
            "MethodItem.IsValid()");
        break;
      case 11:
        Untouched(e, name, host::kRelationKind, [&] { e.DescribeRelation(name); });
        break;
      case 12:
        Untouched(e, name, host::kArrayKind, [&] { e.DescribeArray(name); });
        break;
      case 13:
        Untouched(e, name, host::kCollectionKind, [&] { e.DescribeCollection(name); });
        break;
      case 14:
        RunMethod(e, r, name);
        break;
      case 15:
        Attempt([&] { e.EditValue(name, fuzz::AnyValue(r)); });
        break;
      case 16:
        Attempt([&] { e.AfterRead(name); });
        break;
      default:
        if (r.Bool()) {
          ComputeUntouchedKinds(e, r, name);
        } else {
          DeviceInformation(r);
        }
        break;
    }
  }
  return 0;
}
