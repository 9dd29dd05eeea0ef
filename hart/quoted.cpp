/*
 * Quoted copies text into double quotes. Valid UTF-8 sequences pass whole, and every other byte is
 * escaped or kept as it is. It stops before the first character that would go past `limit` input
 * bytes, then adds an ellipsis and the full length. ShownName leaves short names made of letters,
 * digits and '_' unquoted.
 */
#include "hart/quoted.h"

#include <cstdio>

namespace hart {

namespace {

// The length of the UTF-8 sequence starting at `at`, 0 when it is not a valid one.
std::size_t Utf8Length(std::string_view s, std::size_t at) {
  const auto c = static_cast<unsigned char>(s[at]);
  std::size_t n = 0;
  // Lead bytes 0xC0, 0xC1 and above 0xF4 return 0, as do continuation bytes met out of place.
  if (c >= 0xc2 && c <= 0xdf) {
    n = 2;
  } else if (c >= 0xe0 && c <= 0xef) {
    n = 3;
  } else if (c >= 0xf0 && c <= 0xf4) {
    n = 4;
  } else {
    return 0;
  }
  if (at + n > s.size()) return 0;
  for (std::size_t i = 1; i < n; ++i) {
    if ((static_cast<unsigned char>(s[at + i]) & 0xc0) != 0x80) return 0;
  }
  return n;
}

}  // namespace

std::string Quoted(std::string_view text, std::size_t limit) {
  std::string out = "\"";
  std::size_t at = 0;
  while (at < text.size()) {
    const auto c = static_cast<unsigned char>(text[at]);
    const std::size_t n = c >= 0x80 ? Utf8Length(text, at) : 1;
    // The limit counts input bytes, and an invalid byte counts as one. With limit 60, a 3-byte
    // character at 58 gives 61 > 60, so it stops there.
    if (at + (n == 0 ? 1 : n) > limit) break;
    if (n > 1) {
      out.append(text.substr(at, n));
      at += n;
      continue;
    }
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\0':
        out += "\\0";
        break;
      default:
        // A byte for which Utf8Length returned 0 also lands here and comes out as \xNN, as does
        // 0x7F.
        if (c < 0x20 || c >= 0x7f) {
          char hex[8];
          std::snprintf(hex, sizeof hex, "\\x%02X", c);
          out += hex;
        } else {
          out += static_cast<char>(c);
        }
    }
    ++at;
  }
  if (at == text.size()) return out + "\"";
  return out + "…\" (" + std::to_string(text.size()) + " bytes)";
}

std::string ShownName(std::string_view name) {
  // An empty name is never plain, so it is shown as "".
  bool plain = !name.empty() && name.size() <= kQuotedBytes;
  for (const char c : name) {
    plain = plain && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                      c == '_');
  }
  return plain ? std::string(name) : Quoted(name);
}

}  // namespace hart
