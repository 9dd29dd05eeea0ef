/*
 * Builds the shared measurement setup: loads and registers the engine, gives every variable a
 * value its description accepts, makes the fresh objects a description fills, and runs
 * descriptions through the data-model interface by dispatching on which object a Root holds.
 * LoadDataSet needs an engine from LoadEngine, since it reads each variable's description from the
 * registered engine. DescribeAll expects one Root per item, in item order. MemoryNow reads process
 * memory on its own.
 */
#include "bench/refresh.h"

#include <malloc.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace ktrbench {

// Returns "?" for any kind not in kKinds, including -1.
const char* KindLabel(std::int32_t kind) {
  for (const auto& k : kKinds) {
    if (k.kind == kind) return k.label;
  }
  return "?";
}

std::unique_ptr<engine::Engine> LoadEngine() {
  auto e = std::make_unique<engine::Engine>(
      engine::Component::LoadFile(engine::Component::DefaultPath()));
  e->Register();
  return e;
}

namespace {

// A value the variable's description accepts: the default or first offered enumeration
// value, the middle of a numeric range, a short text, a date.
host::Variant PlausibleValue(const engine::VariableObj& v) {
  // A missing type code counts as 0 throughout, so such a variable takes the float path of the
  // default branch.
  const auto& t = *v.typeInfo;
  switch (t.typeCode.value_or(0)) {
    case 4: {
      // The default is used only while the enumeration still offers it; otherwise the first item,
      // or 0 when the list is empty.
      if (t.defaultValue && t.FindEnum(*t.defaultValue)) return std::int32_t{*t.defaultValue};
      if (!t.enumItems.empty()) return std::int32_t{t.enumItems.front()->value};
      return std::int32_t{0};
    }
    case 5:
      return std::int32_t{0};
    case 8:
      return host::Variant("KTR520");
    case 11:
      return host::Date{15, 6, 124};
    default: {
      auto lo = t.Min();
      auto hi = t.Max();
      if (lo && hi && lo->IsNumeric() && hi->IsNumeric()) {
        // Midpoint of the range: Min 0 and Max 100 give 50, as 50.0f for type code 0 and as int 50
        // otherwise; the int cast truncates, so -5 and 0 give -2.
        double mid = (lo->AsDouble() + hi->AsDouble()) / 2;
        if (t.typeCode.value_or(0) == 0) return static_cast<float>(mid);
        return static_cast<std::int32_t>(mid);
      }
      // Without two numeric bounds the value is zero of the matching type.
      if (t.typeCode.value_or(0) == 0) return 0.0f;
      return std::int32_t{0};
    }
  }
}

void Set(engine::Engine& e, const std::string& name, std::int32_t v) {
  e.SetValue(name, host::Variant(v));
}

}  // namespace

void LoadDataSet(engine::Engine& e) {
  // The configuration first; the other values follow what it offers.
  Set(e, "__QZV__OnlineMode", 1);
  Set(e, "write_protect", 0);
  Set(e, "__QZVsingleStorage_write_protect_offline", 0);
  Set(e, "__QZVsingleStorage_DownloadActive", 0);
  Set(e, "Channels", 2);
  Set(e, "Function_Mode", 0);
  Set(e, "PV_Mode", 0);  // PV = SV1
  Set(e, "PV_Unit", 32);
  Set(e, "Sensortype_0", 12);  // Pt100 IEC 751
  Set(e, "Sensortype_1", 12);
  Set(e, "unit_0", 32);
  Set(e, "Unit_1", 32);
  // Everything not set yet gets a plausible value; a second pass lets enumerations that
  // depend on the first settle.
  for (int pass = 0; pass < 2; ++pass) {
    for (const auto& item : ItemsOf(e, host::kVariableKind)) {
      // The first pass skips variables that already hold a value, so the explicit settings above
      // survive it.
      if (pass == 0 && !e.GetValue(item.name).IsEmpty()) continue;
      if (pass == 1) {
        // Keep values the description still offers.
        auto d = e.DescribeVariable(item.name);
        const auto& t = *d->typeInfo;
        const auto& cur = e.GetValue(item.name);
        // The second pass changes only type-code-4 variables whose numeric value is not among the
        // items now offered, and only when some item is offered; it checks the explicit settings
        // too.
        if (t.typeCode.value_or(0) != 4 || !cur.IsNumeric() ||
            t.FindEnum(static_cast<std::int32_t>(cur.AsDouble())) || t.enumItems.empty()) {
          continue;
        }
        // The new value comes from the description as it stands after the first pass changed the
        // values it depends on.
        e.SetValue(item.name, PlausibleValue(*d));
        continue;
      }
      e.SetValue(item.name, PlausibleValue(*e.DescribeVariable(item.name)));
    }
  }
  // The parameter selected last for reading and writing (PV_Mode).
  Set(e, "variable_array_index_read", 18);
  // These indices and the texts below are set after both passes, so no pass replaces them.
  Set(e, "variable_array_index_write", 18);
  e.SetValue("tag", host::Variant("TT-101"));
  e.SetValue("message", host::Variant("REACTOR 2 INLET TEMPERATURE"));
  e.SetValue("descriptor", host::Variant("INLET TEMP"));
}

