// Comparing two configurations of the transmitter: which variables carry its configuration,
// and where two data sets (or a data set and what a transmitter holds) differ in them.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/engine.h"

namespace engine {

// The variables that carry the configuration in the engine's current state: those the
// transmitter holds (the upload list) that a download writes (the download list) or that the
// menus, offline and online, offer for editing, both taken with the write protection released.
// Measured values, indicators, the lock and the engine's own bookkeeping are not among them.
// The engine's values are as they were afterwards.
std::set<std::string> ConfigurationVariables(Engine& engine);

struct Difference {
  std::string name;
  std::optional<Variant> a;  // nullopt: the first side holds no value for it
  std::optional<Variant> b;
};

// The variables among `names` whose values differ between two states (one side without a value
// counts as a difference), in registration order of `engine`.
std::vector<Difference> Compare(const Engine& engine, const std::map<std::string, Variant>& a,
                                const std::map<std::string, Variant>& b,
                                const std::set<std::string>& names);

}  // namespace engine
