// Small helpers shared by the catalogues of commands, relations, arrays and collections:
// each catalogue is an array of constant rows, and its registration order is the row order.
#pragma once

#include <array>
#include <cstddef>
#include <initializer_list>
#include <span>
#include <string_view>

namespace ktr::commands {

// The item names of a row table, in row order, for routing and registration.
template <const auto& kRows>
constexpr auto NamesOf() {
  std::array<std::string_view, std::size(kRows)> names{};
  for (std::size_t i = 0; i < names.size(); ++i) names[i] = kRows[i].name;
  return names;
}

// A list of up to N constant entries written inline in a row.
template <class T, std::size_t N>
class FixedList {
 public:
  constexpr FixedList() = default;
  constexpr FixedList(std::initializer_list<T> items) {
    // A list longer than its capacity does not compile in a constant row.
    if (items.size() > N) throw "FixedList: too many entries";
    for (const T& item : items) items_[count_++] = item;
  }
  constexpr std::span<const T> view() const { return {items_.data(), count_}; }
  constexpr std::size_t size() const { return count_; }

 private:
  std::array<T, N> items_{};
  std::size_t count_ = 0;
};

}  // namespace ktr::commands
