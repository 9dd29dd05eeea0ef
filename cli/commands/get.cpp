// hartdd get: values of a data set, the ones named or all of them.
#include <iostream>
#include <set>

#include "cli/common.h"
#include "cli/labels.h"
#include "cli/messages.h"
#include "engine/texts.h"
#include "engine/tree.h"
#include "engine/values.h"

namespace hartdd {

namespace {

struct GetOptions {
  std::string file;
  std::vector<std::string> names;
  bool json = false;
  std::string language = "en";
};

// Every variable the offline menus show, under the heading of the menu that shows it first
// ("Heading › Submenu"); each variable once.
void PrintByMenu(const engine::TreeNode& menu, const std::string& heading,
                 std::set<std::string>& shown) {
  // Depth-first over the menu tree. A menu's own variables are printed before any submenu's, and a
  // variable already in `shown` is skipped, so it appears under the first menu reached.
  bool headed = false;
  for (const auto& c : menu.children) {
    if (c.kind != host::kVariableKind || !shown.insert(c.name).second) continue;
    if (!headed) {
      // The heading is printed only once this menu has a new variable, so menus without new
      // variables print nothing. `shown.size() > 1` right after the first insert means an earlier
      // heading exists, so a blank line separates the groups.
      std::cout << (shown.size() > 1 ? "\n" : "") << (heading.empty() ? menu.label : heading)
                << "\n";
      headed = true;
    }
    std::cout << "  " << Called(c.label, c.name) << ": " << c.valueText << "\n";
  }
  for (const auto& c : menu.children) {
    // Submenus marked as recursion are not entered, which stops cycles in the menu tree.
    if (c.kind == host::kMenuKind && !c.recursion) {
      // Headings build a path, for example "Setup" then "Setup › Output"; the top call passes ""
      // so the first level uses the menu's own label.
      PrintByMenu(c, heading.empty() ? c.label : heading + " › " + c.label, shown);
    }
  }
}

// JSON output lists every variable by name. Text output prints the offline menu tree first, then
// every variable no menu reached, under one extra heading.
int GetAll(engine::Engine& e, const GetOptions& o) {
  if (o.json) {
    Json out = Json::object();
    for (const auto& [name, value] : e.Values()) {
      if (engine::IsVariable(e, name)) out[name] = engine::ValueToJson(value);
    }
    PrintJson(out);
    return 0;
  }
  std::set<std::string> shown;
  PrintByMenu(engine::MenuTree(e, "root_menu_OFFLINE", o.language), "", shown);
  bool headed = false;
  for (const auto& [name, value] : e.Values()) {
    if (shown.count(name) || !engine::IsVariable(e, name)) continue;
    // The extra heading is printed once, before the first leftover variable, and not at all when
    // the menus covered every variable.
    if (!headed) std::cout << "\n" << Say("Values no menu shows") << "\n";
    headed = true;
    const auto d = e.DescribeVariable(name);
    std::cout << "  " << Called(d->label ? engine::Localize(*d->label, o.language) : "", name)
              << ": " << engine::ValueText(e, name, *d, value, o.language) << "\n";
  }
  return 0;
}

int GetCommand(const std::string& library, const GetOptions& o) {
  Host h = Open(library);
  auto& e = *h.engine;
  engine::LoadDataSet(e, o.file);
  // All names are checked before anything is printed, so one unknown name stops the command with
  // no partial output.
  for (const auto& name : o.names) RequireVariable(e, name);
  if (o.names.empty()) return GetAll(e, o);
  Json out = Json::object();
  for (const auto& name : o.names) {
    const host::Variant v = e.GetValue(name);
    // In JSON mode, values are collected into one object and printed together after the loop.
    if (o.json) {
      out[name] = engine::ValueToJson(v);
      continue;
    }
    const auto d = e.DescribeVariable(name);
    std::cout << Called(d->label ? engine::Localize(*d->label, o.language) : "", name) << ": "
              << engine::ValueText(e, name, *d, v, o.language) << "\n";
  }
  if (o.json) PrintJson(out);
  return 0;
}

}  // namespace

void AddGetCommand(Cli& cli) {
  auto o = std::make_shared<GetOptions>();
  std::string& library = cli.library();
  auto* get = cli.Add("get",
                      "print values of a data set by label and name, with texts and units; with "
                      "no names every value, under the heading of the menu that shows it",
                      [o, &library] { return GetCommand(library, *o); });
  AddLibrary(get, library);
  get->add_option("file", o->file, "the data set file")->required();
  get->add_option("names", o->names, "variables to print (default: all)");
  AddLanguage(get, o->language, "labels, texts and messages");
  get->add_flag("--json", o->json,
                "print one JSON object, value by name (with no names: every variable's value)");
}

}  // namespace hartdd
