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

  // Runs the parsed subcommand; 2 when none was parsed.
  int Run() const;

 private:
  CLI::App& app_;
  std::string library_;
  std::vector<std::pair<CLI::App*, std::function<int()>>> runs_;
};

// ---------------------------------------------------------------- options several take

void AddLibrary(CLI::App* sub, std::string& library);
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

// ---------------------------------------------------------------- output

// A value as JSON text, "(no value)" for an empty one.
std::string Shown(const host::Variant& v);
void PrintJson(const Json& j);

}  // namespace hartdd
