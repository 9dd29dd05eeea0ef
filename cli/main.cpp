// hartdd: a host for the KTR520 device-description component on top of the reference engine.
// It owns the command line, the output and the files; everything else is the engine's. Each
// subcommand lives in its own file of cli/commands/ and adds itself here, in the order the help
// lists them; what they share is in cli/common.h.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

#include "cli/common.h"
#include "cli/messages.h"
#include "cli/parse_errors.h"
#include "cli/style.h"

namespace hartdd {

// The exit status once everything printed has reached the standard output: a write that failed
// (a full disk, /dev/full) makes the run fail with one line on stderr, whatever it did before.
int Finish(int status) {
  std::cout.flush();
  const bool failed = !std::cout.good();
  const bool flushed = std::fflush(stdout) == 0;
  // The reason of the last write that failed: later writes to the same output failed alike.
  const int err = errno;
  if (!failed && flushed && !std::ferror(stdout)) return status;
  // A reader that went away ends hartdd with SIGPIPE, unless the command chose to outlive it
  // (hartdd device): then its going is no failure.
  if (err == EPIPE) return status;
  std::cerr << "hartdd: cannot write standard output: "
            << (err != 0 ? std::strerror(err) : "write error") << "\n";
  return status == 0 ? 1 : status;
}

void AddRegisterCommands(Cli& cli);  // register, unregister
void AddInfoCommand(Cli& cli);
void AddItemsCommand(Cli& cli);
void AddDescribeCommand(Cli& cli);
void AddTreeCommand(Cli& cli);
void AddDatasetCommands(Cli& cli);  // dataset new, dataset put
void AddGetCommand(Cli& cli);
void AddSetCommand(Cli& cli);
void AddTransferCommands(Cli& cli);  // upload, download
void AddDiffCommand(Cli& cli);
void AddReportCommand(Cli& cli);
void AddRunCommand(Cli& cli);
void AddScanCommand(Cli& cli);
void AddDeviceCommand(Cli& cli);
void AddServeCommand(Cli& cli);
void AddVersionFlag(Cli& cli);
void AddManualFlags(Cli& cli);  // --manual-page, --bash-completion (hidden, for the build)
void AddHelpCommand(Cli& cli);

namespace {

// The language of a message about the command line itself: a valid --lang anywhere in it, the
// environment's otherwise.
std::string LanguageOfArguments(int argc, char** argv) {
  std::string language = LanguageFromEnvironment();
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    std::string value;
    if (word == "--lang" && i + 1 < argc) value = argv[i + 1];
    if (word.rfind("--lang=", 0) == 0) value = word.substr(7);
    for (const auto& known : Languages()) {
      if (value == known) language = value;
    }
  }
  return language;
}

}  // namespace
}  // namespace hartdd

int main(int argc, char** argv) {
  CLI::App app{
      "hartdd: a host for the KTR520 device-description component (QZVQMV_H11ca0102): "
      "registration, device information, item descriptions, menu trees, offline data sets, "
      "upload and download, methods, scanning a line for transmitters, and the simulated "
      "transmitter.",
      "hartdd"};
  app.require_subcommand(1);
  app.footer(std::string(hartdd::kExitStatusHelp) + "\n");
  app.set_help_all_flag("--help-all", "show the help of every subcommand");

  hartdd::Cli cli(app);
  hartdd::AddVersionFlag(cli);
  hartdd::AddManualFlags(cli);
  for (auto* add : {
           &hartdd::AddRegisterCommands,
           &hartdd::AddInfoCommand,
           &hartdd::AddItemsCommand,
           &hartdd::AddDescribeCommand,
           &hartdd::AddTreeCommand,
           &hartdd::AddDatasetCommands,
           &hartdd::AddGetCommand,
           &hartdd::AddSetCommand,
           &hartdd::AddTransferCommands,
           &hartdd::AddDiffCommand,
           &hartdd::AddReportCommand,
           &hartdd::AddRunCommand,
           &hartdd::AddScanCommand,
           &hartdd::AddDeviceCommand,
           &hartdd::AddServeCommand,
           &hartdd::AddHelpCommand,
       }) {
    add(cli);
  }
  cli.AddGlobalOptions();

  // hartdd alone prints its usage, as --help does.
  if (argc <= 1) {
    std::cout << app.help();
    return hartdd::Finish(hartdd::kExitDone);
  }

  hartdd::SetLanguage(hartdd::LanguageOfArguments(argc, argv));
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // --help, --help-all, --version, and the manual page and completion already printed.
    if (e.get_exit_code() == 0) return hartdd::Finish(app.exit(e));
    // One line: what was wrong, in the tool's words, with the usage of the command.
    std::string what =
        hartdd::ExplainParseError(app, e, std::vector<std::string>(argv + 1, argv + argc));
    std::replace(what.begin(), what.end(), '\n', ' ');
    hartdd::PrintError(what);
    return hartdd::kExitUsage;
  }

  int status = hartdd::kExitFailed;
  try {
    cli.PassGlobalOptions();
    status = cli.Run();
  } catch (const hartdd::UsageError& e) {
    hartdd::PrintError(e.what());
    status = hartdd::kExitUsage;
  } catch (const std::exception& e) {
    hartdd::PrintError(hartdd::Said(e));
    status = hartdd::kExitFailed;
  }
  return hartdd::Finish(status);
}
