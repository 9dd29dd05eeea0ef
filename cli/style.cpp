/*
 * Wraps text in ANSI colour escapes only when the target stream is a terminal that accepts colour,
 * and sends error lines to standard error through the same check. The environment and terminal
 * tests run once per process and are kept in function-local statics.
 */
#include "cli/style.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <iostream>

namespace hartdd {

namespace {

bool Colours(int fd) {
  static const bool allowed = [] {
    const char* term = std::getenv("TERM");
    return std::getenv("NO_COLOR") == nullptr && (term == nullptr || std::strcmp(term, "dumb"));
  }();
  static const bool out = allowed && ::isatty(1) != 0;
  static const bool err = allowed && ::isatty(2) != 0;
  // Any fd other than 2 gets standard output's answer.
  return fd == 2 ? err : out;
}

}  // namespace

std::string Styled(Style style, const std::string& text, int fd) {
  if (!Colours(fd) || text.empty()) return text;
  const char* start = "";
  switch (style) {
    case Style::Quiet:
      start = "\033[2m";
      break;
    case Style::Error:
      start = "\033[31m";
      break;
    case Style::Mark:
      start = "\033[33m";
      break;
    case Style::Changed:
      start = "\033[32m";
      break;
  }
  return start + text + "\033[0m";
}

void PrintError(const std::string& line) {
  std::cerr << Styled(Style::Error, "hartdd: " + line, 2) << "\n";
}

}  // namespace hartdd
