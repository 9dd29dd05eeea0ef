// JSON that a file or a request supplies, read within limits: nested at most kMaxJsonDepth
// levels (a deeper text is refused before it is parsed, so nothing recurses over it later),
// and parsed into objects that keep their members in name order, so parsing stays close to
// linear in the size of the text whatever the number of members.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Data sets nest two levels, state files three.
inline constexpr int kMaxJsonDepth = 32;

// The byte offset where `text` opens its (limit+1)-th nested array or object, if it does;
// brackets inside strings do not count.
std::optional<std::size_t> NestedBeyond(std::string_view text, int limit = kMaxJsonDepth);

// `text` parsed, or nullopt and the reason in *why ("line 3, column 7: not valid JSON: syntax
// error while parsing value - invalid literal; last read: \"tru\"", "line 1, column 52: nested
// deeper than 32 levels"). Quoted parts of the text are cut to a few dozen bytes.
std::optional<nlohmann::json> ParseLimitedJson(const std::string& text, std::string* why);

// "line L, column C" of a byte offset in a text.
std::string LineColumn(std::string_view text, std::size_t offset);

// A JSON value for a message: texts quoted and cut as hart::Quoted does, other values as JSON
// cut to the same length.
template <class J>
std::string ShownJson(const J& value);

}  // namespace engine
