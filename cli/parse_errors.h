// Command-line mistakes that the option parser finds, said in hartdd's own words on one line
// with the usage of the subcommand they concern.
#pragma once

#include <CLI/CLI.hpp>
#include <string>

namespace hartdd {

// "hartdd get FILE [NAMES...] [OPTIONS]" for `sub` ("hartdd COMMAND ..." for the tool).
std::string UsageLine(const CLI::App& sub);

// "get", "dataset new": the words that name `sub` after hartdd.
std::string CommandPath(const CLI::App& sub);

// The one line (without "hartdd: ") that explains `error`, found while parsing `app` from the
// command line `words` (without the program's name).
std::string ExplainParseError(CLI::App& app, const CLI::ParseError& error,
                              const std::vector<std::string>& words);

}  // namespace hartdd
