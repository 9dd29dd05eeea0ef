// Where a host finds the component library when it is not told which file to load. The rules,
// in order: the path the user gave, $HARTDD_COMPONENT, the registry entry `register` wrote, the
// installed tree (../lib/hartdd/ from the running program), the build folder of this tree.
#pragma once

#include <optional>
#include <string>

namespace engine {

// The component's file name.
inline constexpr const char* kComponentFileName = "QZVQMV_H11ca0102.so";

enum class ComponentRule {
  Given,            // the path the user gave (hartdd's --library)
  Environment,      // $HARTDD_COMPONENT
  Registry,         // the DDDataModel class's library in the registry file
  InstallRelative,  // ../lib/hartdd/ from the running program
  BuildFolder,      // the library built with this tree, for a developer's build
};

struct FoundComponent {
  std::string path;
  ComponentRule rule;
  // Where the rule looked: the registry file, the program's folder; empty for the others.
  std::string where;
};

// The first rule that names a file: a given path and $HARTDD_COMPONENT are taken as they are
// (loading reports what is wrong with them); the registry entry, the installed tree and the
// build folder count only where the file exists. An unreadable or malformed registry file is
// passed over. Raises EngineError naming the places looked at when no rule finds a file.
FoundComponent FindComponent(const std::optional<std::string>& given = std::nullopt);

// "$HARTDD_COMPONENT", "the registry entry in /home/u/.local/share/hartdd/registry", ...
std::string RuleText(const FoundComponent& found);

}  // namespace engine
