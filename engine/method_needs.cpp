/*
 * Decides whether a method needs a connected transmitter by comparing which methods the menus
 * offer with the online mode set to 1 and to 0. It also names by hand the methods that reset the
 * configuration.
 */
#include "engine/method_needs.h"

#include <set>

#include "engine/temporarily.h"

namespace engine {

namespace {

constexpr const char* kOnlineMode = "__QZV__OnlineMode";

// The methods any menu shows with `__QZV__OnlineMode` at `mode`.
std::set<std::string> MenuMethods(Engine& engine, std::int32_t mode) {
  // The menus are described while the online mode holds `mode`, so their conditions see that
  // value.
  Temporarily set(engine, kOnlineMode, Variant(mode));
  std::set<std::string> out;
  for (const auto& item : engine.Items()) {
    if (item.kind != host::kMenuKind) continue;
    const auto menu = engine.DescribeMenu(item.name);
    if (!menu->items) continue;
    for (const auto& entry : menu->items->items) {
      if (entry->ref && entry->ref->Kind() == host::kMethodKind) out.insert(entry->ref->Name());
    }
  }
  return out;
}

}  // namespace

bool NeedsDevice(Engine& engine, const std::string& method) {
  auto& diagnostics = engine.Diagnostics();
  // Diagnostics raised while the menus are described are dropped afterwards by cutting the list
  // back to its earlier length.
  const std::size_t keep = diagnostics.size();
  QuietRecording quiet(engine.Recording());
  // A method offered both online and offline, or only offline, needs no device.
  const bool needs =
      MenuMethods(engine, 1).count(method) != 0 && MenuMethods(engine, 0).count(method) == 0;
  diagnostics.resize(keep);
  return needs;
}

bool ResetsConfiguration(const std::string& method) { return method == "Method_Preset"; }

}  // namespace engine
