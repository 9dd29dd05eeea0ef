// The set-up, step check and abort sequence shared by every method body.
#include "methods/method_run.h"

#include "frame/runtime.h"
#include "host/errors.h"

namespace ktr {

namespace {

using frame::kLibrarySource;

[[noreturn]] void Missing(const std::string& what, const std::string& method) {
  throw host::HostError(host::kNoInterface, kLibrarySource,
                        "The method environment of " + method + " offers no " + what);
}

}  // namespace

MethodRun::MethodRun(const Context& ctx, const std::string& name,
                     std::shared_ptr<host::ItemEntry>& obj, host::VBool& inAbort, Setup setup)
    : ctx_(ctx), obj_(obj), inAbort_(inAbort) {
  if (setup == Setup::kStatusAndMasks) {
    status_ = ctx.model.CreateLocalArray();
    status_->SetLength(3);
  }
  auto object = ctx.model.GetMethodEnvironment(obj, name);
  if (!object) Missing("environment", name);
  env_ = object->AsMethodEnvironment();
  if (!env_) Missing("MethodEnvironment", name);
  ui_ = object->AsMethodUi();
  if (!ui_) Missing("MethodUi", name);
  if (setup != Setup::kNoMasks) {
    env_->SetMaskA(255, 0);
    env_->SetMaskB(0);
    env_->SetMaskC(255, 0);
  }
}

bool MethodRun::Send(std::int32_t command) {
  env_->SendCommand(command);
  return StepSucceeded();
}

bool MethodRun::Show(const std::string& text) {
  env_->ShowMessage(text, 0);
  return StepSucceeded();
}

bool MethodRun::Invoke(std::int32_t function, const host::Variant& argument) {
  ui_->InvokeFunction(function, argument);
  return StepSucceeded();
}

bool MethodRun::StepSucceeded() {
  if (env_->GetStatus() == 0 || inAbort_ != 0) return true;
  RunAbortSequence();
  return false;
}

// The engine's abort methods of this method run in order, each as an abort run through the
// same dispatch; then each is looked up once more through the kernel.
void MethodRun::RunAbortSequence() {
  for (const auto& ref : env_->AbortMethods()) {
    auto entry = ctx_.model.Items()->Find(ref);
    if (!entry) {
      throw host::HostError(
          host::kInvalidArgument, kLibrarySource,
          "Abort method " + (ref ? ref->Name() : std::string("Nothing")) + " is not registered");
    }
    entry->AsMethod();
    const std::string abortName = ref->Name();
    host::VBool nestedInAbort = host::kTrue;
    RunMethodBody(ctx_, abortName, obj_, nestedInAbort);
  }
  for (const auto& ref : env_->AbortMethods()) ctx_.kernel.GetMethod(ref);
}

}  // namespace ktr
