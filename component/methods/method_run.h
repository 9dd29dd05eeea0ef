// One run of a device method: the environment the engine supplies for it, the set-up every
// body starts with, and the step check that runs the method's abort methods when a send, a
// message or an engine function fails outside an abort run.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "frame/context.h"
#include "host/method_env.h"

namespace ktr {

// What a body does before its first step.
enum class Setup {
  kMasks,           // the three mask calls
  kNoMasks,         // starts its steps directly
  kStatusAndMasks,  // a three-element local array first, then the mask calls
};

// The device's documented release code: a key code of 738 leaves the device unlocked.
inline constexpr std::int16_t kReleaseKeyCode = 738;

class MethodRun {
 public:
  MethodRun(const Context& ctx, const std::string& name, std::shared_ptr<host::ItemEntry>& obj,
            host::VBool& inAbort, Setup setup);
  MethodRun(const MethodRun&) = delete;
  MethodRun& operator=(const MethodRun&) = delete;

  std::int16_t GetInt(const std::string& name) { return env_->GetInt(name); }
  std::int32_t GetLong(const std::string& name) { return env_->GetLong(name); }
  float GetFloat(const std::string& name) { return env_->GetFloat(name); }
  void SetInt(const std::string& name, std::int16_t value) { env_->SetInt(name, value); }
  void SetLong(const std::string& name, std::int32_t value) { env_->SetLong(name, value); }
  void SetFloat(const std::string& name, float value) { env_->SetFloat(name, value); }
  void Assign(const std::string& destination, const std::string& source) {
    env_->Assign(destination, source);
  }
  void Save() { env_->SaveValues(); }

  // Each performs its step and the step check. False: the step failed outside an abort run,
  // the abort sequence has run, and the body must leave at once.
  bool Send(std::int32_t command);
  bool Show(const std::string& text);
  bool Invoke(std::int32_t function, const host::Variant& argument);

  void SetLocals(const host::KeyedCollection& locals) { env_->SetLocals(locals); }
  // The local array created before the set-up (Setup::kStatusAndMasks only).
  const std::shared_ptr<host::LocalArray>& StatusArray() const { return status_; }

 private:
  bool StepSucceeded();
  void RunAbortSequence();

  const Context& ctx_;
  std::shared_ptr<host::ItemEntry>& obj_;
  host::VBool& inAbort_;
  std::shared_ptr<host::LocalArray> status_;
  std::shared_ptr<host::MethodEnvironment> env_;
  std::shared_ptr<host::MethodUi> ui_;  // kept for the run, also by bodies that do not use it
};

// Runs the body of the method with this name (nothing for a name outside the catalogue).
void RunMethodBody(const Context& ctx, const std::string& name,
                   std::shared_ptr<host::ItemEntry>& obj, host::VBool& inAbort);

}  // namespace ktr
