// A registered engine over the built component, and readable forms of what the component
// described, for the tests of commands, relations, arrays and collections.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"

namespace ktr_test {

class EngineTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (!component_) {
      component_ = engine::Component::LoadFile(engine::Component::DefaultPath());
    }
  }
  void SetUp() override {
    engine_ = std::make_unique<engine::Engine>(component_);
    engine_->Register();
  }
  engine::Engine& E() { return *engine_; }

  static inline std::shared_ptr<engine::Component> component_;
  std::unique_ptr<engine::Engine> engine_;
};

// One frame field as text: "name" for a variable reference (with "@kind" when the reference is
// not to a variable, "&0xF8" for a mask, " info"/" index" for the flags), "-" for an item
// without a reference, "=254" for a constant.
inline std::string FieldText(const engine::DataItemObj& d) {
  if (d.kind == 0) return "=" + std::to_string(d.constant);
  std::string s = d.kind == 1 ? "" : "kind" + std::to_string(d.kind) + ":";
  s += d.ref ? d.ref->Name() : "-";
  if (d.ref && d.ref->Kind() != 0) s += "@" + std::to_string(d.ref->Kind());
  if (d.mask != 0) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "&0x%02X", static_cast<unsigned>(d.mask));
    s += buf;
  }
  if (d.infoFlag) s += " info";
  if (d.indexFlag) s += " index";
  return s;
}

inline std::vector<std::string> Fields(const engine::Ptr<engine::DataItemListObj>& list) {
  std::vector<std::string> out;
  if (!list) return {"<no list>"};
  for (const auto& item : list->items) out.push_back(FieldText(*item));
  return out;
}

// The single transaction of a described command; fails the test when there is not exactly one.
inline const engine::TransactionObj& OnlyTransaction(const engine::CommandObj& cmd) {
  static const engine::TransactionObj none{nullptr};
  if (!cmd.transactions || cmd.transactions->items.size() != 1) {
    ADD_FAILURE() << "expected exactly one transaction";
    return none;
  }
  return *cmd.transactions->items.front();
}

// Response codes as "value/type".
inline std::vector<std::string> Codes(const engine::CommandObj& cmd) {
  std::vector<std::string> out;
  if (!cmd.responseCodes) return {"<no list>"};
  for (const auto& c : cmd.responseCodes->items) {
    out.push_back(std::to_string(c->value) + "/" + std::to_string(c->type));
  }
  return out;
}

}  // namespace ktr_test
