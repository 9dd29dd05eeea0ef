// What every hartdd subcommand shares: the table of subcommands it adds itself to, the
// options several of them take, the loaded component, and the output helpers.
#pragma once

#include <CLI/CLI.hpp>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "cli/describe.h"
#include "engine/codec.h"
#include "engine/dataset.h"
#include "engine/engine.h"

namespace hartdd {

// A command-line mistake that CLI11 cannot see (an unknown item, a kind that does not fit).
class UsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr const char* kOnlineMode = "__QZV__OnlineMode";

// The exit statuses, the same for every subcommand (as --help and the manual page say).
inline constexpr int kExitDone = 0;
inline constexpr int kExitFailed = 1;  // refused or failed: input, data set, device or link
inline constexpr int kExitUsage = 2;   // the command line itself is wrong
extern const char* const kExitStatusHelp;

// The options every subcommand reads the same way, given before or after the subcommand.
struct GlobalOptions {
  std::string language = "en";  // of labels, texts and the tool's own words
  bool quiet = false;           // no progress, summaries or lists of changes
};
const GlobalOptions& Global();

// The tool's command line. Each subcommand file adds its subcommands with Add(), in the order
// the help lists them, and binds its options to state its `run` keeps.
class Cli {
 public:
  explicit Cli(CLI::App& app);
  CLI::App& app() { return app_; }
  // The component library every subcommand that loads it takes with --library.
  std::string& library() { return library_; }

  // A subcommand of `parent` (the tool itself when none) run by `run` when it is the one
  // parsed; its exit status is what `run` returns.
  CLI::App* Add(const std::string& name, const std::string& description, std::function<int()> run,
                CLI::App* parent = nullptr);
  // A subcommand that only groups others.
  CLI::App* AddGroup(const std::string& name, const std::string& description);

  // After every subcommand was added: the global options of the tool (--library, --lang,
  // --json, --quiet), and --lang and --quiet on each subcommand that has no option of its own
  // by that name.
  void AddGlobalOptions();
  // After parsing: the global options given before the subcommand passed on to it. Raises
  // UsageError for one it does not take.
  void PassGlobalOptions();

  // Runs the parsed subcommand; 2 when none was parsed.
  int Run() const;

 private:
  CLI::App& app_;
  std::string library_;
  std::string language_;
  bool json_ = false;
  std::vector<std::pair<CLI::App*, std::function<int()>>> runs_;
};

// ---------------------------------------------------------------- options several take

void AddLibrary(CLI::App* sub, std::string& library);
// --lang en|de|fr|kt (default from LC_ALL, LC_MESSAGES or LANG) for the texts of `what`.
void AddLanguage(CLI::App* sub, std::string& language, const std::string& what);
// --online 0|1|2: the online mode __QZV__OnlineMode to compute with.
void AddOnline(CLI::App* sub, std::optional<int>& online);
// "variable", "command", "menu", ...: the kinds --kind accepts.
CLI::Validator ItemKinds();
// --polling-address N.
void AddPollingAddress(CLI::App* sub, int& pollingAddress);
// --device ADDR and --polling-address N of upload, download and run.
void AddDeviceAddress(CLI::App* sub, std::string& address, int& pollingAddress, bool required);
engine::HartLinkOptions LinkOptions(int pollingAddress);

// ---------------------------------------------------------------- the engine with the component

struct Host {
  std::shared_ptr<engine::Component> component;
  std::unique_ptr<engine::Engine> engine;
};
Host Open(const std::string& library, bool registerItems = true);

// The values a computation starts from: a data set file, NAME=VALUE pairs, the online mode.
struct ValueOptions {
  std::string dataset;
  std::vector<std::string> sets;
  std::optional<int> online;
};
void ApplyValues(engine::Engine& e, const ValueOptions& v);

// Raise the refusal (exit status 1) for `name`, which no item of `kind` (any kind when none)
// is called, naming the nearest names there are.
[[noreturn]] void NoSuchItem(const engine::Engine& e, const std::string& name,
                             std::optional<std::int32_t> kind);
// Raises NoSuchItem unless `name` is a variable of the device.
void RequireVariable(const engine::Engine& e, const std::string& name);

// ---------------------------------------------------------------- output

// A value as JSON text, "(no value)" (in the run's language) for an empty one.
std::string Shown(const host::Variant& v);
void PrintJson(const Json& j);

}  // namespace hartdd
