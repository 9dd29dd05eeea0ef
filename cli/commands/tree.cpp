// hartdd tree: the menu tree as the engine shows it.
#include "engine/tree.h"

#include <iostream>

#include "cli/common.h"
#include "cli/labels.h"
#include "cli/messages.h"
#include "cli/style.h"
#include "hart/quoted.h"

namespace hartdd {

namespace {

// Options the tree subcommand binds to its flags; AddTreeCommand keeps one shared instance in the
// run callback, so parsing fills it before TreeCommand reads it. An empty menu means the root menu
// chosen by the online mode.
struct TreeOptions {
  std::string menu;
  std::string dataset;
  std::optional<int> online;
  std::string language = "en";
  bool json = false;
};

// Prints one node, then its children depth first. The root prints bare with its name; each child
// line gets "└─ " when it is the last sibling and "├─ " otherwise, and passes on three spaces or
// "│  ", so the rail continues only under siblings still to come. For example, a non-last child of
// the root has prefix "", so its own children get prefix "│  ".
void PrintTree(const engine::TreeNode& node, const std::string& prefix, bool last, bool root) {
  std::string line = node.label;
  if (node.kind == host::kVariableKind) {
    line += ": " + (node.value.IsEmpty() ? Say("(no value)") : node.valueText);
  }
  if (node.kind == host::kMethodKind) line += " " + Say("(method)");
  if (node.readOnly) line += "  " + Styled(Style::Mark, Say("(read-only)"));
  if (!node.valid) line += "  " + Styled(Style::Mark, Say("(not valid)"));
  if (node.recursion) line += "  " + Say("(already open above)");
  // Variables and methods are what set, get and run name: their names follow, quieter.
  if (!root && (node.kind == host::kVariableKind || node.kind == host::kMethodKind)) {
    line += "  " + Quiet("[" + node.name + "]");
  }
  if (root) {
    std::cout << line << "  [" << node.name << "]\n";
  } else {
    std::cout << prefix << (last ? "└─ " : "├─ ") << line << "\n";
  }
  // Children of the root start at column zero, since the root line carries no connector.
  const std::string inner = root ? "" : prefix + (last ? "   " : "│  ");
  for (std::size_t i = 0; i < node.children.size(); ++i) {
    PrintTree(node.children[i], inner, i + 1 == node.children.size(), false);
  }
}

int TreeCommand(const std::string& library, const TreeOptions& o) {
  Host h = Open(library);
  auto& e = *h.engine;
  ValueOptions values;
  values.dataset = o.dataset;
  values.online = o.online;
  ApplyValues(e, values);
  // An unset --online counts as 0, which picks root_menu_OFFLINE; --online 1 or 2 picks
  // root_menu_ONLINE.
  const bool online = o.online.value_or(0) > 0;
  const std::string menu =
      !o.menu.empty() ? o.menu : (online ? "root_menu_ONLINE" : "root_menu_OFFLINE");
  // The name must match an item of menu kind; otherwise NoSuchItem throws, naming menus with
  // similar names.
  bool isMenu = false;
  for (const auto& item : e.Items()) {
    isMenu = isMenu || (item.name == menu && item.kind == host::kMenuKind);
  }
  if (!isMenu) NoSuchItem(e, menu, host::kMenuKind);
  // ApplyValues has already run, so the data set and the online mode shape the values and validity
  // the tree shows.
  const engine::TreeNode tree = engine::MenuTree(e, menu, o.language);
  if (o.json) {
    PrintJson(TreeJson(tree));
  } else {
    PrintTree(tree, "", true, true);
  }
  return 0;
}

}  // namespace

void AddTreeCommand(Cli& cli) {
  auto t = std::make_shared<TreeOptions>();
  std::string& library = cli.library();
  auto* tree = cli.Add(
      "tree", "the menu tree as the engine shows it, with values, units and read-only marks",
      [t, &library] { return TreeCommand(library, *t); });
  AddLibrary(tree, library);
  tree->add_option("menu", t->menu,
                   "menu to start from (default root_menu_OFFLINE, root_menu_ONLINE with "
                   "--online 1 or 2)");
  tree->add_option("--dataset", t->dataset, "take the values from this data set file");
  AddOnline(tree, t->online);
  AddLanguage(tree, t->language, "labels, texts and marks");
  tree->add_flag("--json", t->json, "print the tree as one JSON object");
}

}  // namespace hartdd
