// What a running method uses of the engine: one environment object per run, offering the
// data view (MethodEnvironment) and the user-interface view (MethodUi).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "host/items.h"

namespace host {

// A method-local array named in SetLocals.
class LocalArray {
 public:
  virtual ~LocalArray() = default;
  virtual void SetLength(std::int32_t length) = 0;
};

// One entry of the keyed collection handed to SetLocals: a key and the local it refers to,
// either a scalar (shared so the engine sees the method's current value) or a local array.
struct LocalBinding {
  std::string key;
  std::shared_ptr<Variant> value;
  std::shared_ptr<LocalArray> array;
};
using KeyedCollection = std::vector<LocalBinding>;

class MethodEnvironment {
 public:
  virtual ~MethodEnvironment() = default;
  virtual void SetMaskA(std::uint8_t mask, std::int32_t value) = 0;
  virtual void SetMaskB(std::int32_t value) = 0;
  virtual void SetMaskC(std::uint8_t mask, std::int32_t value) = 0;
  virtual std::int16_t GetInt(const std::string& name) = 0;
  virtual VBool SetInt(const std::string& name, std::int16_t value) = 0;
  virtual std::int32_t GetLong(const std::string& name) = 0;
  virtual VBool SetLong(const std::string& name, std::int32_t value) = 0;
  virtual float GetFloat(const std::string& name) = 0;
  virtual VBool SetFloat(const std::string& name, float value) = 0;
  virtual VBool Assign(const std::string& destination, const std::string& source) = 0;
  virtual std::int32_t SaveValues() = 0;
  virtual std::int32_t SendCommand(std::int32_t number) = 0;
  // Nonzero: the preceding send, message or function failed or was cancelled.
  virtual std::int16_t GetStatus() = 0;
  virtual std::vector<Ptr<ItemRef>> AbortMethods() = 0;
  virtual void SetLocals(const KeyedCollection& locals) = 0;
  virtual std::int32_t ShowMessage(const std::string& text, std::int16_t flags) = 0;
};

class MethodUi {
 public:
  virtual ~MethodUi() = default;
  virtual Variant InvokeFunction(std::int32_t function, const Variant& argument) = 0;
};

// The object GetMethodEnvironment yields. Each view is an empty pointer when the object does
// not offer it.
class MethodEnvironmentObject {
 public:
  virtual ~MethodEnvironmentObject() = default;
  virtual Ptr<MethodEnvironment> AsMethodEnvironment() = 0;
  virtual Ptr<MethodUi> AsMethodUi() = 0;
};

}  // namespace host
