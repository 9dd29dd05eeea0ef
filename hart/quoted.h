// Quoting a name or a value that came from a file, a command line or a peer in a message: at
// most about 60 bytes of it, escaped, so a huge value does not make a huge message and a NUL or
// a line break cannot cut or forge one.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace hart {

inline constexpr std::size_t kQuotedBytes = 60;

// `text` in double quotes: `"` and `\` escaped, line breaks and tabs as \n \r \t, NUL as \0,
// other control bytes and bytes that are no UTF-8 as \xNN. A text longer than `limit` bytes
// is cut there (on a character boundary) and followed by its length:
// "AAAAAAAA…" (100000 bytes).
std::string Quoted(std::string_view text, std::size_t limit = kQuotedBytes);

// A name for a message: as it is when it is a plain name (letters, digits and '_', at most
// kQuotedBytes), else Quoted().
std::string ShownName(std::string_view name);

}  // namespace hart
