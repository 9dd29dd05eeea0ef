// Shared set-up of the method tests: the built component loaded into the engine, a simulated
// transmitter answering through the scripted device, and helpers to read the data set.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/engine.h"

namespace methods_test {

using engine::Variant;

// A transmitter as far as the methods talk to it: its parameters by variable name, read with
// command 144 and written with command 145, identity (0), protection (15) and diagnosis (231).
// Writing the release code 738 as key code unlocks a protected device; any other code locks it.
class Transmitter {
 public:
  int deviceType = 202;
  bool locked = false;
  std::int32_t diagnostic = 0;
  std::map<std::string, Variant> params;
  // Parameter writes in order: (variable of the value field, value written).
  std::vector<std::pair<std::string, Variant>> writes;

  std::shared_ptr<engine::ScriptedDevice> Device() {
    auto device = std::make_shared<engine::ScriptedDevice>();
    device->answers[0] = [this](const engine::CommandObj&, engine::ValueAccess& v) {
      v.Set("device_type", Variant(static_cast<std::int16_t>(deviceType)));
      return 0;
    };
    device->answers[15] = [this](const engine::CommandObj&, engine::ValueAccess& v) {
      v.Set("write_protect", Variant(static_cast<std::int16_t>(locked ? 1 : 0)));
      return 0;
    };
    device->answers[144] = [this](const engine::CommandObj& c, engine::ValueAccess& v) {
      const std::string name = LastRef(c, false);
      if (name.empty()) return 1;
      v.Set(name, params[name]);
      return 0;
    };
    device->answers[145] = [this](const engine::CommandObj& c, engine::ValueAccess& v) {
      const std::string name = LastRef(c, true);
      if (name.empty()) return 1;
      params[name] = v.Get(name);
      writes.emplace_back(name, params[name]);
      if (name == "KeyCode_Edit") locked = params[name].AsDouble() != 738;
      return 0;
    };
    device->answers[231] = [this](const engine::CommandObj&, engine::ValueAccess& v) {
      v.Set("StatusInformation_command231", Variant(diagnostic));
      return 0;
    };
    return device;
  }

 private:
  // The value field of a parameter command: the last item of its request (write) or reply
  // (read), as the component described the command for the current index.
  static std::string LastRef(const engine::CommandObj& c, bool request) {
    if (!c.transactions || c.transactions->items.empty()) return "";
    const auto& t = c.transactions->items.front();
    const auto& list = request ? t->request : t->reply;
    if (!list || list->items.empty()) return "";
    return list->items.back()->RefName();
  }
};

class MethodTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine_ = std::make_unique<engine::Engine>(
        engine::Component::LoadFile(engine::Component::DefaultPath()));
    engine_->Register();
    device_ = transmitter_.Device();
    engine_->SetDevice(device_);
    Set("__QZV__OnlineMode", 0);
  }

  void Set(const std::string& name, double value) {
    if (value == static_cast<std::int16_t>(value)) {
      engine_->SetValue(name, Variant(static_cast<std::int16_t>(value)));
    } else {
      engine_->SetValue(name, Variant(static_cast<float>(value)));
    }
  }
  void SetAll(const std::map<std::string, double>& values) {
    for (const auto& [name, value] : values) Set(name, value);
  }
  double Get(const std::string& name) const { return engine_->GetValue(name).AsDouble(); }
  float GetFloat(const std::string& name) const {
    return static_cast<float>(engine_->GetValue(name).AsDouble());
  }
  bool Holds(const std::string& name) const { return !engine_->GetValue(name).IsEmpty(); }

  engine::RunRecord Run(const std::string& method, bool inAbort = false) {
    return engine_->RunMethod(method, inAbort);
  }

  // The recorded method-environment steps (and the abort look-ups) of what ran while
  // recording was on.
  std::vector<std::string> Steps() const {
    std::vector<std::string> out;
    for (const auto& line : engine_->Recording().log) {
      for (const char* prefix : {"MethodEnvironment.", "MethodUi.", "Kernel.GetMethod",
                                 "ItemRegistry.Find", "ComponentModel.GetMethodEnvironment"}) {
        if (line.rfind(prefix, 0) == 0) {
          out.push_back(line);
          break;
        }
      }
    }
    return out;
  }

  Transmitter transmitter_;
  std::shared_ptr<engine::ScriptedDevice> device_;
  std::unique_ptr<engine::Engine> engine_;
};

}  // namespace methods_test
