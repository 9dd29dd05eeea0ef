// The reference host engine: loads a component, builds its item model, holds the live values
// of one data set, computes descriptions on demand through the component, and runs methods
// with staged writes.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/objects.h"
#include "host/interfaces.h"

namespace engine {

// A failure of the engine itself or of a call into the component (with the component's error
// details in the message).
class EngineError : public std::runtime_error {
 public:
  explicit EngineError(const std::string& what, host::HRESULT code = host::E_FAIL)
      : std::runtime_error(what), code_(code) {}
  host::HRESULT code() const { return code_; }

 private:
  host::HRESULT code_;
};

// ---------------------------------------------------------------- loading

// A component library loaded with dlopen, with its two objects obtained through the class
// factory and QueryInterface.
class Component {
 public:
  // The library built with this tree (or $HARTDD_COMPONENT when set).
  static std::string DefaultPath();
  static std::shared_ptr<Component> LoadFile(const std::string& path);
  // Through the registry file ($HARTDD_REGISTRY or the default location).
  static std::shared_ptr<Component> LoadByClassId(const host::GUID& clsid,
                                                  const std::string& registryPath = "");
  static std::shared_ptr<Component> LoadByProgId(const std::string& progId,
                                                 const std::string& registryPath = "");
  ~Component();
  Component(const Component&) = delete;
  Component& operator=(const Component&) = delete;

  const std::string& path() const { return path_; }
  host::IKernelInformation& info() { return *info_; }
  host::IDDDataModel& model() { return *model_; }

  // The library's exports.
  host::HRESULT RegisterServer();
  host::HRESULT UnregisterServer();
  host::HRESULT CanUnloadNow();
  host::HRESULT GetClassObject(const host::GUID& clsid, const host::GUID& iid, void** out);

  // "what failed: <source>: <description> (0x80070057)" for a failed call, using the error
  // details the object offers.
  std::string Describe(host::IUnknown* object, host::HRESULT hr, const std::string& what);

 private:
  Component() = default;
  std::string path_;
  void* handle_ = nullptr;
  host::IKernelInformation* info_ = nullptr;
  host::IDDDataModel* model_ = nullptr;
};

// ---------------------------------------------------------------- the device side of a run

// Values as a method run sees them: staged writes over the data set.
class ValueAccess {
 public:
  virtual ~ValueAccess() = default;
  virtual Variant Get(const std::string& name) = 0;
  virtual void Set(const std::string& name, const Variant& value) = 0;
};

// Carries out a command described by the component. Request values are read from `values`,
// reply values written to it. Returns the step status: 0 success, nonzero failure.
class DeviceLink {
 public:
  virtual ~DeviceLink() = default;
  virtual int Transact(const CommandObj& command, ValueAccess& values) = 0;
};

// A device for tests: answers each command number as the script says.
class ScriptedDevice : public DeviceLink {
 public:
  using Answer = std::function<int(const CommandObj& command, ValueAccess& values)>;
  std::map<int, Answer> answers;  // by command number; a missing number answers status 0
  std::vector<int> sent;          // command numbers in the order received
  int Transact(const CommandObj& command, ValueAccess& values) override;
};

struct ItemInfo {
  std::string name;
  std::int32_t kind;
};

// Who a transmitter is, as commands 0 and 13 tell: the data set records the one it was last
// read from or written into.
struct TransmitterIdentity {
  std::int64_t manufacturerId = 0;
  std::int64_t deviceType = 0;
  std::int64_t deviceRevision = 0;
  std::int64_t deviceId = 0;
  std::string tag;
  friend bool operator==(const TransmitterIdentity&, const TransmitterIdentity&) = default;
};

// What one method run did, for callers and tests.
struct RunRecord {
  std::vector<std::string> messages;                   // texts shown, in order
  std::vector<int> commands;                           // command numbers sent, in order
  std::vector<std::pair<std::string, Variant>> saved;  // values committed, in order
  int saves = 0;                                       // SaveValues calls
  std::vector<std::string> methodsRun;  // this method and nested abort methods, in order
  // Values written after the last SaveValues, which the data set never received.
  std::map<std::string, Variant> unsaved;
};

class Engine;

// An engine function run by MethodUi.InvokeFunction.
using EngineFunction = std::function<Variant(Engine& engine, ValueAccess& values,
                                             const Variant& argument, int& status)>;

// ---------------------------------------------------------------- the engine

class Engine {
 public:
  explicit Engine(std::shared_ptr<Component> component);
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // Calls the eight registration operations in order.
  void Register();
  const std::vector<ItemInfo>& Items() const;
  std::optional<std::int32_t> KindOf(const std::string& name) const;
  std::vector<std::string> CommandList() const;
  std::vector<std::string> RelationList() const;

