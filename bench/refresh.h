// What every measurement shares: the reference engine with all items registered and a
// realistic data set, the fresh objects the engine hands to a description, and one
// description through the component's data-model interface.
#pragma once

#include <time.h>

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

// Values for every variable, as a transmitter in service would hold them: online, not write
// protected, two Pt100 (IEC 751) sensors in degC with PV = SV1, each enumeration on a value
// it offers, each number inside its range, the last parameter selected being PV_Mode.
// Deterministic.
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

// CPU time of the calling thread in nanoseconds. On a machine shared with other work the
// time the thread was not running is left out, unlike the wall clock.
inline std::int64_t NowNs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

}  // namespace ktrbench