std::vector<engine::ItemInfo> ItemsOf(const engine::Engine& e, std::int32_t kind) {
  std::vector<engine::ItemInfo> out;
  for (const auto& item : e.Items()) {
    // A negative kind keeps every item; the copies keep the engine's order.
    if (kind < 0 || item.kind == kind) out.push_back(item);
  }
  return out;
}

namespace {

template <class Concrete, class Iface>
Root WithRef(Ptr<Iface> obj, engine::Engine& e, const engine::ItemInfo& item) {
  // The factory must return the engine's own concrete type, since only that has recorder() and
  // ref; anything else throws with the item's name.
  auto own = std::dynamic_pointer_cast<Concrete>(obj);
  if (!own) throw std::logic_error("not an engine object: " + item.name);
  // The reference shares the object's recorder and records which item, by name and kind, the
  // object stands for.
  auto ref = std::make_shared<engine::ItemRefObj>(own->recorder());
  ref->name = item.name;
  ref->kind = item.kind;
  own->ref = ref;
  (void)e;
  return Root(std::move(obj));
}

}  // namespace

Root FreshObject(engine::Engine& e, const engine::ItemInfo& item) {
  auto& f = *e.ModelObject();
  switch (item.kind) {
    case host::kVariableKind:
      return WithRef<engine::VariableObj>(f.CreateVariable(), e, item);
    case host::kCommandKind:
      return WithRef<engine::CommandObj>(f.CreateCommand(), e, item);
    case host::kMenuKind:
      return WithRef<engine::MenuObj>(f.CreateMenu(), e, item);
    case host::kMethodKind:
      return WithRef<engine::MethodItemObj>(f.CreateMethodItem(), e, item);
    case host::kRelationKind:
      return WithRef<engine::RelationObj>(f.CreateRelation(), e, item);
    case host::kArrayKind:
      return WithRef<engine::ArrayObj>(f.CreateArrayItem(), e, item);
    case host::kCollectionKind:
      return WithRef<engine::CollectionObj>(f.CreateCollectionItem(), e, item);
  }
  // Reached only for a kind outside the seven cases.
  throw std::logic_error("unknown item kind");
}

// Each factory pointer converts to the Root alternative of the same interface type.
Root FreshObject(host::ComponentModel& f, std::int32_t kind) {
  switch (kind) {
    case host::kVariableKind:
      return f.CreateVariable();
    case host::kCommandKind:
      return f.CreateCommand();
    case host::kMenuKind:
      return f.CreateMenu();
    case host::kMethodKind:
      return f.CreateMethodItem();
    case host::kRelationKind:
      return f.CreateRelation();
    case host::kArrayKind:
      return f.CreateArrayItem();
    case host::kCollectionKind:
      return f.CreateCollectionItem();
  }
  throw std::logic_error("unknown item kind");
}

host::HRESULT Describe(host::IDDDataModel& m, const host::KernelPtr& k, const host::ModelPtr& c,
                       const std::string& name, Root& obj) {
  return std::visit(
      [&](auto& p) -> host::HRESULT {
        using P = std::decay_t<decltype(p)>;
        // result is a fresh empty pointer of the same type, passed as the out-argument and dropped
        // on return; only the HRESULT comes back.
        P result;
        if constexpr (std::is_same_v<P, Ptr<host::Variable>>) {
          return m.ComputeVarAttrs(k, c, name, p, &result);
        } else if constexpr (std::is_same_v<P, Ptr<host::Command>>) {
          return m.ComputeCmdAttrs(k, c, name, p, &result);
        } else if constexpr (std::is_same_v<P, Ptr<host::Menu>>) {
          return m.ComputeMenuAttrs(k, c, name, p, &result);
        } else if constexpr (std::is_same_v<P, Ptr<host::MethodItem>>) {
          return m.ComputeMethodAttrs(k, c, name, p, &result);
        } else if constexpr (std::is_same_v<P, Ptr<host::Relation>>) {
          return m.ComputeRefreshSpecifier(k, c, name, p, &result);
        } else if constexpr (std::is_same_v<P, Ptr<host::ArrayItem>>) {
          return m.ComputeArrayAttrs(k, c, name, p, &result);
        } else {
          // The only alternative left for this branch is a collection item.
          return m.ComputeCollectionAttrs(k, c, name, p, &result);
        }
      },
      obj);
}

int DescribeAll(host::IDDDataModel& m, const host::KernelPtr& k, const host::ModelPtr& c,
                const std::vector<engine::ItemInfo>& items, std::vector<Root>& roots) {
  int failed = 0;
  for (std::size_t i = 0; i < items.size(); ++i) {
    // A failure is counted and the loop goes on, so one bad item does not stop the pass; roots
    // must hold at least items.size() entries.
    if (host::Failed(Describe(m, k, c, items[i].name, roots[i]))) ++failed;
  }
  return failed;
}

Memory MemoryNow() {
  Memory out;
  // If the file cannot be opened, rss and peak stay 0.
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    std::istringstream in(line);
    std::string key;
    long value = 0;
    in >> key >> value;
    if (key == "VmRSS:") out.rssKiB = value;
    if (key == "VmHWM:") out.peakKiB = value;
  }
  struct mallinfo2 mi = mallinfo2();
  // Heap bytes add the space in use in allocated chunks to the space in mmap-served blocks.
  out.heapBytes = static_cast<long>(mi.uordblks + mi.hblkhd);
  return out;
}

}  // namespace ktrbench
