// hartdd help [COMMAND...]: the help of the tool or of one of its commands, as --help prints it.
#include <iostream>

#include "cli/common.h"
#include "cli/messages.h"
#include "cli/near_names.h"

namespace hartdd {

namespace {

std::vector<const CLI::App*> Commands(const CLI::App& app) {
  return app.get_subcommands([](const CLI::App* sub) { return !sub->get_group().empty(); });
}

// Walks the words one level down the command tree each. prefix gathers the names passed so far,
// starting with the tool's own, so "help dataset new" ends with name "hartdd dataset new".
int HelpCommand(CLI::App& app, const std::vector<std::string>& words) {
  const CLI::App* at = &app;
  std::string prefix;
  for (const auto& word : words) {
    const CLI::App* next = nullptr;
    std::vector<std::string> names;
    // The names are collected even when one matches, since they feed the suggestions when a word
    // matches nothing.
    for (const CLI::App* sub : Commands(*at)) {
      names.push_back(sub->get_name());
      if (sub->get_name() == word) next = sub;
    }
    if (next == nullptr) {
      const std::string where = prefix.empty() ? "" : prefix.substr(std::string("hartdd ").size());
      throw UsageError("help: " +
                       (where.empty() ? Say("unknown command: %s", {word})
                                      : Say("%s has no command %s", {where, word})) +
                       DidYouMean(NearNames(word, names)));
    }
    // at still names the level just searched here, so its name is the one appended before stepping
    // down.
    prefix = prefix.empty() ? at->get_name() : prefix + " " + at->get_name();
    at = next;
  }
  // The formatter directly: the tool's own help() would show the help command's help.
  const std::string name = prefix.empty() ? at->get_name() : prefix + " " + at->get_name();
  std::cout << at->get_formatter()->make_help(at, name, CLI::AppFormatMode::Normal);
  return 0;
}

}  // namespace

void AddHelpCommand(Cli& cli) {
  // words is shared between the option, which fills it while parsing, and the callback, which
  // reads it when the command runs; app is captured by reference and must outlive the run.
  auto words = std::make_shared<std::vector<std::string>>();
  CLI::App& app = cli.app();
  auto* help =
      cli.Add("help", "print the help of hartdd, or of the command named (hartdd help dataset new)",
              [words, &app] { return HelpCommand(app, *words); });
  help->add_option("command", *words, "the command, with its parent's name first if it has one");
}

}  // namespace hartdd
