/*
 * Decides which component library file to use by trying a fixed list of rules in turn.
 * FindComponent returns the first match together with its rule and the place it looked, and
 * RuleText turns that into words for messages.
 */
#include "engine/component_search.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "engine/engine.h"
#include "host/registry_file.h"

namespace engine {

namespace {

namespace fs = std::filesystem;

// The DDDataModel class: the registry records its library under this key.
constexpr const char* kModelServerKey =
    "CLSID\\{87C242F9-DFE2-46F2-9A62-18959DA9D7BA}\\InprocServer32";

// An empty path, or one whose check fails, counts as absent instead of throwing.
bool IsFile(const std::string& path) {
  std::error_code ec;
  return !path.empty() && fs::is_regular_file(path, ec);
}

// An unreadable registry, a missing key or a recorded file that is not present all give nullopt,
// so the search goes on.
std::optional<std::string> FromRegistry(const std::string& registry) {
  std::string error;
  const auto entries = host::registry::Load(registry, &error);
  if (!entries) return std::nullopt;
  auto file = host::registry::Value(*entries, kModelServerKey);
  if (!file || !IsFile(*file)) return std::nullopt;
  return file;
}

// The running program's folder.
std::string ProgramFolder() {
  std::error_code ec;
  // Works only where that link exists; otherwise the folder is empty and the installed-tree rule
  // is skipped.
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : exe.parent_path().string();
}

}  // namespace

FoundComponent FindComponent(const std::optional<std::string>& given) {
  // A given path is returned even when empty or absent on disk; loading reports the problem.
  if (given) return {*given, ComponentRule::Given, ""};
  if (const char* p = std::getenv("HARTDD_COMPONENT"); p && *p) {
    return {p, ComponentRule::Environment, ""};
  }
  const std::string registry = host::registry::DefaultPath();
  if (auto file = FromRegistry(registry)) return {*file, ComponentRule::Registry, registry};
  const std::string folder = ProgramFolder();
  if (!folder.empty()) {
    // The parent of the program's folder, then lib/hartdd: a program in /opt/x/bin looks in
    // /opt/x/lib/hartdd.
    const std::string installed =
        (fs::path(folder).parent_path() / "lib" / "hartdd" / kComponentFileName).string();
    if (IsFile(installed)) return {installed, ComponentRule::InstallRelative, folder};
  }
#ifdef KTR_COMPONENT_DEFAULT_PATH
  if (IsFile(KTR_COMPONENT_DEFAULT_PATH)) {
    return {KTR_COMPONENT_DEFAULT_PATH, ComponentRule::BuildFolder, ""};
  }
#endif
  throw EngineError(
      std::string("cannot find the component ") + kComponentFileName +
      ": no --library, $HARTDD_COMPONENT not set, not registered in " + registry + ", not in " +
      (folder.empty() ? std::string("../lib/hartdd/ beside the program")
                      : (fs::path(folder).parent_path() / "lib" / "hartdd").string()) +
      ", and no build folder holds it");
}

std::string RuleText(const FoundComponent& found) {
  switch (found.rule) {
    case ComponentRule::Given:
      return "--library";
    case ComponentRule::Environment:
      return "$HARTDD_COMPONENT";
    case ComponentRule::Registry:
      return "the registry entry in " + found.where;
    case ComponentRule::InstallRelative:
      return "the installed tree (../lib/hartdd/ from " + found.where + ")";
    case ComponentRule::BuildFolder:
      return "the build folder";
  }
  return "";
}

}  // namespace engine
