// A minimal host of the KTR520 device-description component: it loads the component through
// the reference engine, checks the versions, lists the items the component registers and
// describes one variable for the factory configuration of a data set.
//
//   minimal_host [COMPONENT [VARIABLE]]
//
// COMPONENT defaults to $HARTDD_COMPONENT, else the component of the installed tree the host was
// built against; VARIABLE to Sensortype_0.
#include <cstdlib>
#include <exception>
#include <iostream>
#include <map>
#include <string>

#include "engine/engine.h"
#include "engine/texts.h"
#include "engine/version.h"
#include "host/interface_version.h"

namespace {

std::string ComponentPath(int argc, char** argv) {
  if (argc > 1) return argv[1];
  if (const char* p = std::getenv("HARTDD_COMPONENT"); p && *p) return p;
#ifdef HARTDD_COMPONENT_PATH
  return HARTDD_COMPONENT_PATH;
#else
  throw std::runtime_error("name the component library: minimal_host COMPONENT [VARIABLE]");
#endif
}

const char* KindName(std::int32_t kind) {
  switch (kind) {
    case host::kVariableKind:
      return "variable";
    case host::kCommandKind:
      return "command";
    case host::kMenuKind:
      return "menu";
    case host::kMethodKind:
      return "method";
    case host::kRelationKind:
      return "relation";
    case host::kArrayKind:
      return "array";
    case host::kCollectionKind:
      return "collection";
  }
  return "unknown";
}

// The engine library this program runs with must be the binary interface it was built for.
void CheckVersions() {
  if (engine::AbiVersion() != HARTDD_ENGINE_ABI) {
    throw std::runtime_error("built for libhartdd-engine.so." + std::to_string(HARTDD_ENGINE_ABI) +
                             ", running with .so." + std::to_string(engine::AbiVersion()));
  }
  std::cout << "engine " << engine::Version() << " (built against " << HARTDD_VERSION
            << "), host interfaces " << host::kInterfaceVersion << "\n";
}

void ListItems(const engine::Engine& e) {
  std::map<std::string, int> perKind;
  for (const auto& item : e.Items()) ++perKind[KindName(item.kind)];
  std::cout << e.Items().size() << " items:";
  for (const auto& [kind, count] : perKind) std::cout << " " << count << " " << kind << "s";
  std::cout << "\nfirst items:";
  for (std::size_t i = 0; i < e.Items().size() && i < 5; ++i) {
    std::cout << " " << e.Items()[i].name;
  }
  std::cout << "\n";
}

void Describe(engine::Engine& e, const std::string& name) {
  if (e.KindOf(name) != host::kVariableKind) {
    throw std::runtime_error(name + " is not a variable of this component");
  }
  // Descriptions are computed from the live values: here an offline data set with no value,
  // so the component answers for its defaults.
  e.SetValue("__QZV__OnlineMode", host::Variant(static_cast<std::int32_t>(0)));
  const auto v = e.DescribeVariable(name);
  std::cout << "variable " << name << "\n"
            << "  label:    " << engine::Localize(v->label.value_or(""), "en") << "\n"
            << "  help:     " << engine::Localize(v->help.value_or(""), "en") << "\n"
            << "  valid:    " << (v->valid ? "yes" : "no") << "\n"
            << "  access:   " << (v->readable ? "read" : "") << (v->writable ? " write" : "")
            << "\n";
  if (v->unit) std::cout << "  unit:     " << engine::Localize(*v->unit, "en") << "\n";
  if (v->typeInfo) {
    const auto& t = *v->typeInfo;
    if (t.typeCode) std::cout << "  type:     " << *t.typeCode << "\n";
    if (!t.enumItems.empty()) {
      std::cout << "  values:   " << t.enumItems.size() << " offered, first:";
      for (std::size_t i = 0; i < t.enumItems.size() && i < 3; ++i) {
        std::cout << " " << t.enumItems[i]->value << " \""
                  << engine::Localize(t.enumItems[i]->description, "en") << "\"";
      }
      std::cout << "\n";
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  try {
    CheckVersions();
    const std::string path = ComponentPath(argc, argv);
    // dlopen, the class factory, IKernelInformation and IDDDataModel.
    auto component = engine::Component::LoadFile(path);
    std::string name, version;
    component->info().DeviceName(&name);
    component->info().GetLocalVersion(&version);
    std::cout << "component " << component->path() << ": " << name << ", version" << version
              << "\n";

    // The engine's item model: the component registers its items through the engine objects.
    engine::Engine e(component);
    e.Register();
    ListItems(e);
    Describe(e, argc > 2 ? argv[2] : "Sensortype_0");
    return 0;
  } catch (const std::exception& err) {
    std::cerr << "minimal_host: " << err.what() << "\n";
    return 1;
  }
}
