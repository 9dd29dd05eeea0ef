// What every item procedure receives, and the few engine conversations all areas share.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "host/component_model.h"
#include "host/items.h"

namespace ktr {

// The engine objects of one call. Borrowed for the call; never kept.
struct Context {
  host::Kernel& kernel;
  host::ComponentModel& model;
};

// A new reference with this name and kind.
inline std::shared_ptr<host::ItemRef> NewRef(const Context& ctx, std::string_view name,
                                             std::int32_t kind) {
  auto ref = ctx.model.CreateItemRef();
  ref->Init(std::string(name), kind);
  return ref;
}

// The current value of a variable, read through the kernel at the moment of use.
inline host::Variant ReadValue(const Context& ctx, std::string_view name) {
  return ctx.kernel.GetVariable(NewRef(ctx, name, host::kVariableKind))->Value();
}

// Equality of a live value with an integer constant (empty reads as 0; a text is an error).
inline bool ValueIs(const Context& ctx, std::string_view name, std::int64_t constant) {
  return ReadValue(ctx, name).NumberEquals(constant);
}

}  // namespace ktr
