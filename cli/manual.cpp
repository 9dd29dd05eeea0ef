// The manual page and the bash completion of hartdd, generated from the same help texts that
// --help prints, so they list exactly the subcommands and options there are. The build runs
// `hartdd --manual-page` and `hartdd --bash-completion` (hidden options) to write them.
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/common.h"
#include "engine/version.h"

namespace hartdd {

namespace {

// The filter accepts every subcommand, so none is left out of the manual page or the completion
// script.
std::vector<const CLI::App*> Subcommands(const CLI::App& app) {
  return app.get_subcommands([](const CLI::App*) { return true; });
}

// Keeps only options with a non-empty group, so options moved to group "" never reach the manual
// page or the completion. This covers the two flags AddManualFlags adds.
std::vector<const CLI::Option*> Options(const CLI::App& app) {
  return app.get_options([](const CLI::Option* o) { return !o->get_group().empty(); });
}

// Flags expect at most zero items, so they count as taking no value. Any option or positional that
// accepts at least one item counts as taking one.
bool TakesValue(const CLI::Option& o) { return o.get_items_expected_max() != 0; }

// Text for roff: backslashes and dashes escaped, no line starting with a control character.
std::string Roff(const std::string& text) {
  std::string out;
  for (char c : text) {
    // A literal backslash becomes \e, roff's printable backslash, so it is not read as the start
    // of an escape.
    if (c == '\\') {
      out += "\\e";
    } else if (c == '-') {
      // Escaped dashes print as a real hyphen-minus, so an option such as --help can be copied
      // from the rendered page and typed as shown.
      out += "\\-";
    } else {
      out += c;
    }
    // After each newline a zero-width \& follows, so the next line of a multi-line description
    // cannot begin with . or ' and be taken as a roff request.
    if (c == '\n') out += "\\&";
  }
  // The first line has no newline before it, so it is guarded here instead: ".x" becomes "\&.x".
  if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out = "\\&" + out;
  return out;
}

// Short names come first, then long names, all bold and comma-separated, then the value's type
// name in italics. For example, -o and --output with type name FILE give \fB\-o\fR,
// \fB\-\-output\fR \fIFILE\fR.
std::string OptionNames(const CLI::Option& o) {
  std::string names;
  for (const auto& s : o.get_snames())
    names += (names.empty() ? "" : ", ") + ("\\fB\\-" + s + "\\fR");
  for (const auto& l : o.get_lnames()) {
    names += (names.empty() ? "" : ", ") + ("\\fB\\-\\-" + Roff(l) + "\\fR");
  }
  if (TakesValue(o)) names += " \\fI" + Roff(o.get_type_name()) + "\\fR";
  return names;
}

// Writes one subsection per command, then recurses with the path extended by each subcommand's
// name. Nested commands therefore appear depth-first under their full path, such as "hartdd A B".
void ManCommand(std::ostream& out, const CLI::App& app, const std::string& path) {
  const auto subs = Subcommands(app);
  std::string synopsis = path;
  for (const auto* o : Options(app)) {
    if (o->get_positional()) {
      // A positional shows as its italic name, with "..." when it accepts more than one item. It
      // is bracketed unless it is required.
      const std::string name = "\\fI" + Roff(o->get_name(true)) + "\\fR" +
                               (o->get_items_expected_max() > 1 ? "..." : "");
      synopsis += " " + (o->get_required() ? name : "[" + name + "]");
    }
  }
  // COMMAND is appended once, after the positionals, when this command has subcommands.
  if (!subs.empty()) synopsis += " \\fICOMMAND\\fR";
  out << ".SS \"" << synopsis << "\"\n" << Roff(app.get_description()) << "\n";
  for (const auto* o : Options(app)) {
    // Positionals are listed by name only. "(required)" is added just for named options, because a
    // required positional already shows unbracketed in the synopsis.
    out << ".TP\n"
        << (o->get_positional() ? "\\fI" + Roff(o->get_name(true)) + "\\fR" : OptionNames(*o))
        << "\n"
        << Roff(o->get_description())
        << (o->get_required() && !o->get_positional() ? " (required)" : "") << "\n";
  }
  for (const auto* sub : subs) ManCommand(out, *sub, path + " " + sub->get_name());
}

// The generated OPTIONS and COMMANDS sections sit between hand-written NAME, SYNOPSIS, ENVIRONMENT
// and FILES text. Those fixed parts do not follow changes to the options and must be edited here.
std::string ManualPage(const CLI::App& app) {
  std::ostringstream out;
  out << ".\\\" The hartdd manual, generated from its help texts (hartdd --manual-page).\n"
      << ".TH HARTDD 1 \"\" \"hartdd " << HARTDD_VERSION << "\" \"User Commands\"\n"
      << ".SH NAME\nhartdd \\- host of the KTR520 device-description component\n"
      << ".SH SYNOPSIS\n.B hartdd\n\\fICOMMAND\\fR [\\fIARGUMENTS\\fR] [\\fIOPTIONS\\fR]\n.br\n"
      << ".B hartdd\n\\fB\\-\\-version\\fR | \\fB\\-\\-help\\fR | \\fB\\-\\-help\\-all\\fR\n"
      << ".SH DESCRIPTION\n"
      << Roff(app.get_description()) << "\n"
      << ".SH OPTIONS\n";
  for (const auto* o : Options(app)) {
    out << ".TP\n" << OptionNames(*o) << "\n" << Roff(o->get_description()) << "\n";
  }
  out << ".SH COMMANDS\nEach command also takes \\fB\\-\\-help\\fR.\n";
  for (const auto* sub : Subcommands(app)) ManCommand(out, *sub, "hartdd " + sub->get_name());
  out << ".SH ENVIRONMENT\n"
      << ".TP\n.B HARTDD_COMPONENT\nThe component library to load when \\fB\\-\\-library\\fR "
         "is not given.\n"
      << ".TP\n.B HARTDD_REGISTRY\nThe registry file (default "
         "\\fI$XDG_DATA_HOME/hartdd/registry\\fR, else "
         "\\fI~/.local/share/hartdd/registry\\fR).\n"
      << ".SH FILES\n.TP\n.I PREFIX/lib/hartdd/QZVQMV_H11ca0102.so\nThe component of an "
         "installed tree, found from the folder of \\fBhartdd\\fR (\\fIPREFIX/bin\\fR).\n"
      << ".SH EXIT STATUS\n"
      << Roff(kExitStatusHelp) << "\n";
  return out.str();
}

// bash: one case per command path with its words, and the options that take a file or value.
void CompletionCases(std::ostream& words, std::ostream& values, const CLI::App& app,
                     const std::string& path) {
  // The completion words for this path are its subcommand names, then each option's long and short
  // names, all separated by spaces.
  std::string list;
  for (const auto* sub : Subcommands(app)) list += sub->get_name() + " ";
  for (const auto* o : Options(app)) {
    for (const auto& l : o->get_lnames()) list += "--" + l + " ";
    for (const auto& s : o->get_snames()) list += "-" + s + " ";
    // Only the long names of value-taking named options become "path --name" patterns, matched
    // against the script's "$path $prev". At the root the path is empty, giving " --name", which
    // matches because the script also puts a space after an empty path.
    if (TakesValue(*o) && !o->get_positional()) {
      for (const auto& l : o->get_lnames()) values << "\"" << path << " --" << l << "\"|";
    }
  }
  if (!list.empty()) list.pop_back();
  // Any positional means the command takes free arguments, so the script offers file names as well
  // (files=1).
  bool positional = false;
  for (const auto* o : Options(app)) positional = positional || o->get_positional();
  words << "    \"" << path << "\") words=\"" << list << "\"; files=" << (positional ? 1 : 0)
        << " ;;\n";
  // The child path is space-joined with no leading space at the root, which is the same form the
  // script builds from the typed words.
  for (const auto* sub : Subcommands(app)) {
    CompletionCases(words, values, *sub,
                    path.empty() ? sub->get_name() : path + " " + sub->get_name());
  }
}

// The generated function first walks the typed words to find the deepest known command path. It
// then completes a file name right after a value-taking option. Otherwise it offers that path's
// words, plus file names where files=1.
std::string BashCompletion(const CLI::App& app) {
  std::ostringstream words, values, known;
  CompletionCases(words, values, app, "");
  std::string valueCases = values.str();
  // Drops the trailing | so that all value patterns form one case alternation.
  if (!valueCases.empty()) valueCases.pop_back();
  std::ostringstream out;
  out << "# bash completion for hartdd " << HARTDD_VERSION
      << ", generated from its help texts (hartdd --bash-completion).\n"
      << "_hartdd() {\n"
      << "  local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}\n"
      << "  local path=\"\" words=\"\" files=0 i w\n"
      << "  # The command path typed so far: the words that name a known command.\n"
      << "  for ((i = 1; i < COMP_CWORD; i++)); do\n"
      << "    w=${COMP_WORDS[i]}\n"
      << "    case \"${path:+$path }$w\" in\n";
  // Every command path, so a word counts only where it names a command.
  std::vector<std::pair<const CLI::App*, std::string>> todo{{&app, ""}};
  // Walks the whole command tree with an explicit stack. The visiting order does not matter,
  // because the paths only form one alternation.
  std::string paths;
  while (!todo.empty()) {
    auto [a, p] = todo.back();
    todo.pop_back();
    for (const auto* sub : Subcommands(*a)) {
      const std::string full = p.empty() ? sub->get_name() : p + " " + sub->get_name();
      paths += "\"" + full + "\"|";
      todo.emplace_back(sub, full);
    }
  }
  if (!paths.empty()) paths.pop_back();
  // A typed word extends the path only when path plus word is one of these paths. Options and
  // their values between command words are therefore skipped.
  out << "      " << paths << ") path=\"${path:+$path }$w\" ;;\n"
      << "    esac\n"
      << "  done\n"
      << "  # An option's value: a file name.\n"
      << "  case \"$path $prev\" in\n"
      << "    " << (valueCases.empty() ? "\"\"" : valueCases) << ")\n"
      << "      COMPREPLY=($(compgen -f -- \"$cur\")); return ;;\n"
      << "  esac\n"
      << "  case \"$path\" in\n"
      << words.str() << "  esac\n"
      << "  COMPREPLY=($(compgen -W \"$words\" -- \"$cur\"))\n"
      << "  if [ \"$files\" = 1 ] && [[ $cur != -* ]]; then\n"
      << "    COMPREPLY+=($(compgen -f -- \"$cur\"))\n"
      << "  fi\n"
      << "}\n"
      << "complete -o filenames -F _hartdd hartdd\n";
  return out.str();
}

}  // namespace

// Each flag prints its text to stdout and throws CLI::Success, so parsing ends with a success exit
// and no command runs. The text is built when the flag is parsed, so it reflects every option
// added to the app before parsing, including ones added after this call.
void AddManualFlags(Cli& cli) {
  CLI::App& app = cli.app();
  // Hidden (no group): build-time helpers, not part of the tool's interface.
  app.add_flag_callback("--manual-page",
                        [&app] {
                          std::cout << ManualPage(app);
                          throw CLI::Success();
                        })
      ->group("");
  app.add_flag_callback("--bash-completion",
                        [&app] {
                          std::cout << BashCompletion(app);
                          throw CLI::Success();
                        })
      ->group("");
}

}  // namespace hartdd
