/*
 * Builds the JSON a page needs to show one menu: the engine's computed tree plus a localized
 * description of each variable the tree shows. ViewJson finds those variables with VariablesOf,
 * describes each once and marks read-only ones with a reason. ValueJson serves later reads of a
 * single value. Both use the engine's values at call time.
 */
#include "web/view.h"

#include <algorithm>

#include "cli/describe.h"
#include "engine/dataset.h"
#include "engine/edit_check.h"
#include "engine/texts.h"
#include "engine/tree.h"
#include "engine/values.h"

namespace web {

namespace {

// Only string texts go through localization; any other JSON, such as null, is returned unchanged.
Json Localized(const Json& text, const std::string& language) {
  return text.is_string() ? Json(engine::Localize(text.get<std::string>(), language)) : text;
}

// The walk is depth-first, so names keep the order they first appear, and the linear search drops
// repeats.
void Collect(const Json& node, std::vector<std::string>& names) {
  if (node["kind"] == "variable") {
    const std::string name = node["name"];
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  }
  if (node.contains("items")) {
    for (const auto& c : node["items"]) Collect(c, names);
  }
}

}  // namespace

std::vector<std::string> VariablesOf(const Json& tree) {
  std::vector<std::string> names;
  Collect(tree, names);
  return names;
}

Json ValueJson(engine::Engine& e, const std::string& name, const std::string& language) {
  const auto v = e.GetValue(name);
  // An empty value gets an empty "shown" text instead of being formatted.
  return {{"value", engine::ValueToJson(v)},
          {"shown", v.IsEmpty() ? std::string() : engine::ValueText(e, name, v, language)}};
}

Json ViewJson(engine::Engine& e, const std::string& menu, const std::string& language,
              const std::string& writeProtect) {
  Json tree = hartdd::TreeJson(engine::MenuTree(e, menu, language));
  // The menu counts as locked only if the named variable exists and its value converts to exactly
  // the JSON number 1.
  const bool writeProtected = engine::IsVariable(e, writeProtect) &&
                              engine::ValueToJson(e.GetValue(writeProtect)) == Json(1);
  Json variables = Json::object();
  for (const auto& n : VariablesOf(tree)) {
    Json d = hartdd::DescribeItem(e, n, host::kVariableKind);
    Json v;
    v["label"] = Localized(d["label"], language);
    v["help"] = Localized(d["help"], language);
    v["unit"] = Localized(d["unit"], language);
    v["writable"] = d["handling"]["write"];
    // A value the transmitter changes by itself: the online page reads it on its timer.
    const auto& classes = d["classNames"];
    v["dynamic"] = std::find(classes.begin(), classes.end(), "DYNAMIC") != classes.end();
    Json type = d["type"];
    // Enum and bit texts are localized in a copy of the type, so the description itself stays
    // untouched.
    for (auto& item : type["enum"]) {
      item["description"] = Localized(item["description"], language);
      item["help"] = Localized(item["help"], language);
    }
    for (auto& bit : type["bits"]) bit["description"] = Localized(bit["description"], language);
    v["type"] = std::move(type);
    if (!d["handling"]["write"].get<bool>()) {
      // The lock variable itself always gets the generic message, never the key-code hint.
      v["readOnlyReason"] = writeProtected && n != writeProtect
                                ? "write protection: enter the key code under Service functions"
                                : "not writable in this configuration";
    }
    variables[n] = std::move(v);
  }
  return {{"tree", std::move(tree)},
          {"variables", std::move(variables)},
          {"writeProtected", writeProtected}};
}

}  // namespace web
