// The standard engine functions.
#include "engine/functions.h"

#include <optional>
#include <string>

namespace engine {

namespace {

constexpr const char* kReadArray = "variable_array_val_read";
constexpr const char* kReadIndex = "variable_array_index_read";
constexpr const char* kReadCommand = "read_unit_parameter";
constexpr const char* kOfflineChannels = "QZVsingleStorage__Channels_LOCAL";

// The run's values, with the reply's value of one variable landing in another.
class Redirected : public ValueAccess {
 public:
  Redirected(ValueAccess& inner, std::string from, std::string to)
      : inner_(inner), from_(std::move(from)), to_(std::move(to)) {}
  Variant Get(const std::string& name) override { return inner_.Get(name); }
  void Set(const std::string& name, const Variant& value) override {
    inner_.Set(name == from_ ? to_ : name, value);
  }

 private:
  ValueAccess& inner_;
  std::string from_;
  std::string to_;
};

// The parameter index under which the device reads a variable.
std::optional<std::int32_t> ReadIndexOf(Engine& engine, const std::string& variable) {
  QuietRecording quiet(engine.Recording());  // not a step of the method
  auto array = engine.DescribeArray(kReadArray);
  if (!array || !array->elements) return std::nullopt;
  for (const auto& element : array->elements->items) {
    if (element->ref && element->ref->Name() == variable) return element->index;
  }
  return std::nullopt;
}

Variant ReadDeviceParameter(Engine& engine, ValueAccess& values, const Variant& argument,
                            int& status) {
  status = 1;
  if (argument.type() != Variant::Type::String) return {};
  const std::string variable = argument.AsString();
  auto device = engine.Device();
  if (!device) return {};
  const auto index = ReadIndexOf(engine, variable);
  if (!index) return {};
  values.Set(kReadIndex, Variant(static_cast<std::int16_t>(*index)));
  Ptr<CommandObj> command;
  {
    QuietRecording quiet(engine.Recording());  // not a step of the method
    command = engine.DescribeCommand(kReadCommand);
  }
  Redirected into(values, variable, kOfflineChannels);
  status = device->Transact(*command, into);
  return {};
}

}  // namespace

void InstallStandardFunctions(Engine& engine) {
  engine.SetFunction(kReadDeviceParameterFunction, ReadDeviceParameter);
}

}  // namespace engine
