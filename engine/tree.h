// The menu tree as the engine shows it: each menu described with the current values, its
// items in order, submenus opened, variables with their values, units and read-only marks.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/engine.h"

namespace engine {

struct TreeNode {
  std::string name;
  std::int32_t kind = -1;  // host item kind of the reference
  std::string label;       // in the chosen language; the name when the item has no label
  bool readOnly = false;   // the menu's read-only qualifier or the variable's handling
  bool valid = true;
  Variant value;           // variables: the data set's value
  std::string valueText;   // variables: the value as shown (enumeration text, unit, ...)
  bool recursion = false;  // a menu already open higher up the same branch, not opened again
  std::vector<TreeNode> children;  // menus: the items
};

// Describes `menu` and everything below it with the engine's current values.
TreeNode MenuTree(Engine& engine, const std::string& menu, const std::string& language);

}  // namespace engine
