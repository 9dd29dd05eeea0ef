/*
 * Finds which variables carry the configuration and compares two value maps over a chosen set of
 * names. ConfigurationVariables releases the write protection and walks the offline and online
 * menu trees to collect them. It changes engine values only while a KeepValues guard is alive, so
 * every value is back as before when it returns. Compare only reads.
 */
#include "engine/compare.h"

#include "engine/dataset.h"
#include "engine/tree.h"

namespace engine {

namespace {

constexpr const char* kOnlineMode = "__QZV__OnlineMode";
// The transmitter's write protection, and the data set's copy of it.
constexpr const char* kLocks[] = {"write_protect", "__QZVsingleStorage_write_protect_offline"};

// The variables a menu lists directly.
std::set<std::string> Listed(Engine& e, const std::string& menu) {
  // Only the menu's direct entries that reference a variable count; nested menus are not followed,
  // and a menu without items gives an empty set.
  std::set<std::string> out;
  const auto m = e.DescribeMenu(menu);
  if (!m->items) return out;
  for (const auto& item : m->items->items) {
    if (item->ref && item->ref->Kind() == host::kVariableKind) out.insert(item->ref->Name());
  }
  return out;
}

// Visits the whole tree, children of invalid or read-only nodes included, so an editable variable
// below them is still collected.
void Editable(const TreeNode& node, std::set<std::string>& out) {
  if (node.kind == host::kVariableKind && node.valid && !node.readOnly) out.insert(node.name);
  for (const auto& c : node.children) Editable(c, out);
}

bool IsMenu(const Engine& e, const std::string& name) {
  for (const auto& item : e.Items()) {
    if (item.kind == host::kMenuKind && item.name == name) return true;
  }
  return false;
}

// Puts the engine's values back as they were when constructed.
class KeepValues {
 public:
  explicit KeepValues(Engine& e) : e_(e), saved_(e.Values()) {}
  // Clears the names that appeared since construction, then writes back every saved value, so
  // added, changed and cleared values all end as they were.
  ~KeepValues() {
    std::vector<std::string> added;
    for (const auto& [name, v] : e_.Values()) {
      if (!saved_.count(name)) added.push_back(name);
    }
    for (const auto& name : added) e_.ClearValue(name);
    for (const auto& [name, v] : saved_) e_.SetValue(name, v);
  }
  KeepValues(const KeepValues&) = delete;
  KeepValues& operator=(const KeepValues&) = delete;

 private:
  Engine& e_;
  std::map<std::string, Variant> saved_;
};

}  // namespace

std::set<std::string> ConfigurationVariables(Engine& e) {
  KeepValues keep(e);
  for (const char* lock : kLocks) {
    if (IsVariable(e, lock)) e.SetValue(lock, Variant(std::int32_t{0}));
  }
  std::set<std::string> candidates = Listed(e, "download_variables");
  for (std::int32_t mode : {0, 1}) {
    const char* root = mode == 0 ? "root_menu_OFFLINE" : "root_menu_ONLINE";
    if (!IsMenu(e, root)) continue;
    // The mode is set before the tree is built, so MenuTree sees the offline or online state being
    // walked; a root menu the device lacks is skipped.
    e.SetValue(kOnlineMode, Variant(mode));
    Editable(MenuTree(e, root, "en"), candidates);
  }
  // Only candidates the upload list also names are kept, so an editable variable the transmitter
  // does not report is dropped.
  const std::set<std::string> held = Listed(e, "upload_variables");
  std::set<std::string> out;
  for (const auto& name : candidates) {
    if (held.count(name)) out.insert(name);
  }
  return out;
}

std::vector<Difference> Compare(const Engine& e, const std::map<std::string, Variant>& a,
                                const std::map<std::string, Variant>& b,
                                const std::set<std::string>& names) {
  auto held = [](const std::map<std::string, Variant>& values, const std::string& name) {
    const auto it = values.find(name);
    return it == values.end() || it->second.IsEmpty() ? std::nullopt
                                                      : std::optional<Variant>(it->second);
  };
  std::vector<Difference> out;
  for (const auto& name : VariableNames(e)) {
    if (!names.count(name)) continue;
    Difference d{name, held(a, name), held(b, name)};
    if (!d.a && !d.b) continue;
    // SameValue compares numbers as doubles, so Int32 5 and Float 5 match, and NaN matches NaN.
    if (d.a && d.b && SameValue(*d.a, *d.b)) continue;
    out.push_back(std::move(d));
  }
  return out;
}

}  // namespace engine
