// hartdd's machine-readable form of item descriptions, the device information and the tree.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/dataset.h"
#include "engine/engine.h"
#include "engine/transfer.h"
#include "engine/tree.h"

namespace hartdd {

using Json = nlohmann::ordered_json;

// "variable", "command", "menu", "method", "relation", "array", "collection".
std::string KindName(std::int32_t kind);
std::optional<std::int32_t> KindCode(const std::string& name);

// The description of one item, computed now, with the fields named in the tool's help.
Json DescribeItem(engine::Engine& engine, const std::string& name, std::int32_t kind);

// Every KernelInformation answer, with where the component was loaded from.
Json InfoJson(engine::Component& component);

Json TreeJson(const engine::TreeNode& node);

// One entry of the item list: {"name", "kind"}.
Json ItemJson(const engine::ItemInfo& item);

// What an edit or a run changed, as {"changed": {NAME: [old, new], ...}, "messages": [...]}
// (messages only when there are some).
Json ChangesJson(const std::vector<engine::ValueChange>& changes,
                 const std::vector<std::string>& messages);

// The summary of an upload or download, as `upload --json` and `download --json` print it.
Json TransferSummaryJson(const engine::TransferSummary& s);

// A JSON document as indented "key: value" lines, for people.
std::string AsText(const Json& j, int indent = 0);

}  // namespace hartdd
