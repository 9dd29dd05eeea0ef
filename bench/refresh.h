// What every measurement shares: the reference engine with all items registered and a
// realistic data set, the fresh objects the engine hands to a description, and one
// description through the component's data-model interface.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "engine/engine.h"

namespace ktrbench {

using host::Ptr;

// The item kinds in the order of a full refresh (the registration order).
struct KindInfo {
  std::int32_t kind;
  const char* label;
};
inline constexpr KindInfo kKinds[] = {{host::kVariableKind, "variables"},
                                      {host::kCommandKind, "commands"},
                                      {host::kMenuKind, "menus"},
                                      {host::kMethodKind, "methods"},
                                      {host::kRelationKind, "relations"},
                                      {host::kArrayKind, "arrays"},
                                      {host::kCollectionKind, "collections"}};
const char* KindLabel(std::int32_t kind);

// The object one description fills.
using Root =
    std::variant<Ptr<host::Variable>, Ptr<host::Command>, Ptr<host::Menu>, Ptr<host::MethodItem>,
                 Ptr<host::Relation>, Ptr<host::ArrayItem>, Ptr<host::CollectionItem>>;

// The built component loaded as any host loads it, with every item registered.
std::unique_ptr<engine::Engine> LoadEngine();

// Values for every variable, as a device in service would hold them: online, not write
// protected, two Pt100 sensors in degC, averaged PV, each enumeration on a value it offers and
// each number inside its range. Deterministic.
void LoadDataSet(engine::Engine& e);

// The items of one kind (or all, for kind -1), in registration order.
std::vector<engine::ItemInfo> ItemsOf(const engine::Engine& e, std::int32_t kind);

// A fresh object of the item's kind made by the engine's factory and carrying the item's
// reference, as the engine passes one to each description.
Root FreshObject(engine::Engine& e, const engine::ItemInfo& item);
// The same from any factory (the null engine), without a reference.
Root FreshObject(host::ComponentModel& factory, std::int32_t kind);

// One description of the item through the data-model interface.
host::HRESULT Describe(host::IDDDataModel& model, const host::KernelPtr& kernel,
                       const host::ModelPtr& components, const std::string& name, Root& obj);

// A full pass over `items`, each item with its own fresh object from `roots` (same order).
// Returns the number of failed calls.
int DescribeAll(host::IDDDataModel& model, const host::KernelPtr& kernel,
                const host::ModelPtr& components, const std::vector<engine::ItemInfo>& items,
                std::vector<Root>& roots);

// Resident memory of this process now and at its peak, in KiB (from /proc/self/status), and
// bytes allocated on the heap now (mallinfo2).
struct Memory {
  long rssKiB = 0;
  long peakKiB = 0;
  long heapBytes = 0;
};
Memory MemoryNow();

// Nanoseconds since an arbitrary start.
inline std::int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

}  // namespace ktrbench