  // The data set: values by variable name. A value the data set does not hold reads empty.
  Variant GetValue(const std::string& name) const;
  void SetValue(const std::string& name, const Variant& value);
  void ClearValue(const std::string& name);
  const std::map<std::string, Variant>& Values() const;
  // The transmitter the data set belongs to; none until an upload or a download names one.
  void SetTransmitter(std::optional<TransmitterIdentity> transmitter);
  const std::optional<TransmitterIdentity>& Transmitter() const;

  // Descriptions: each hands the component a fresh object and returns it filled. A failing
  // call raises EngineError.
  Ptr<VariableObj> DescribeVariable(const std::string& name);
  Ptr<VariableObj> DescribeVariableType(const std::string& name);
  bool VariableValidity(const std::string& name);
  Ptr<CommandObj> DescribeCommand(const std::string& name);
  Ptr<MenuObj> DescribeMenu(const std::string& name);
  Ptr<MethodItemObj> DescribeMethod(const std::string& name);
  bool MethodValidity(const std::string& name);
  Ptr<RelationObj> DescribeRelation(const std::string& name);
  Ptr<ArrayObj> DescribeArray(const std::string& name);
  Ptr<CollectionObj> DescribeCollection(const std::string& name);

  // Diagnostics the component reported, in order.
  std::vector<std::string>& Diagnostics();
  // Every engine operation the component calls while recording is on.
  Recorder& Recording();

  // The engine objects passed to the component, for direct calls in tests.
  Ptr<host::Kernel> KernelObject();
  Ptr<host::ComponentModel> ModelObject();
  Component& component();

  // Test hooks. A variable the kernel hands out in place of the registered one; an array
  // element or collection member made to be missing, or replaced by another reference.
  void OverrideVariable(const std::string& name, Ptr<host::Variable> variable);
  void HideElement(const std::string& array, int index);
  void HideMember(const std::string& collection, const std::string& member);
  void ReplaceMember(const std::string& collection, const std::string& member,
                     const std::string& refName, std::int32_t refKind);
  void ClearLookupOverrides();

  // ------------------------------------------------ methods
  void SetDevice(std::shared_ptr<DeviceLink> device);
  // The connected device; empty when none is set.
  std::shared_ptr<DeviceLink> Device() const;
  void SetAbortMethods(const std::string& method, std::vector<std::string> abortMethods);
  // Statuses the next steps (send, message, function) report in place of their real
  // outcome, consumed in order.
  void InjectStepStatuses(std::deque<int> statuses);
  void SetFunction(std::int32_t number, EngineFunction function);
  // Shown messages go here as well as into the run record.
  void SetMessageSink(std::function<void(const std::string&)> sink);

  // Runs a method as the engine does: a fresh run with staged values; what the method saves
  // reaches the data set, the rest is discarded at the end.
  RunRecord RunMethod(const std::string& name, bool inAbort = false);

  // An edit as the engine does it: the variable's post-edit actions are taken from its
  // description, the value is written, then the actions run in list order.
  RunRecord EditValue(const std::string& name, const Variant& value);
  // After a value was read from the device: its post-read actions run in list order.
  RunRecord AfterRead(const std::string& name);

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
