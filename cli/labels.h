// How hartdd shows items to people: the label first, the item name after it in a quieter
// style (dim on a terminal, in brackets always), values by their texts, codes and units.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/dataset.h"
#include "engine/engine.h"

namespace hartdd {

// `text` dim when standard output is a terminal and NO_COLOR is not set; as it is otherwise.
std::string Quiet(const std::string& text);

// "Label [name]" with the name quiet, or the name alone for an item without a label.
std::string Called(const std::string& label, const std::string& name);
std::string Called(engine::Engine& engine, const std::string& name, std::int32_t kind,
                   const std::string& language);

// A description as `describe` prints it for people: a variable's value by its text first, its
// classes, handling and type code by name.
nlohmann::ordered_json ForPeople(engine::Engine& engine, const nlohmann::ordered_json& described);

// One line per changed value, "Label [name]: old → new" with values by their texts, after the
// messages shown; "no value changed" when none did. As {"changed", "messages"} with `json`.
void PrintChanges(engine::Engine& engine, const std::vector<engine::ValueChange>& changes,
                  bool json, const std::vector<std::string>& messages,
                  const std::string& language = "en");

}  // namespace hartdd
