/*
 * Builds the tree a menu shows by describing each node through the engine and descending into
 * submenus depth first. MenuTree seeds the root and passes Fill an empty stack of open menu names.
 * Fill pushes a menu's name before its items and pops it after, so the stack holds just the
 * ancestors of the node being filled.
 */
#include "engine/tree.h"

#include <algorithm>

#include "engine/texts.h"
#include "engine/values.h"

namespace engine {

namespace {

void Fill(Engine& engine, TreeNode& node, const std::string& language,
          std::vector<std::string>& open) {
  switch (node.kind) {
    case host::kMenuKind: {
      // Only an ancestor on the current branch counts: a menu under two sibling branches is
      // described twice, while a menu inside itself stops here instead of recursing forever.
      if (std::find(open.begin(), open.end(), node.name) != open.end()) {
        node.recursion = true;
        return;
      }
      auto menu = engine.DescribeMenu(node.name);
      if (menu->label && !menu->label->empty()) node.label = Localize(*menu->label, language);
      if (!menu->items) return;
      open.push_back(node.name);
      for (const auto& item : menu->items->items) {
        TreeNode child;
        // An item without a reference gets an empty name and kind -1, which the default case
        // leaves as it is.
        child.name = item->ref ? item->ref->Name() : std::string();
        child.kind = item->ref ? item->ref->Kind() : -1;
        child.label = child.name;
        child.readOnly = item->ReadOnly();
        Fill(engine, child, language, open);
        node.children.push_back(std::move(child));
      }
      open.pop_back();
      return;
    }
    case host::kVariableKind: {
      auto v = engine.DescribeVariable(node.name);
      if (v->label && !v->label->empty()) node.label = Localize(*v->label, language);
      node.valid = v->valid;
      node.readOnly = node.readOnly || !v->writable;
      node.value = engine.GetValue(node.name);
      node.valueText = ValueText(engine, node.name, *v, node.value, language);
      return;
    }
    case host::kMethodKind: {
      auto m = engine.DescribeMethod(node.name);
      if (m->label && !m->label->empty()) node.label = Localize(*m->label, language);
      node.valid = engine.MethodValidity(node.name);
      return;
    }
    default:
      return;
  }
}

}  // namespace

TreeNode MenuTree(Engine& engine, const std::string& menu, const std::string& language) {
  TreeNode root;
  root.name = menu;
  root.kind = host::kMenuKind;
  root.label = menu;
  std::vector<std::string> open;
  Fill(engine, root, language, open);
  return root;
}

}  // namespace engine
