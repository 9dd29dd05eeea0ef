// The data set loader: any file is either refused with a DataSetError that names the file,
// the engine's values left exactly as they were, or it loads, and then what the engine saves
// loads back to the same values and saves to the same text again.
#include <map>
#include <memory>
#include <string>

#include "engine/dataset.h"
#include "fuzz/fuzz_target.h"

namespace {

engine::Engine& DataSetEngine() {
  static const std::unique_ptr<engine::Engine> e = [] {
    auto engine = std::make_unique<engine::Engine>(
        engine::Component::LoadFile(engine::Component::DefaultPath()));
    engine->Register();
    engine::ApplyDefaults(*engine);
    return engine;
  }();
  return *e;
}

// The values a fresh data set starts from.
const std::map<std::string, host::Variant>& Base() {
  static const std::map<std::string, host::Variant> base = DataSetEngine().Values();
  return base;
}

KTR_FUZZ_AT_START(Base())

void Reset(engine::Engine& e) {
  std::map<std::string, host::Variant> now = e.Values();
  for (const auto& [name, value] : now) {
    if (!Base().count(name)) e.ClearValue(name);
  }
  for (const auto& [name, value] : Base()) e.SetValue(name, value);
}

bool SameValues(const std::map<std::string, host::Variant>& a,
                const std::map<std::string, host::Variant>& b) {
  if (a.size() != b.size()) return false;
  for (const auto& [name, value] : a) {
    auto it = b.find(name);
    if (it == b.end() || !engine::SameValue(value, it->second)) return false;
  }
  return true;
}

}  // namespace

KTR_FUZZ_TARGET(dataset_file) {
  static const fuzz::ScratchFolder scratch("ktr-fuzz-dataset");
  engine::Engine& e = DataSetEngine();
  struct Restore {
    engine::Engine& e;
    ~Restore() { Reset(e); }
  } restore{e};
  Reset(e);

  const std::string path =
      scratch.Write("input.json", std::string(reinterpret_cast<const char*>(data), size));
  try {
    engine::LoadDataSet(e, path);
  } catch (const engine::DataSetError& err) {
    if (!SameValues(e.Values(), Base())) fuzz::Fail("a refused file changed the values");
    if (std::string(err.what()).rfind(path, 0) != 0) {
      fuzz::Fail(std::string("the error does not name the file: ") + err.what());
    }
    return 0;
  }

  std::string text;
  try {
    text = engine::DataSetText(e);
  } catch (const engine::DataSetError& err) {
    fuzz::Fail(std::string("a data set that loads cannot be saved: ") + err.what());
  }
  const auto loaded = e.Values();
  Reset(e);
  const std::string again = scratch.Write("again.json", text);
  try {
    engine::LoadDataSet(e, again);
  } catch (const engine::DataSetError& err) {
    fuzz::Fail(std::string("a saved data set does not load: ") + err.what());
  }
  if (!SameValues(e.Values(), loaded)) fuzz::Fail("save then load changed the values");
  if (engine::DataSetText(e) != text) fuzz::Fail("save, load, save changed the text");
  return 0;
}
