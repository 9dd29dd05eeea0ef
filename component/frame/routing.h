// Routing of item names to positions in a catalogue: exact, case-sensitive comparison with
// the names of one kind. Names of one kind are unique, so the first match in registration
// order is the only match.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>

namespace ktr::frame {

class Router {
 public:
  explicit Router(std::span<const std::string_view> names) {
    index_.reserve(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) index_.emplace(names[i], i);
  }
  std::optional<std::size_t> Find(const std::string& name) const {
    auto it = index_.find(std::string_view(name));
    if (it == index_.end()) return std::nullopt;
    return it->second;
  }

 private:
  std::unordered_map<std::string_view, std::size_t> index_;
};

}  // namespace ktr::frame
