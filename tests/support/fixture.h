// Shared test set-up: the built component loaded through the engine as any host loads it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/engine.h"

namespace testsupport {

// One engine over the component, all items registered.
class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override;
  engine::Engine& E() { return *engine_; }
  std::shared_ptr<engine::Component> component_;
  std::unique_ptr<engine::Engine> engine_;
};

// A fresh folder under the test's temporary directory, removed by the caller's fixture.
std::string MakeTempDir(const std::string& stem);
void RemoveTree(const std::string& path);
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& text);

}  // namespace testsupport
