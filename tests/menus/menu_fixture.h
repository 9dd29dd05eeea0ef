// Menus described through the engine, read back as names and qualifiers.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/engine.h"
#include "support/fixture.h"

namespace menutest {

using Names = std::vector<std::string>;

class MenuTest : public testsupport::EngineTest {
 protected:
  void Set(const std::string& name, std::int32_t value) {
    E().SetValue(name, host::Variant(value));
  }
  void Set(std::initializer_list<std::pair<const char*, std::int32_t>> values) {
    for (const auto& [name, value] : values) Set(name, value);
  }

  // The names of the menu's items, in order.
  Names Items(const std::string& menu) {
    Names out;
    for (const auto& item : MenuItems(menu)) out.push_back(item->ref->Name());
    return out;
  }
  // The names of the items that carry the read-only qualifier.
  Names ReadOnlyItems(const std::string& menu) {
    Names out;
    for (const auto& item : MenuItems(menu)) {
      if (item->ReadOnly()) out.push_back(item->ref->Name());
    }
    return out;
  }
  bool Has(const std::string& menu, const std::string& item) {
    for (const auto& name : Items(menu)) {
      if (name == item) return true;
    }
    return false;
  }

  // The menu's items (a copy of the list, so it outlives the described menu).
  std::vector<engine::Ptr<engine::MenuItemObj>> MenuItems(const std::string& menu) {
    return Described(menu)->items->items;
  }

  engine::Ptr<engine::MenuObj> Described(const std::string& menu) {
    auto obj = E().DescribeMenu(menu);
    EXPECT_TRUE(obj->items) << menu << " has no item list";
    if (!obj->items) obj->items = std::make_shared<engine::MenuItemListObj>(nullptr);
    return obj;
  }

  // How often the component read the variable while recording.
  int Reads(const std::string& variable) const {
    const std::string line = "Kernel.GetVariable(ref(" + variable + ",0))";
    int n = 0;
    for (const auto& l : engine_->Recording().log) n += l == line ? 1 : 0;
    return n;
  }
  void StartRecording() {
    E().Recording().log.clear();
    E().Recording().on = true;
  }
};

}  // namespace menutest
