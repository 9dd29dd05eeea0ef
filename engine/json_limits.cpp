/*
 * Guards JSON input. It scans the raw text for bracket depth before the parser sees it, turns
 * parser exceptions into "line, column: reason" messages, and shortens values shown in messages.
 * Byte offsets from the depth scan and from the parser's error position both go through
 * LineColumn.
 */
#include "engine/json_limits.h"

#include "hart/quoted.h"

namespace engine {

// Only string state and brackets are tracked; a closer at depth 0 is ignored. With limit 1, "[["
// returns offset 1.
std::optional<std::size_t> NestedBeyond(std::string_view text, int limit) {
  int depth = 0;
  bool inString = false, escaped = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (escaped) {
        escaped = false;
      } else if (c == '\\') {
        escaped = true;
      } else if (c == '"') {
        inString = false;
      }
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > limit) return i;
    } else if ((c == ']' || c == '}') && depth > 0) {
      --depth;
    }
  }
  return std::nullopt;
}

std::string LineColumn(std::string_view text, std::size_t offset) {
  // Columns count bytes, so a two-byte UTF-8 character advances the column by two.
  std::size_t line = 1, column = 1;
  for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
    if (text[i] == '\n') {
      ++line;
      column = 1;
    } else {
      ++column;
    }
  }
  return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

namespace {

// The parser's reason without its own place and with the token it quotes cut short.
std::string Reason(std::string what) {
  // The parser's own prefix is dropped so that the message carries only LineColumn's place.
  const auto p = what.find("syntax error");
  if (p != std::string::npos) {
    what = what.substr(p);
  } else if (const auto q = what.find("] "); q != std::string::npos) {
    what = what.substr(q + 2);
  }
  const std::string lastRead = "; last read: '";
  const auto at = what.find(lastRead);
  // The token is taken from between the quotes and quoted again through hart::Quoted, which cuts
  // it to its length limit.
  if (at != std::string::npos && !what.empty() && what.back() == '\'') {
    const std::size_t from = at + lastRead.size();
    const std::string token = what.substr(from, what.size() - 1 - from);
    what = what.substr(0, at) + "; last read: " + hart::Quoted(token);
  }
  return what;
}

}  // namespace

std::optional<nlohmann::json> ParseLimitedJson(const std::string& text, std::string* why) {
  if (const auto at = NestedBeyond(text)) {
    *why =
        LineColumn(text, *at) + ": nested deeper than " + std::to_string(kMaxJsonDepth) + " levels";
    return std::nullopt;
  }
  try {
    return nlohmann::json::parse(text);
  } catch (const nlohmann::json::parse_error& e) {
    *why = LineColumn(text, e.byte == 0 ? 0 : e.byte - 1) + ": not valid JSON: " + Reason(e.what());
  } catch (const nlohmann::json::exception& e) {
    // A number beyond what a double holds, and the parser's other refusals.
    *why = "not valid JSON: " + Reason(e.what());
  }
  return std::nullopt;
}

template <class J>
std::string ShownJson(const J& value) {
  if (value.is_string()) return hart::Quoted(value.template get_ref<const std::string&>());
  // The replace handler puts a substitute for invalid UTF-8 instead of throwing while dumping.
  const std::string text = value.dump(-1, ' ', false, J::error_handler_t::replace);
  if (text.size() <= hart::kQuotedBytes) return text;
  return text.substr(0, hart::kQuotedBytes) + "… (" + std::to_string(text.size()) + " bytes)";
}

// The template is defined only in this file, so both JSON kinds are instantiated here for callers.
template std::string ShownJson(const nlohmann::json&);
template std::string ShownJson(const nlohmann::ordered_json&);

}  // namespace engine
