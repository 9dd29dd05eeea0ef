// Colour and weight on a terminal: errors, read-only marks, changed values, and item names
// quieter than labels. Never in a pipe or file, never with NO_COLOR set or TERM=dumb.
#pragma once

#include <string>

namespace hartdd {

enum class Style {
  Quiet,    // dim: item names after labels
  Error,    // red: the error line
  Mark,     // yellow: read-only and not-valid marks
  Changed,  // green: a value as it is now
};

// `text` in `style` when the output `fd` (1 or 2) is a terminal that takes colour.
std::string Styled(Style style, const std::string& text, int fd = 1);

// "hartdd: LINE" on the standard error, red on a terminal.
void PrintError(const std::string& line);

}  // namespace hartdd
