// hartdd --version: the tool, the engine library it runs with, the component the search finds
// (its own file version) and the version of the host interfaces.
#include "engine/version.h"

#include <sstream>

#include "cli/common.h"
#include "engine/component_search.h"
#include "host/interface_version.h"

namespace hartdd {

namespace {

std::string Trimmed(std::string s) {
  const auto first = s.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : s.substr(first);
}

std::string VersionText() {
  std::ostringstream out;
  out << "hartdd " << HARTDD_VERSION << "\n"
      << "engine " << engine::Version() << " (libhartdd-engine.so." << engine::AbiVersion()
      << ")\n";
  // The component is looked for as every subcommand does; --version works without it.
  try {
    const engine::FoundComponent found = engine::FindComponent();
    auto c = engine::Component::LoadFile(found.path);
    std::string version;
    c->info().GetLocalVersion(&version);
    out << "component " << Trimmed(version) << " (" << c->path() << ", found by "
        << engine::RuleText(found) << ")\n";
  } catch (const std::exception& e) {
    out << "component not loaded: " << e.what() << "\n";
  }
  out << "interface " << host::kInterfaceVersion;
  return out.str();
}

}  // namespace

void AddVersionFlag(Cli& cli) {
  cli.app().set_version_flag(
      "--version", VersionText,
      "print the versions of hartdd, the engine library, the component it finds and the host "
      "interfaces, then exit");
}

}  // namespace hartdd
