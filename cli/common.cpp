#include "cli/common.h"

#include <iostream>

#include "engine/component_search.h"
#include "engine/texts.h"
#include "engine/values.h"

namespace hartdd {

namespace {
// How the library of the running subcommand was found.
engine::FoundComponent gFound{"", engine::ComponentRule::Given, ""};
}  // namespace

const engine::FoundComponent& FoundLibrary() { return gFound; }

Cli::Cli(CLI::App& app) : app_(app) {}

CLI::App* Cli::Add(const std::string& name, const std::string& description,
                   std::function<int()> run, CLI::App* parent) {
  CLI::App* sub = (parent ? parent : &app_)->add_subcommand(name, description);
  runs_.emplace_back(sub, std::move(run));
  return sub;
}

CLI::App* Cli::AddGroup(const std::string& name, const std::string& description) {
  CLI::App* sub = app_.add_subcommand(name, description);
  sub->require_subcommand(1);
  return sub;
}

int Cli::Run() const {
  for (const auto& [sub, run] : runs_) {
    if (!sub->parsed()) continue;
    // A subcommand that loads the component: --library as given, else the search's find. The
    // subcommands read the library through the reference library() gave them.
    if (const CLI::Option* given = sub->get_option_no_throw("--library")) {
      gFound = engine::FindComponent(given->count() > 0 ? std::optional(library_) : std::nullopt);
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
  link.pollingAddress = static_cast<std::uint8_t>(pollingAddress);
  return link;
}

Host Open(const std::string& library, bool registerItems) {
  Host h;
  h.component = engine::Component::LoadFile(library);
  h.engine = std::make_unique<engine::Engine>(h.component);
  if (registerItems) h.engine->Register();
  return h;
}

void ApplyValues(engine::Engine& e, const ValueOptions& v) {
  if (!v.dataset.empty()) engine::LoadDataSet(e, v.dataset);
  if (v.online) e.SetValue(kOnlineMode, host::Variant(static_cast<std::int32_t>(*v.online)));
  for (const auto& text : v.sets) {
    auto [name, value] = engine::SplitAssignment(text);
    e.SetValue(name, engine::ValueForVariable(e, name, engine::ValueFromText(e, name, value)));
  }
}

std::string Shown(const host::Variant& v) {
  return v.IsEmpty() ? std::string("(no value)") : engine::ValueToJson(v).dump();
}

void PrintJson(const Json& j) { std::cout << j.dump(2) << "\n"; }

}  // namespace hartdd
