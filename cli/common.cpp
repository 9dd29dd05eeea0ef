/*
 * Builds and drives the tool's CLI11 command line. Subcommand files register through Cli::Add,
 * which records one run callback per subcommand. AddGlobalOptions must follow all of them, since
 * it walks the leaf subcommands to give each --lang and --quiet. After parsing, PassGlobalOptions
 * copies options given before the subcommand onto the parsed leaf and fixes the run's language.
 * Run then resolves the component library and calls the parsed subcommand's callback. The
 * file-scope gGlobal and gFound keep what these steps decide, read later through Global() and
 * FoundLibrary(); the remaining functions build shared options, load the engine, apply starting
 * values and raise the not-found refusal.
 */
#include "cli/common.h"

#include <iostream>

#include "cli/messages.h"
#include "cli/near_names.h"
#include "engine/component_search.h"
#include "engine/texts.h"
#include "engine/values.h"
#include "hart/quoted.h"

namespace hartdd {

namespace {
// How the library of the running subcommand was found.
engine::FoundComponent gFound{"", engine::ComponentRule::Given, ""};
// Bound directly by the --lang and --quiet options that leaves get from AddGlobalOptions, so
// parsing any subcommand can write here.
GlobalOptions gGlobal;

// Every subcommand that runs (those with no subcommands of their own).
std::vector<CLI::App*> Leaves(CLI::App& app) {
  std::vector<CLI::App*> out;
  // The always-true filter lists every subcommand, parsed or not, because this runs before
  // parsing, when nothing is parsed yet.
  for (CLI::App* sub : app.get_subcommands([](const CLI::App*) { return true; })) {
    const auto below = Leaves(*sub);
    if (below.empty()) {
      out.push_back(sub);
    } else {
      out.insert(out.end(), below.begin(), below.end());
    }
  }
  return out;
}

// The subcommand that runs this time.
CLI::App* ParsedLeaf(CLI::App& app) {
  // Without a filter get_subcommands lists only the parsed subcommands; the first is followed
  // down, so the deepest parsed app is returned, or the tool itself when none was parsed.
  for (CLI::App* sub : app.get_subcommands()) return ParsedLeaf(*sub);
  return &app;
}
}  // namespace

const char* const kExitStatusHelp =
    "Exit status: 0 done; 1 refused or failed (a value, name or file refused, a data set that "
    "cannot be read, a transmitter or link that failed; for diff: the two differ); 2 usage "
    "error (unknown command or option, an argument missing or not expected, an option value "
    "out of its choices); 128 + N stopped by signal N (130 SIGINT, 143 SIGTERM, 129 SIGHUP).";

const GlobalOptions& Global() { return gGlobal; }

const engine::FoundComponent& FoundLibrary() { return gFound; }

Cli::Cli(CLI::App& app) : app_(app) {}

CLI::App* Cli::Add(const std::string& name, const std::string& description,
                   std::function<int()> run, CLI::App* parent) {
  CLI::App* sub = (parent ? parent : &app_)->add_subcommand(name, description);
  // Each subcommand's help ends with the shared exit-status text.
  sub->footer(std::string(kExitStatusHelp) + "\n");
  runs_.emplace_back(sub, std::move(run));
  return sub;
}

CLI::App* Cli::AddGroup(const std::string& name, const std::string& description) {
  CLI::App* sub = app_.add_subcommand(name, description);
  // CLI11 demands exactly one subcommand of a group, and no run callback is recorded for the group
  // itself, so Run only ever calls what sits below it.
  sub->require_subcommand(1);
  sub->footer(std::string(kExitStatusHelp) + "\n");
  return sub;
}

void Cli::AddGlobalOptions() {
  // The environment's language is both the default bound to gGlobal and the fallback kept in
  // language_ for PassGlobalOptions, which uses it when --lang was never given.
  gGlobal.language = LanguageFromEnvironment();
  language_ = gGlobal.language;
  const std::string group = "Global options (before or after the command)";
  AddLibrary(&app_, library_);
  app_.get_option("--library")->group(group);
  AddLanguage(&app_, language_, "labels, texts and messages");
  app_.get_option("--lang")->group(group);
  app_.add_flag("--json", json_, "print JSON, for the commands that can")->group(group);
  app_.add_flag("--quiet", gGlobal.quiet,
                "print only what was asked for and errors: no progress, summaries or lists of "
                "changes")
      ->group(group);
  // Leaves that bind their own --lang or --quiet keep them; the rest bind straight into gGlobal,
  // so these options also work after the subcommand.
  for (CLI::App* sub : Leaves(app_)) {
    if (sub->get_option_no_throw("--lang") == nullptr) {
      AddLanguage(sub, gGlobal.language, "messages");
    }
    if (sub->get_option_no_throw("--quiet") == nullptr) {
      sub->add_flag("--quiet", gGlobal.quiet, app_.get_option("--quiet")->get_description());
    }
  }
}

void Cli::PassGlobalOptions() {
  CLI::App* leaf = ParsedLeaf(app_);
  // Nothing was parsed below the tool, so there is no leaf to pass options to.
  if (leaf == &app_) return;
  const std::string path = leaf->get_name();
  for (const char* name : {"--library", "--lang", "--json", "--quiet"}) {
    const CLI::Option* given = app_.get_option(name);
    CLI::Option* own = leaf->get_option_no_throw(name);
    // The language goes on also when only the environment chose it.
    const bool passed = given->count() > 0 || std::string(name) == "--lang";
    if (!passed) continue;
    if (own == nullptr) {
      throw UsageError(Say("%s does not take %s", {leaf->get_name(), name}));
    }
    if (own->count() > 0) continue;  // given after the subcommand: that one counts
    if (std::string(name) == "--json" || std::string(name) == "--quiet") {
      // A flag is set by adding a "true" result; --library takes the tool's value, and --lang
      // takes the tool's value or, when it was not given, the environment's language.
      own->add_result("true");
    } else {
      own->add_result(given->count() > 0 ? given->as<std::string>() : language_);
    }
    // Parsing has already finished, so the callback is run by hand to push the added result into
    // the leaf's bound variable.
    own->run_callback();
  }
  // --lang is always treated as passed, so a leaf without its own --lang has already thrown at the
  // UsageError above; here the leaf's value becomes the run's language.
  const CLI::Option* lang = leaf->get_option("--lang");
  gGlobal.language = lang->count() > 0 ? lang->as<std::string>() : language_;
  SetLanguage(gGlobal.language);
}

int Cli::Run() const {
  // The first parsed subcommand with a recorded callback runs; when there is none, the result is
  // 2, the usage status.
  for (const auto& [sub, run] : runs_) {
    if (!sub->parsed()) continue;
    // A subcommand that loads the component: --library as given, else the search's find. The
    // subcommands read the library through the reference library() gave them.
    if (const CLI::Option* given = sub->get_option_no_throw("--library")) {
      // --library counts as named whether it was given on the tool or on the subcommand; only then
      // is library_ handed to the search.
      const bool named = given->count() > 0 || app_.get_option("--library")->count() > 0;
      gFound = engine::FindComponent(named ? std::optional(library_) : std::nullopt);
      const_cast<std::string&>(library_) = gFound.path;
    }
    return run();
  }
  return 2;
}

void AddLibrary(CLI::App* sub, std::string& library) {
  sub->add_option("--library", library,
                  "component library to load (default: $HARTDD_COMPONENT, else the one "
                  "registered with hartdd register, else ../lib/hartdd/ beside hartdd, else "
                  "the one built with hartdd; hartdd info says which)");
}

void AddLanguage(CLI::App* sub, std::string& language, const std::string& what) {
  // CLI::IsMember rejects any value not in Languages(), and CLI11 reports that as a command-line
  // error.
  sub->add_option("--lang", language,
                  "language of the " + what +
                      ": en, de, fr or kt (default from LC_ALL, LC_MESSAGES or LANG: de_DE.UTF-8 "
                      "is de; en otherwise)")
      ->check(CLI::IsMember(Languages()));
}

void AddOnline(CLI::App* sub, std::optional<int>& online) {
  sub->add_option("--online", online,
                  "0|1|2: the online mode __QZV__OnlineMode to compute with (0 offline, 1 "
                  "online, 2 online service)")
      ->check(CLI::Range(0, 2));
}

CLI::Validator ItemKinds() {
  return CLI::IsMember(
      {"variable", "command", "menu", "method", "relation", "array", "collection"});
}

void AddPollingAddress(CLI::App* sub, int& pollingAddress) {
  sub->add_option("--polling-address", pollingAddress,
                  "N: the transmitter's polling address, where command 0 looks for it "
                  "(0 to 63, default 0; a download that writes polling_address changes it)")
      ->check(CLI::Range(0, 63));
}

void AddDeviceAddress(CLI::App* sub, std::string& address, int& pollingAddress, bool required) {
  auto* o = sub->add_option("--device", address,
                            "ADDR: sim (the simulated transmitter in process), sim:STATEFILE "
                            "(its state kept in STATEFILE between runs), hart-ip://HOST:PORT "
                            "or hart-ip-udp://HOST:PORT (HART-IP over TCP or UDP)");
  if (required) o->required();
  AddPollingAddress(sub, pollingAddress);
}

engine::HartLinkOptions LinkOptions(int pollingAddress) {
  engine::HartLinkOptions link;
  // The one-byte narrowing keeps the value intact for the 0 to 63 that --polling-address accepts.
  link.pollingAddress = static_cast<std::uint8_t>(pollingAddress);
  return link;
}

Host Open(const std::string& library, bool registerItems) {
  Host h;
  // Host keeps the component alongside the engine built from it; items are registered unless the
  // caller asks for an engine without them.
  h.component = engine::Component::LoadFile(library);
  h.engine = std::make_unique<engine::Engine>(h.component);
  if (registerItems) h.engine->Register();
  return h;
}

void ApplyValues(engine::Engine& e, const ValueOptions& v) {
  // The order sets precedence: the data set loads first, then the online mode, then each
  // NAME=VALUE in turn, so a pair overrides the data set's value for the same variable, and of two
  // pairs for one name the later wins.
  if (!v.dataset.empty()) engine::LoadDataSet(e, v.dataset);
  if (v.online) e.SetValue(kOnlineMode, host::Variant(static_cast<std::int32_t>(*v.online)));
  for (const auto& text : v.sets) {
    auto [name, value] = engine::SplitAssignment(text);
    RequireVariable(e, name);
    // RequireVariable throws first for an unknown name; otherwise the text is parsed for the
    // variable and then fitted to it before being set.
    e.SetValue(name, engine::ValueForVariable(e, name, engine::ValueFromText(e, name, value)));
  }
}

void NoSuchItem(const engine::Engine& e, const std::string& name,
                std::optional<std::int32_t> kind) {
  std::vector<std::string> names;
  for (const auto& item : e.Items()) {
    // Suggestion candidates are the names of items of the asked kind only, or of all items when no
    // kind is given.
    if (!kind || item.kind == *kind) names.push_back(item.name);
  }
  const std::string shown = hart::ShownName(name);
  std::string what;
  if (!kind) {
    what = Say("no item is named %s", {shown});
  } else if (*kind == host::kVariableKind) {
    what = Say("no variable is named %s", {shown});
  } else if (*kind == host::kMethodKind) {
    what = Say("no method is named %s", {shown});
  } else if (*kind == host::kMenuKind) {
    what = Say("no menu is named %s", {shown});
  } else {
    what = Say("no %s is named %s", {KindName(*kind), shown});
  }
  throw std::runtime_error(what + DidYouMean(NearNames(name, names)));
}

void RequireVariable(const engine::Engine& e, const std::string& name) {
  if (!engine::IsVariable(e, name)) NoSuchItem(e, name, host::kVariableKind);
}

std::string Shown(const host::Variant& v) {
  return v.IsEmpty() ? Say("(no value)") : engine::ValueToJson(v).dump();
}

// Two-space indented JSON followed by a newline.
void PrintJson(const Json& j) { std::cout << j.dump(2) << "\n"; }

}  // namespace hartdd
