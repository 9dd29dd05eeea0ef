// What the page shows of a menu: the tree as the component computes it for the engine's current
// values, with each shown variable's description (label, help, unit, type, whether it can be
// written and why not) in the chosen language.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/engine.h"

namespace web {

using Json = nlohmann::ordered_json;

// {"tree", "variables": {NAME: {...}}, "writeProtected"}. `writeProtect`: the variable whose
// value 1 means the configuration is locked (the offline or the transmitter's own flag).
Json ViewJson(engine::Engine& e, const std::string& menu, const std::string& language,
              const std::string& writeProtect);

// The variables a tree shows, each once, in the order shown.
std::vector<std::string> VariablesOf(const Json& tree);

// A variable's value as the tree shows it ({"value", "shown"}), for values read anew.
Json ValueJson(engine::Engine& e, const std::string& name, const std::string& language);

}  // namespace web
