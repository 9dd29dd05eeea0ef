/*
 * Turns a CLI11 parse error into one line of hartdd's own wording. ExplainParseError first finds
 * the deepest subcommand parsed. At the top level it scans the words itself for an unknown option
 * or command. Otherwise Reworded matches the parser's message against known shapes and rebuilds it
 * through Say, adding NearNames suggestions for options. The line ends with UsageLine and a
 * pointer to the help of the subcommand named by CommandPath.
 */
#include "cli/parse_errors.h"

#include <algorithm>
#include <cctype>
#include <regex>

#include "cli/messages.h"
#include "cli/near_names.h"

namespace hartdd {

namespace {

std::string Upper(std::string s) {
  for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The subcommand that was being read when the parser stopped: the deepest one parsed.
CLI::App* Deepest(CLI::App& app) {
  // Without a filter, get_subcommands lists only subcommands given on the command line, so this
  // follows the first parsed one down each level.
  for (CLI::App* sub : app.get_subcommands()) {
    if (sub->parsed()) return Deepest(*sub);
  }
  return &app;
}

std::vector<std::string> SubcommandNames(const CLI::App& app) {
  std::vector<std::string> names;
  // The accept-all filter lists every subcommand, given or not. Those with an empty group, which
  // CLI11 treats as hidden, are kept out of suggestions and the usage line.
  for (const CLI::App* sub : app.get_subcommands([](const CLI::App*) { return true; })) {
    if (!sub->get_group().empty()) names.push_back(sub->get_name());
  }
  return names;
}

std::vector<std::string> OptionNames(const CLI::App& app) {
  std::vector<std::string> names;
  for (const CLI::Option* o : app.get_options()) {
    // Only long names are offered, each written with its "--".
    for (const auto& l : o->get_lnames()) names.push_back("--" + l);
  }
  return names;
}

// "a, b or c".
std::string List(const std::vector<std::string>& items) {
  std::string out;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += i + 1 == items.size() ? " " + Say("or") + " " : ", ";
    out += items[i];
  }
  return out;
}

// The parser's own message turned into a sentence of ours.
std::string Reworded(const CLI::App& sub, const CLI::ParseError& error) {
  const std::string raw = error.what();
  std::smatch m;
  if (dynamic_cast<const CLI::RequiredError*>(&error) != nullptr) {
    // A required error whose message begins "A subcommand" means no command word was given, so the
    // reply lists the possible subcommands.
    if (raw.rfind("A subcommand", 0) == 0) {
      return Say("a command is missing: %s", {List(SubcommandNames(sub))});
    }
    static const std::regex required("^(\\S+) is required$");
    if (std::regex_match(raw, m, required)) {
      const std::string name = m[1];
      // Positional names are printed in capitals, as in the usage line; option names keep their
      // "--".
      return Say("%s is missing", {name.rfind("--", 0) == 0 ? name : Upper(name)});
    }
  }
  if (dynamic_cast<const CLI::ExtrasError*>(&error) != nullptr) {
    const auto colon = raw.find(": ");
    const std::string extras = colon == std::string::npos ? raw : raw.substr(colon + 2);
    const std::string first = extras.substr(0, extras.find(' '));
    if (first.rfind("-", 0) == 0) {
      // "--colour=red" is reported as --colour, with the value dropped before near names are
      // looked for.
      const std::string option = first.substr(0, first.find('='));
      return Say("unknown option %s", {option}) + DidYouMean(NearNames(option, OptionNames(sub)));
    }
    return Say("unexpected argument %s", {extras});
  }
  static const std::regex member("^(\\S+): (.*) not in \\{(.*)\\}$");
  if (std::regex_match(raw, m, member)) {
    std::vector<std::string> allowed;
    std::string all = m[3];
    // Splits the set at commas: "{a,b}" gives a and b. "{}" gives one empty entry, because at <=
    // size lets the loop run once.
    for (std::size_t at = 0; at <= all.size();) {
      const auto comma = std::min(all.find(',', at), all.size());
      allowed.push_back(all.substr(at, comma - at));
      at = comma + 1;
    }
    return Say("%s takes %s, not %s", {m[1], List(allowed), m[2]});
  }
  static const std::regex range("^(\\S+): Value (.*) not in range (\\S+) to (\\S+)$");
  if (std::regex_match(raw, m, range)) {
    return Say("%s takes a number from %s to %s, not %s", {m[1], m[3], m[4], m[2]});
  }
  static const std::regex convert("^Could not convert: (\\S+) = (.*)$");
  if (std::regex_match(raw, m, convert)) {
    return Say("%s takes a number, not %s", {m[1], m[2]});
  }
  // Used only for an argument mismatch, and only when the message speaks of something required or
  // missing.
  static const std::regex missing("^(\\S+): .*(required|missing).*$");
  if (dynamic_cast<const CLI::ArgumentMismatch*>(&error) != nullptr &&
      std::regex_match(raw, m, missing)) {
    return Say("%s needs a value", {m[1]});
  }
  return raw;
}

}  // namespace

std::string CommandPath(const CLI::App& sub) {
  std::string path;
  // The root has no parent and so adds no word: the chain root, dataset, new yields "dataset new".
  for (const CLI::App* a = &sub; a->get_parent() != nullptr; a = a->get_parent()) {
    path = a->get_name() + (path.empty() ? "" : " " + path);
  }
  return path;
}

std::string UsageLine(const CLI::App& sub) {
  const std::string path = CommandPath(sub);
  std::string line = "hartdd" + (path.empty() ? "" : " " + path);
  if (!SubcommandNames(sub).empty()) line += " COMMAND";
  for (const CLI::Option* o : sub.get_options()) {
    if (!o->get_positional()) continue;
    // A positional taking more than one item is shown with "...", and an optional one in brackets,
    // as in "FILE [NAMES...]".
    std::string name = Upper(o->get_name(true)) + (o->get_items_expected_max() > 1 ? "..." : "");
    line += " " + (o->get_required() ? name : "[" + name + "]");
  }
  return line + " [" + Say("OPTIONS") + "]";
}

std::string ExplainParseError(CLI::App& app, const CLI::ParseError& error,
                              const std::vector<std::string>& words) {
  CLI::App* sub = Deepest(app);
  // With no subcommand parsed, the words are checked here first, so an unknown option or command
  // word gets its own message and suggestions.
  if (sub == &app) {
    // The first word that is neither an option nor an option's value names the command.
    for (std::size_t i = 0; i < words.size(); ++i) {
      const std::string& word = words[i];
      if (word.rfind("-", 0) == 0) {
        const CLI::Option* o = app.get_option_no_throw(word.substr(0, word.find('=')));
        if (o == nullptr) {
          return Say("unknown option %s", {word.substr(0, word.find('='))}) +
                 DidYouMean(NearNames(word.substr(0, word.find('=')), OptionNames(app))) + "; " +
                 Say("usage: %s", {UsageLine(app)}) + " (" + Say("hartdd --help shows more") + ")";
        }
        // An option that takes a value written as a separate word uses up the next word, so that
        // value is not taken for the command.
        if (o != nullptr && o->get_items_expected_max() > 0 &&
            word.find('=') == std::string::npos) {
          ++i;
        }
        continue;
      }
      const auto names = SubcommandNames(app);
      // A known command word ends the scan, and the error is then worded by Reworded for the root
      // app.
      if (std::find(names.begin(), names.end(), word) != names.end()) break;
      return Say("unknown command: %s", {word}) + DidYouMean(NearNames(word, names)) + " (" +
             Say("hartdd help lists the commands") + ")";
    }
  }
  const std::string what = Reworded(*sub, error);
  const std::string path = CommandPath(*sub);
  const std::string more =
      path.empty() ? Say("hartdd --help shows more") : Say("hartdd help %s shows more", {path});
  return (path.empty() ? "" : path + ": ") + what + "; " + Say("usage: %s", {UsageLine(*sub)}) +
         " (" + more + ")";
}

}  // namespace hartdd
